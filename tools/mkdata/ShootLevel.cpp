// A shooting-gallery level: "kind = <name> <shape> <RRGGBB> <radius> <hit points> <unhit
// points>" lines give the kinds of target, drawn as tiles of the targets texture, and
// "target = <x> <y> <kind>" lines the places where they come up, each a sub-object of the
// level with its quad in the level model.
#include <cstring>

#include "MiniGameLevel.h"
#include "MiniGameLevels.h"
#include "ShootFileWriter.h"

namespace {

const uint32_t kTypeShoot = 0x4003;
// The texture is 2 by 2 tiles of 128 pixels. DrawTargets and the quads in BuildShootLevel both
// work out a kind's tile from these, while the message in ReadKinds spells out the limit of 4.
const int kTargetsPixels = 256, kTargetTiles = 2;
// The sub-object values that hold a target's centre and its pick radius.
const int kRadiusValue = 6;

// One "kind" line. Its position in the list is its identity from here on: the targets refer to it
// and it selects the tile.
struct Kind {
  std::string name;
  Shape shape;
  uint32_t rgb;
  float radius;
  int32_t hit, unhit;
};

// The kind is an index into the list ReadKinds returns, already resolved from the name.
struct Target {
  float x, y;
  size_t kind;
};

std::vector<Kind> ReadKinds(const MiniGameSource& source) {
  std::vector<Kind> kinds;
  for (const SourceLine& l : source.Rows("kind")) {
    const std::vector<std::string> w = Words(l.value);
    Kind k{};
    // The word count is tested first, so w[1] is read only when it exists.
    if (w.size() != 6 || !ShapeNamed(w[1], &k.shape))
      source.Fail(l.number, "expected \"kind = <name> <shape> <RRGGBB> <radius> <hit points> <unhit points>\", the "
                            "shape one of " + ShapeNames());
    // Targets name their kind, so a name may stand for one kind only.
    for (const Kind& other : kinds)
      if (other.name == w[0]) source.Fail(l.number, "kind " + w[0] + " is given twice");
    k.name = w[0];
    k.rgb = source.ColourWord(l.number, w[2]);
    k.radius = source.NumberWord(l.number, w[3], 8.0f, 200.0f);
    k.hit = (int32_t)source.WholeWord(l.number, w[4], -1000, 1000);
    k.unhit = (int32_t)source.WholeWord(l.number, w[5], -1000, 1000);
    kinds.push_back(k);
  }
  // The upper bound is the number of tiles: a fifth kind, index 4, would start at v = 1.0, outside
  // the texture.
  if (kinds.empty() || kinds.size() > kTargetTiles * kTargetTiles)
    source.Fail(source.Line("kind"), "a shooting level needs 1 to 4 \"kind\" lines");
  return kinds;
}

std::vector<Target> ReadTargets(const MiniGameSource& source, const std::vector<Kind>& kinds) {
  std::vector<Target> targets;
  for (const SourceLine& l : source.Rows("target")) {
    const std::vector<std::string> w = Words(l.value);
    if (w.size() != 3) source.Fail(l.number, "expected \"target = <x> <y> <kind>\"");
    // The kind starts as kinds.size(), one past the last valid index, to mean "not found". If no
    // name matches it keeps that value and the line is refused below, so the targets returned can
    // index kinds directly.
    Target t{source.NumberWord(l.number, w[0], 0.0f, kLevelWidth), source.NumberWord(l.number, w[1], 0.0f, kLevelHeight),
             kinds.size()};
    for (size_t k = 0; k < kinds.size(); ++k)
      if (kinds[k].name == w[2]) t.kind = k;
    if (t.kind == kinds.size()) source.Fail(l.number, "\"" + w[2] + "\" is not a kind of this level");
    targets.push_back(t);
  }
  if (targets.empty() || targets.size() > 250) source.Fail(source.Line("target"), "a shooting level needs 1 to 250 \"target\" lines");
  return targets;
}

// Each kind its shape with a white bull's eye on a clear tile, in kind order.
std::string DrawTargets(const std::vector<Kind>& kinds) {
  Canvas targets(kTargetsPixels, kTargetsPixels);
  // With these sizes a tile is 128 pixels and the eye 32, pasted 48 pixels in from the tile's left
  // and top.
  const int tile = kTargetsPixels / kTargetTiles, eye = tile / 4;
  for (size_t k = 0; k < kinds.size(); ++k) {
    Canvas target = ShapeOn(tile, kinds[k].shape, kinds[k].rgb);
    target.Paste(ShapeOn(eye, Shape::Circle, 0xFFFFFF), (tile - eye) / 2, (tile - eye) / 2);
    // Tiles fill row by row: kind 1 lands at (128, 0), kind 2 at (0, 128) and kind 3 at (128,
    // 128).
    targets.Paste(target, (int)(k % kTargetTiles) * tile, (int)(k / kTargetTiles) * tile);
  }
  return targets.Png();
}

// Copies the bits rather than converting the number, since sub-object values are whole words that
// carry floats: 1.0f becomes 0x3F800000, not 1.
uint32_t FloatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Two whole seconds "<least> <most>", the least not above the most.
std::pair<uint8_t, uint8_t> ReadSeconds(const MiniGameSource& source, const std::string& key, uint8_t least,
                                        uint8_t most) {
  // Without the key the two defaults are returned as passed, with no check of their order.
  if (!source.Has(key)) return {least, most};
  const std::vector<std::string> w = Words(source.Text(key));
  if (w.size() != 2) source.Fail(source.Line(key), "expected \"" + key + " = <least seconds> <most seconds>\"");
  // The range 0 to 255 makes the casts to uint8_t below exact. Equal values are accepted, which
  // gives a fixed time.
  const long a = source.WholeWord(source.Line(key), w[0], 0, 255), b = source.WholeWord(source.Line(key), w[1], 0, 255);
  if (a > b) source.Fail(source.Line(key), "the least is above the most");
  return {(uint8_t)a, (uint8_t)b};
}

}  // namespace

