/*
 * Turns each tooltip of a scene source into what its level adds to the build: a ".raw" file, a
 * display model, a pick model and a picture for each part. BuildSceneTooltips hands the tooltips
 * in source order to WriteTooltip, which draws the parts and has TooltipFileOf fill the file's
 * spec. Both take the panel, the button and then the zones in source order, so a part has the same
 * position among the sub-objects as among the quads; a new part has to go into both at the same
 * place.
 */
#include "SceneTooltips.h"

#include <cstring>

#include "Canvas.h"
#include "GameDataFolder.h"
#include "QuadModel.h"
#include "TooltipFileWriter.h"

namespace {

// A tooltip's sub-objects: its panel (0), its button (1, number 4), then one per zone (number 2).
const uint32_t kFirstZone = 2;
const uint32_t kPanelNumber = eKindExtra, kButtonNumber = eKindTooltipButton, kZoneNumber = eKindCollection;
const int kPartPicture = 64;

std::string RawName(unsigned tooltip, const std::string& suffix) {
  return std::string(GAME_RAW_FOLDER) + "_tooltip_" + std::to_string(tooltip) + suffix;
}

std::string PictureName(unsigned tooltip, const std::string& part) {
  return "textures/tooltip_" + std::to_string(tooltip) + "_" + part + ".png";
}

// Values 0 to 2 hold the box's centre as raw float bits, and value 6 repeats the centre's z, which
// is 0. A box at x 10 with width 64 gets 42 in value 0.
SubObjectSpec Part(uint32_t number, uint32_t flags, const SceneBox& b) {
  SubObjectSpec sub;
  sub.param = number;
  sub.flags = flags;
  const float centre[3] = {b.x + b.w / 2, b.y + b.h / 2, 0};
  for (int k = 0; k < 3; ++k) memcpy(&sub.values[k], &centre[k], sizeof(float));
  memcpy(&sub.values[6], &centre[2], sizeof(float));
  return sub;
}

std::vector<uint32_t> LevelObjects(const std::vector<uint32_t>& objects, unsigned level) {
  std::vector<uint32_t> refs;
  for (uint32_t o : objects) refs.push_back(ObjectRef(o, level));
  return refs;
}

// The five lists of a completion or an event: SetLevelParam, Show, Hide, ClearToFind, SetToFind.
void FillActions(const SceneActions& a, unsigned level, ActionListSpec lists[5]) {
  // Slot 0 keeps what its spec starts with. Unfind comes before find here, the reverse of their
  // order in SceneActions.
  lists[1].elements = LevelObjects(a.show, level);
  lists[2].elements = LevelObjects(a.hide, level);
  lists[3].elements = LevelObjects(a.unfind, level);
  lists[4].elements = LevelObjects(a.find, level);
}

TooltipFileSpec TooltipFileOf(const SceneSource& s, const SceneTooltipSource& t) {
  TooltipFileSpec f;
  f.items = t.items;
  f.slide = t.slide;
  // Locked until its level's param opens it.
  f.locked = 1;
  f.definition.subObjects.push_back(Part(kPanelNumber, SUBOBJECT_VISIBLE, t.panel));
  f.definition.subObjects.push_back(Part(kButtonNumber, SUBOBJECT_VISIBLE | SUBOBJECT_TO_FIND, t.button));
  for (size_t i = 0; i < t.zones.size(); ++i) {
    const SceneZoneSource& z = t.zones[i];
    // An action tooltip's zones appear as the level's objects are found; an items tooltip's
    // are there to take them.
    f.definition.subObjects.push_back(Part(kZoneNumber, t.items ? SUBOBJECT_VISIBLE : 0, z.box));
    TooltipZoneSpec zone;
    // Panel and button come first, so zone 0 is sub-object 2 and zone 3 is sub-object 5.
    zone.zoneObject = (uint16_t)(kFirstZone + i);
    zone.key = (uint16_t)s.index;
    zone.key2 = (uint16_t)z.object;
    zone.revealText = z.revealText;
    // The level goes in the upper 16 bits and the object in the lower: object 5 of level 3 gives
    // 0x30005. An object index above 0xFFFF would spill into the level.
    for (uint32_t o : z.accepts) zone.keys.push_back(s.index << 16 | o);
    zone.uses = z.uses;
    zone.useText = z.useText;
    zone.wrongText = z.wrongText;
    zone.lastUseText = z.lastUseText;
    f.zones.push_back(zone);
  }
  // Each sub-object links to its own index.
  for (size_t i = 0; i < f.definition.subObjects.size(); ++i) f.definition.links.push_back((uint16_t)i);
  f.completionText = t.completionText;
  FillActions(t.completion, s.index, f.completion);
  for (const SceneEventSource& e : t.events) {
    TooltipEventSpec event;
    event.zones = e.zones;
    event.text = e.text;
    FillActions(e.actions, s.index, event.lists);
    f.events.push_back(event);
  }
  return f;
}

void WriteTooltip(const SceneSource& s, const SceneTooltipSource& t, unsigned number, LevelBuild* out) {
  std::vector<ModelQuad> display;
  auto add = [&](const std::string& part, const SceneBox& b, const ScenePicture& p) {
    // A zone's name ends up in its picture's name, so within a tooltip the zone names must differ
    // from each other and from "panel" and "button" for each part to keep its own picture.
    const std::string name = PictureName(number, part);
    out->entries[name] = ShapePicture(p.shape, p.colour, kPartPicture);
    display.push_back(QuadAt(b.x, b.y, b.w, b.h, name));
  };
  add("panel", t.panel, t.panelPicture);
  add("button", t.button, t.buttonPicture);
  for (const SceneZoneSource& z : t.zones) add(z.name, z.box, z.picture);
  // The pick model is the same quads with no texture, so what can be hit matches what is drawn.
  std::vector<ModelQuad> pick = display;
  for (ModelQuad& q : pick) q.texture.clear();
  out->entries[RawName(number, ".raw")] = TooltipFile(TooltipFileOf(s, t));
  out->entries[RawName(number, ".obj.3dx")] = QuadModelBytes(display);
  out->entries[RawName(number, ".col.3dx")] = QuadModelBytes(pick);
  out->tooltipTypes.push_back(t.items ? eTypeTooltipItems : eTypeTooltipAction);
}

}  // namespace

void BuildSceneTooltips(const SceneSource& s, LevelBuild* out) {
  for (size_t i = 0; i < s.tooltips.size(); ++i) WriteTooltip(s, s.tooltips[i], s.firstTooltip + (unsigned)i, out);
}
