/*
 * Turns level specs into the bytes of a level file, a state stream or a progress stream by
 * appending fields in their stored order. AppendLevelHead does the shared work: LevelFile runs it
 * behind a header, LevelHeadBytes on a headless writer. A negative count in a spec stores the real
 * number of elements; any other count is stored instead, while the elements given are still all
 * written. Tests can so build streams whose counts and contents disagree.
 */
#include "LevelFileWriter.h"

namespace {

const size_t kBackgroundSize = 260;

}  // namespace

// Indexed by the kEnter and kLeave constants, so an entry has to move together with its constant.
// The extern declarations in the header give these const arrays external linkage; without them
// they would be local to this file.
const int kEnterListWidths[6] = {2, 2, 2, 2, 1, 1};
const int kLeaveListWidths[7] = {1, 1, 2, 2, 2, 2, 2};

// Bits 0 to 7 hold the sub-object, bits 8 to 14 the owner and bit 15 the tooltip mark, so the
// result fits a 2-byte element. ObjectRef(1, 0, true) gives 0x8001. Larger inputs are masked:
// owner 128 becomes 0.
uint32_t ObjectRef(uint32_t subObject, uint32_t owner, bool tooltip) {
  return (subObject & 0xFF) | ((owner & 0x7F) << 8) | (tooltip ? 0x8000u : 0u);
}

// The first value takes the low byte: BytePair(1, 2) gives 0x0201.
uint32_t BytePair(uint32_t first, uint32_t level) { return (first & 0xFF) | ((level & 0xFF) << 8); }

// The tooltip sits above bit 15, so ZoneRef(2, 5) gives 0x20005 and needs a 4-byte element; a
// 2-byte one would lose the tooltip.
uint32_t ZoneRef(uint32_t tooltip, uint32_t key2) { return (tooltip << 16) | (key2 & 0xFFFF); }

// Elements are narrowed to the given width, and a width other than 1 or 2 writes 4 bytes. The
// count is a single byte, so it can state at most 255 elements.
RawWriter& AppendActionList(RawWriter& writer, const ActionListSpec& list, int width) {
  writer.U8(list.count < 0 ? (uint8_t)list.elements.size() : (uint8_t)list.count);
  for (uint32_t e : list.elements) {
    if (width == 1)
      writer.U8((uint8_t)e);
    else if (width == 2)
      writer.U16((uint16_t)e);
    else
      writer.U32(e);
  }
  return writer;
}

RawWriter& AppendLevelText(RawWriter& writer, const LevelTextSpec& text) {
  return writer.I32(text.id).U8(text.repeat).I32(text.reserved).U8(text.shown);
}

namespace {

// exits alone decides how many exit sounds are written: with 2 exits and one sound given, the
// second is 0xFFFF, and sounds beyond the exits are dropped.
void AppendParamHead(RawWriter& writer, const LevelParamSpec& p, size_t exits) {
  writer.U8(p.noMissClickPenalty).U32(p.zoomMode).U8(p.cameraFixed).U8(p.panReversed).U8(p.menubarHidden);
  writer.U8(p.toolbarHidden).F32(p.extraZoom).F32(p.scaleFactor).U8(p.startViewReversed).U16(p.hintSound);
  AppendLevelText(writer, p.hintText);
  std::string background = p.background.substr(0, kBackgroundSize);
  background.resize(kBackgroundSize, '\0');
  writer.Bytes(background);
  AppendLevelText(writer, p.introText);
  for (int k = 0; k < 6; ++k) AppendActionList(writer, p.enter[k], kEnterListWidths[k]);
  AppendLevelText(writer, p.failureText);
  writer.U16(p.failureSound);
  AppendLevelText(writer, p.leaveText);
  for (int k = 0; k < 7; ++k) AppendActionList(writer, p.leave[k], kLeaveListWidths[k]);
  for (const AmbientSoundSpec& a : p.ambient) writer.F32(a.minDelay).F32(a.maxDelay).U16(a.sound).U8(a.loop);
  for (size_t k = 0; k < exits; ++k) writer.U16(k < p.exitSounds.size() ? p.exitSounds[k] : 0xFFFF);
  writer.U8(p.keepsKind8);
}

}  // namespace

RawWriter& AppendLevelHead(RawWriter& writer, const LevelFileSpec& level) {
  AppendScreenDefinition(writer, level.definition);
  writer.U32(level.paramCount < 0 ? (uint32_t)level.params.size() : (uint32_t)level.paramCount);
  writer.U32(level.currentParam);
  writer.U32(level.exitCount < 0 ? (uint32_t)level.exits.size() : (uint32_t)level.exitCount);
  for (const LevelExitSpec& e : level.exits) writer.U32(e.subObject).U32(e.destination);
  // The number of exit sounds follows the exits really given, even when exitCount stores another
  // number.
  for (const LevelParamSpec& p : level.params) AppendParamHead(writer, p, level.exits.size());
  return writer;
}