void BuildShootLevel(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  const MiniGameSource source(sourcePath,
                              {"picture", "score to win", "lose at", "solve points", "solve life", "spawn every",
                               "most per spawn", "shown for", "appear seconds", "leave seconds", "score at",
                               "hit sound", "miss sound", "button sound", "win sound", "retry text", "hints given",
                               "next level"},
                              {"kind", "target"});
  // Kinds come first because ReadTargets looks their names up.
  const std::vector<Kind> kinds = ReadKinds(source);
  const std::vector<Target> targets = ReadTargets(source, kinds);

  ShootLevelSpec level;
  const std::vector<float> scoreAt =
      source.Has("score at") ? source.Numbers("score at", 2, 0.0f, kLevelWidth) : std::vector<float>{512.0f, 40.0f};
  level.scoreX = scoreAt[0];
  level.scoreY = scoreAt[1];
  ShootParamSpec param;
  param.texture = LevelTextureName(index, "targets");
  const auto spawn = ReadSeconds(source, "spawn every", 1, 2), shown = ReadSeconds(source, "shown for", 2, 4);
  param.spawnMin = spawn.first;
  param.spawnMax = spawn.second;
  param.displayMin = shown.first;
  param.displayMax = shown.second;
  // A spawn makes fewer targets than its bound.
  param.spawnBound = (uint8_t)(source.Whole("most per spawn", 1, 254, 2) + 1);
  param.nextLevel = ReadNextLevel(source, index);
  // The winning score is at least 1 and the losing one at most 0, so the two thresholds can't
  // meet.
  param.targetScore = (int32_t)source.Whole("score to win", 1, 1000000);
  param.loseThreshold = (int32_t)source.Whole("lose at", -1000000, 0, -30);
  param.solvePoints = (int32_t)source.Whole("solve points", 0, 1000000, 10);
  param.solveLifeSeconds = source.Number("solve life", 0.1f, 10.0f, 1.0f);
  param.buttonSound = source.Sound("button sound");
  param.missSound = source.Sound("miss sound");
  param.winSound = source.Sound("win sound");
  param.retryText.id = (int32_t)source.Whole("retry text", -1, 0xFFFF, -1);
  param.retryText.repeat = 1;
  param.hints = (uint16_t)source.Whole("hints given", 0, 100, 0);
  // The hit sound and both times are read once for the level and copied into every kind; only the
  // points, radius, shape and colour differ from kind to kind.
  const uint16_t hitSound = source.Sound("hit sound");
  const float appear = source.Number("appear seconds", 0.05f, 10.0f, 0.5f);
  const float leave = source.Number("leave seconds", 0.05f, 10.0f, 0.5f);
  for (const Kind& k : kinds) {
    ShootKindSpec kind;
    kind.hitPoints = k.hit;
    kind.unhitPoints = k.unhit;
    kind.burst = 1;
    kind.hitSound = hitSound;
    kind.appearSeconds = appear;
    kind.leaveSeconds = leave;
    param.kinds.push_back(kind);
  }

  // Sub-object 0 the picture, then one a target; each target's centre and radius are its
  // sub-object's values as well as its place in the tail.
  std::vector<uint32_t> subObjectKinds(targets.size() + 1, 0);
  // The vector has one entry more than there are targets. The targets keep kind 0, and only the
  // picture gets the background kind.
  subObjectKinds[0] = kKindBackground;
  LevelFileSpec head = MiniGameLevelHead(subObjectKinds, 1);
  const std::string picture = LevelTextureName(index, "picture");
  // The background is quad 0 and the loop adds one quad per target in order, so quad i + 1 belongs
  // to sub-object i + 1.
  std::vector<ModelQuad> model = {BackgroundQuad(picture)};
  const float tile = 1.0f / kTargetTiles;
  for (size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    const Kind& k = kinds[t.kind];
    // The first number is the target's sub-object, one above its index because sub-object 0 is the
    // picture. positionKinds grows in the same step, so entry i of both lists describes the same
    // target.
    level.positions.push_back(ShootPositionSpec{(int32_t)(i + 1), 1, t.x, t.y, 0.0f});
    param.positionKinds.push_back((uint8_t)t.kind);
    // A reference into head, so the values set here are in it when AddLevelFiles gets it after the
    // loop.
    SubObjectSpec& s = head.definition.subObjects[i + 1];
    s.values[0] = FloatBits(t.x);
    s.values[1] = FloatBits(t.y);
    s.values[2] = FloatBits(0.0f);
    s.values[kRadiusValue] = FloatBits(k.radius);
    // The game puts the targets texture on the quad; the quad shows its kind's tile of it.
    ModelQuad q;
    // The quad is a square whose side is twice the radius: radius 40 at (300, 200) spans x 260 to
    // 340 and y 160 to 240. The drawn size and the pick radius thus come from the same number.
    q.x0 = t.x - k.radius;
    q.y0 = t.y - k.radius;
    q.x1 = t.x + k.radius;
    q.y1 = t.y + k.radius;
    // This must use the same column and row rule as DrawTargets, or targets would show another
    // kind's picture. Kind 1 gives u 0.5 to 1 and v 0 to 0.5.
    q.u0 = (float)(t.kind % kTargetTiles) * tile;
    q.v0 = (float)(t.kind / kTargetTiles) * tile;
    q.u1 = q.u0 + tile;
    q.v1 = q.v0 + tile;
    model.push_back(q);
  }

  out->typeCode = kTypeShoot;
  out->entries[picture] = DrawBackground(source, nullptr);
  out->entries[param.texture] = DrawTargets(kinds);
  AddLevelFiles(index, head, ShootTailBytes(level, {param}), model, out);
}
