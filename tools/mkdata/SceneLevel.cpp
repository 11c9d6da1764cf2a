/*
 * Turns one text source of a scene level into packer entries. BuildSceneLevel reads the source,
 * draws the pictures, converts the source into a SceneFileSpec for the level file and writes three
 * models of quads, then leaves the tooltips to BuildSceneTooltips. The backdrop and the objects
 * share one numbering: sub-objects, pictures, silhouettes and model groups put the backdrop at 0
 * and the objects after it in source order, so an entry added to one must be added to the others.
 */
#include "SceneLevel.h"

#include <algorithm>
#include <cstring>

#include "GameDataFolder.h"
#include "QuadModel.h"
#include "SceneFileWriter.h"
#include "SceneSource.h"
#include "SceneTooltips.h"

namespace {

const int kObjectPicture = 64, kBackdropPicture = 256;
const float kSilhouetteSide = 64.0f;

// The values of a sub-object are 32-bit words, so floats go in as their bit pattern: 1.0 becomes
// 0x3F800000.
uint32_t FloatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

std::string RawName(unsigned index, const std::string& suffix) {
  return std::string(GAME_RAW_FOLDER) + "_level_" + std::to_string(index) + suffix;
}

std::string PictureName(unsigned index, const std::string& object) {
  return "textures/level_" + std::to_string(index) + "_" + object + ".png";
}

// An object's place: its centre, where finds burst from and pulses glow.
void PlaceAt(SubObjectSpec* sub, float x, float y) {
  const float centre[3] = {x, y, 0};
  // The centre is stored twice, in words 0 to 2 and 4 to 6; word 3 keeps its default.
  for (int k = 0; k < 3; ++k) sub->values[k] = sub->values[4 + k] = FloatBits(centre[k]);
}

// The backdrop is sub-object 0, drawn first, under every object.
SubObjectSpec BackdropSubObject(const SceneSource& s) {
  SubObjectSpec sub;
  sub.param = eKindForeground;
  sub.flags = SUBOBJECT_VISIBLE;
  PlaceAt(&sub, s.width / 2, s.height / 2);
  return sub;
}

SubObjectSpec ObjectSubObject(const SceneObjectSource& o) {
  SubObjectSpec sub;
  sub.param = o.kind;
  sub.key = o.key;
  sub.flags = (o.shown ? SUBOBJECT_VISIBLE : 0) | (o.find ? SUBOBJECT_TO_FIND : 0);
  // The reader stores the tooltip's number plus one, so a tooltip numbered 3 arrives here as 4.
  sub.link = o.tooltip;
  PlaceAt(&sub, o.box.x + o.box.w / 2, o.box.y + o.box.h / 2);
  return sub;
}

std::vector<uint32_t> LevelObjects(const std::vector<uint32_t>& objects, unsigned level) {
  std::vector<uint32_t> refs;
  for (uint32_t o : objects) refs.push_back(ObjectRef(o, level));
  return refs;
}

void SetNext(const SceneNext& next, int32_t* level, int32_t* param, int32_t* state) {
  *level = next.level;
  *param = next.param;
  // Outcome passes null, as an answer leads to a level or a param but not to a state.
  if (state) *state = next.state;
}

LevelParamSpec ParamHead(const SceneSource& s, const SceneParamSource& p) {
  LevelParamSpec head;
  head.hintText.id = p.hintText;
  head.introText.id = p.introText;
  head.leaveText.id = p.leaveText;
  head.failureText.id = p.failureText;
  head.enter[kEnterShow].elements = LevelObjects(p.enter.show, s.index);
  head.enter[kEnterHide].elements = LevelObjects(p.enter.hide, s.index);
  head.enter[kEnterSetToFind].elements = LevelObjects(p.enter.find, s.index);
  head.enter[kEnterClearToFind].elements = LevelObjects(p.enter.unfind, s.index);
  // Every tooltip starts locked: each param of the level unlocks the level's own (unless it
  // closes them) and locks the earlier levels' ones, and leaving it locks its own again.
  std::vector<uint32_t>& open = head.enter[kEnterOpenTooltip].elements;
  std::vector<uint32_t>& close = head.enter[kEnterCloseTooltip].elements;
  // With firstTooltip 2 and two tooltips, a param that closes 3 gets close = 3, 0, 1 and open = 2,
  // and its leave list is 2, 3.
  close = p.enter.close;
  for (uint32_t t = 0; t < s.firstTooltip; ++t) close.push_back(t);
  open = p.enter.open;
  for (uint32_t t = s.firstTooltip; t < s.firstTooltip + s.tooltips.size(); ++t) {
    if (std::find(p.enter.close.begin(), p.enter.close.end(), t) == p.enter.close.end()) open.push_back(t);
    head.leave[kLeaveCloseTooltip].elements.push_back(t);
  }
  return head;
}

SceneOutcomeSpec Outcome(const SceneSource& s, const SceneAnswerSource& a) {
  SceneOutcomeSpec o;
  o.text = a.reply;
  // These lists have their own order, with unfind before find; list 0 keeps its default.
  o.lists[1].elements = LevelObjects(a.actions.show, s.index);
  o.lists[2].elements = LevelObjects(a.actions.hide, s.index);
  o.lists[3].elements = LevelObjects(a.actions.unfind, s.index);
  o.lists[4].elements = LevelObjects(a.actions.find, s.index);
  SetNext(a.next, &o.nextLevel, &o.nextParam, nullptr);
  return o;
}

SceneParamTailSpec ParamTail(const SceneSource& s, const SceneParamSource& p) {
  SceneParamTailSpec t;
  t.toolbarMaxVisible = p.toolbar;
  t.shuffleCount = p.shuffleCount;
  t.firstSearchState = (uint32_t)p.firstState;
  for (uint32_t o : p.triggers) t.triggers.elements.push_back(BytePair(o, s.index));
  SetNext(p.triggerNext, &t.triggerNextLevel, &t.triggerNextParam, &t.triggerNextState);
  // A trigger without a next leads to the exits; a level or a param given alone leaves the state
  // at -1.
  if (p.triggerNext.level == -1 && p.triggerNext.param == -1 && p.triggerNext.state == -1) t.triggerNextState = kSceneStateExits;
  t.triggerText.id = p.triggerText;
  for (int k = 0; k < kSceneSearchStates; ++k) {
    const SceneStateSource& st = p.states[k];
    SceneSearchStateSpec& out = t.states[k];
    SetNext(st.next, &out.nextLevel, &out.nextParam, &out.nextState);
    // A state without a block in the source still gets an entry, and it leads on to the exits.
    if (!st.given) out.nextState = kSceneStateExits;
    out.enterText.id = st.enterText;
    out.leaveText.id = st.leaveText;
    out.shuffle = st.shuffle ? 1 : 0;
    out.kind8Active = st.any ? 1 : 0;
    // Plain object numbers, whereas the action lists hold ObjectRef values made with the level
    // too.
    out.objects = st.objects;
    out.openTooltips.elements = st.openTooltips;
    out.closeTooltips.elements = st.closeTooltips;
  }
  // One flag per sub-object, the backdrop included: five objects give six flags.
  const size_t n = s.objects.size() + 1;
  t.noBurst.assign(n, 0);
  t.pulse.assign(n, 0);
  for (size_t i = 0; i < s.objects.size(); ++i) t.pulse[SceneObjectIndex(i)] = s.objects[i].pulse ? 1 : 0;
  t.questionText = p.questionText;
  t.answerLayout = p.answerLayout;
  for (size_t i = 0; i < p.answers.size(); ++i) {
    const SceneAnswerSource& a = p.answers[i];
    t.answers[i].text = a.text;
    // A right answer fills slot a and sets outcomeA, a wrong one fills b; the other slot stays at
    // its defaults.
    t.answers[i].outcomeA = a.right ? 1 : 0;
    (a.right ? t.answers[i].a : t.answers[i].b) = Outcome(s, a);
  }
  return t;
}

std::string BackdropPicture(const SceneSource& s) {
  // The picture is square whatever the scene's shape, as the quad stretches it over the whole
  // scene.
  Canvas c(kBackdropPicture, kBackdropPicture);
  c.Gradient(s.backdropTop, s.backdropBottom);
  c.Frame(s.backdropBottom, 2);
  return c.Png();
}

// The toolbar shows an object's picture at most kSilhouetteSide units on its longer side.
struct SilhouetteSize {
  float w, h;
};
SilhouetteSize SilhouetteOf(const SceneBox& b) {
  // Scales down but never up, keeping the proportions: 128 by 32 becomes 64 by 16, and 40 by 20
  // stays.
  const float scale = std::min(1.0f, kSilhouetteSide / std::max(b.w, b.h));
  return {b.w * scale, b.h * scale};
}

// The display model draws every sub-object's picture, the pick model gives the same
// rectangles, and the silhouettes are the pictures centred for the toolbar.
void WriteModels(const SceneSource& s, const std::vector<std::string>& pictures, LevelBuild* out) {
  std::vector<ModelQuad> display = {QuadAt(0, 0, s.width, s.height, pictures[0])};
  // An empty quad stands for the backdrop, so that silhouette i still belongs to sub-object i.
  std::vector<ModelQuad> silhouettes = {ModelQuad()};
  for (size_t i = 0; i < s.objects.size(); ++i) {
    const SceneBox& b = s.objects[i].box;
    display.push_back(QuadAt(b.x, b.y, b.w, b.h, pictures[i + 1]));
    const SilhouetteSize size = SilhouetteOf(b);
    silhouettes.push_back(QuadAt(-size.w / 2, -size.h / 2, size.w, size.h, pictures[i + 1]));
  }
  // Copied in the same order, so a group has the same number in both models.
  std::vector<ModelQuad> pick = display;
  for (ModelQuad& q : pick) q.texture.clear();
  out->entries[RawName(s.index, ".obj.3dx")] = QuadModelBytes(display);
  out->entries[RawName(s.index, ".col.3dx")] = QuadModelBytes(pick);
  out->entries[RawName(s.index, ".sil.3dx")] = QuadModelBytes(silhouettes);
}

SceneFileSpec SceneFileOf(const SceneSource& s) {
  SceneFileSpec scene;
  ScreenDefinitionSpec& d = scene.level.definition;
  d.refWidth = s.width;
  d.refHeight = s.height;
  d.subObjects.push_back(BackdropSubObject(s));
  scene.silhouettes.push_back({0.0f, 0.0f});
  for (size_t i = 0; i < s.objects.size(); ++i) {
    const SceneObjectSource& o = s.objects[i];
    d.subObjects.push_back(ObjectSubObject(o));
    const SilhouetteSize size = SilhouetteOf(o.box);
    scene.silhouettes.push_back({size.w, size.h});
    // Other kinds have a destination too, but no exit is made from it.
    if (o.kind == eKindArrow) scene.level.exits.push_back({SceneObjectIndex(i), o.destination});
  }
  for (size_t i = 0; i < d.subObjects.size(); ++i) d.links.push_back((uint16_t)i);
  for (const SceneParamSource& p : s.params) {
    // params and tails run in parallel: entry i of both describes param i.
    scene.level.params.push_back(ParamHead(s, p));
    scene.tails.push_back(ParamTail(s, p));
  }
  scene.introSway = s.sway ? 1 : 0;
  return scene;
}

}  // namespace

void BuildSceneLevel(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  // out->firstTooltip must be set by the caller, as it numbers this level's tooltips.
  const SceneSource s = ReadSceneSource(sourcePath, index, out->firstTooltip);
  std::vector<std::string> pictures = {PictureName(index, "backdrop")};
  out->entries[pictures[0]] = BackdropPicture(s);
  // Pictures are gathered in sub-object order, because WriteModels finds them by position:
  // pictures[i + 1] is object i's.
  for (const SceneObjectSource& o : s.objects) {
    pictures.push_back(PictureName(index, o.name));
    out->entries[pictures.back()] = ShapePicture(o.picture.shape, o.picture.colour, kObjectPicture);
  }
  out->typeCode = eTypeLevelScene;
  out->entries[RawName(index, ".raw")] = SceneFile(SceneFileOf(s));
  WriteModels(s, pictures, out);
  BuildSceneTooltips(s, out);
  out->texts.insert(s.texts.begin(), s.texts.end());
}