std::string LevelFile(const LevelFileSpec& level, const std::string& tail) {
  RawWriter writer("Tarn");
  return AppendLevelHead(writer, level).Bytes(tail).Data();
}

std::string LevelHeadBytes(const LevelFileSpec& level) {
  RawWriter writer = RawWriter::Headless();
  return AppendLevelHead(writer, level).Data();
}

// Writes the head to a scratch writer and measures it, because the action lists make its length
// vary.
size_t LevelParamHeadSize(const LevelParamSpec& param, size_t exits) {
  RawWriter writer = RawWriter::Headless();
  AppendParamHead(writer, param, exits);
  return writer.Data().size();
}

// The 12 bytes are the param count, the current param and the exit count; each exit adds 8. Two
// exits therefore put param 0 at 28 bytes past the links. An i beyond the last param gives the end
// of the head.
size_t LevelParamOffset(const LevelFileSpec& level, size_t i) {
  size_t offset = ScreenLinksOffset(level.definition.subObjects.size()) + 2 * level.definition.subObjects.size() + 12 +
                  8 * level.exits.size();
  for (size_t k = 0; k < i && k < level.params.size(); ++k) offset += LevelParamHeadSize(level.params[k], level.exits.size());
  return offset;
}

std::string LevelStateBytes(const LevelStateSpec& state) {
  RawWriter writer = RawWriter::Headless();
  writer.Bytes(ScreenStateBytes(state.screen));
  writer.U32(state.levelState).U32(state.currentParam).I32(state.hintText);
  writer.U32(state.queueCount < 0 ? (uint32_t)state.queue.size() : (uint32_t)state.queueCount);
  for (int32_t id : state.queue) writer.I32(id);
  writer.U8(state.done).U8(state.failed);
  writer.U32(state.paramCount < 0 ? (uint32_t)state.params.size() : (uint32_t)state.paramCount);
  // Each param adds five texts of 10 bytes (4 + 1 + 4 + 1), 50 in all.
  for (const auto& texts : state.params)
    for (const LevelTextSpec& t : texts) AppendLevelText(writer, t);
  return writer.Data();
}

std::string LevelProgressBytes(const LevelProgressSpec& progress) {
  RawWriter writer = RawWriter::Headless();
  writer.Bytes(ScreenProgressBytes(progress.snapshot));
  // Both entries are written even when unused, so the star count comes 18 bytes after the
  // snapshot.
  for (const auto& a : progress.ambient) writer.F32(a.timer).F32(a.delay).U8(a.done);
  writer.U16(progress.starCount < 0 ? (uint16_t)progress.stars.size() : (uint16_t)progress.starCount);
  writer.U16(progress.currentStar);
  for (const LevelStarSpec& s : progress.stars) writer.F32(s.x).F32(s.y).F32(s.z).U32(s.flags).F32(s.fade);
  return writer.Data();
}

LevelFileSpec SampleLevelFile() {
  LevelFileSpec level;
  level.definition.refWidth = 2000;
  level.definition.refHeight = 1000;
  level.definition.subObjects.resize(4);
  level.definition.subObjects[1].param = 1;
  level.definition.subObjects[2].param = 6;
  level.definition.subObjects[3].param = 6;
  level.currentParam = 1;
  level.exits = {{2, 1}, {3, 2}};
  LevelParamSpec a;
  a.noMissClickPenalty = 1;
  a.zoomMode = 2;
  a.cameraFixed = 1;
  a.scaleFactor = 1.5f;
  a.hintSound = 4;
  // The braces fill id, repeat, reserved and shown in that order, here 11, 1, 7 and 0.
  a.hintText = {11, 1, 7, 0};
  a.background = "textures/dusk.jpg";
  a.introText = {12, 0, 0, 0};
  // These become 0x0000 and 0x8001, so the list covers a reference with the tooltip bit and one
  // without.
  a.enter[kEnterShow].elements = {ObjectRef(0, 0), ObjectRef(1, 0, true)};
  a.enter[kEnterSetToFind].elements = {ObjectRef(1, 0)};
  a.enter[kEnterOpenTooltip].elements = {0};
  a.failureSound = 3;
  a.leaveText = {13, 0, 0, 0};
  a.leave[kLeaveCloseTooltip].elements = {0, 4};
  a.leave[kLeaveSetLevelParam].elements = {BytePair(1, 0)};
  a.ambient[0] = {30, 60, 2, 0};
  a.ambient[1] = {10, 10, 5, 1};
  a.exitSounds = {6, 0xFFFF};
  a.keepsKind8 = 1;
  LevelParamSpec b;
  b.menubarHidden = 1;
  b.toolbarHidden = 1;
  b.panReversed = 1;
  b.startViewReversed = 1;
  b.extraZoom = 0.25f;
  // A name that fills its whole field.
  b.background = std::string(300, 'x');
  b.leave[kLeaveHide].elements = {ObjectRef(1, 0)};
  b.exitSounds = {7, 8};
  level.params = {a, b};
  return level;
}
