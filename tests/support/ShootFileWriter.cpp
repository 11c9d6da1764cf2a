/*
 * Writes the gallery's level-wide positions, then one tail per param, and separately the progress
 * record. ShootTailBytes joins the two Append functions in file order. Position kinds, slots and
 * bar flags are written without a count, so their number must agree with what the reader already
 * knows from the level.
 */
#include "ShootFileWriter.h"

namespace {

const int kNameSize = 260;

}  // namespace

ShootLevelSpec SampleShootLevel() {
  ShootLevelSpec level;
  level.positions = {{1, 1, 200.0f, 300.0f, 0.0f}, {2, 0, 600.0f, 300.0f, 0.0f}};
  level.scoreX = 512.0f;
  level.scoreY = 40.0f;
  return level;
}

ShootParamSpec SampleShootParam() {
  ShootParamSpec param;
  ShootKindSpec kind;
  kind.unhitPoints = -5;
  kind.hitPoints = 10;
  kind.burst = 1;
  kind.hitSound = 5;
  kind.tutorialText = 7;
  param.kinds = {kind};
  // One entry for each of the two positions in SampleShootLevel; the two samples have to be
  // changed together.
  param.positionKinds = {0, 0};
  param.texture = "targets.png";
  param.buttonSound = 2;
  param.missSound = 3;
  param.winSound = 4;
  param.retryText.id = 9;
  param.hints = 1;
  return param;
}

RawWriter& AppendShootLevel(RawWriter& writer, const ShootLevelSpec& level) {
  writer.U32(level.count < 0 ? (uint32_t)level.positions.size() : (uint32_t)level.count);
  // Two passes, as the file holds every group and enabled pair before the first coordinate: two
  // positions give 16 bytes of pairs, then 24 of coordinates.
  for (const ShootPositionSpec& p : level.positions) writer.I32(p.group).I32(p.enabled);
  for (const ShootPositionSpec& p : level.positions) writer.F32(p.x).F32(p.y).F32(p.z);
  return writer.F32(level.scoreX).F32(level.scoreY);
}

RawWriter& AppendShootParam(RawWriter& writer, const ShootParamSpec& param) {
  // The name field is always 260 bytes, cut or filled with zeros. A name of 260 characters or more
  // leaves no closing zero.
  std::string name = param.texture.substr(0, kNameSize);
  name.resize(kNameSize, '\0');
  writer.U8(param.gridMode).U8(param.gridColumns).U8(param.gridRows).F32(param.gridOffsetY).Bytes(name);
  writer.U8(param.spawnMin).U8(param.spawnMax).U8(param.spawnBound).U8(param.displayMin).U8(param.displayMax);
  writer.I32(0).I32(param.nextParam).I32(param.nextLevel).I32(0);
  writer.I32(param.targetScore).I32(param.solvePoints).I32(param.loseThreshold).F32(param.solveLifeSeconds);
  writer.U16(param.buttonSound).U16(param.missSound).U16(param.winSound).U8((uint8_t)param.kinds.size());
  // Each kind takes 30 bytes, with constant zeros in the fields the spec doesn't offer. The count
  // before them is one byte, so 255 kinds is the limit.
  for (const ShootKindSpec& k : param.kinds)
    writer.I32(k.unhitPoints).I32(k.hitPoints).U8(k.burst).U16(k.hitSound).F32(k.appearSeconds).F32(k.leaveSeconds)
        .I32(k.tutorialText).U8(0).F32(0.0f).U8(0).U8(k.tutorialPosition);
  for (uint8_t kind : param.positionKinds) writer.U8(kind);
  return AppendLevelText(writer, param.retryText).U16(param.hints);
}

std::string ShootTailBytes(const ShootLevelSpec& level, const std::vector<ShootParamSpec>& params) {
  RawWriter writer = RawWriter::Headless();
  AppendShootLevel(writer, level);
  for (const ShootParamSpec& param : params) AppendShootParam(writer, param);
  return writer.Data();
}

std::string ShootProgressBytes(const ShootProgressSpec& progress) {
  RawWriter writer = RawWriter::Headless();
  // A slot is 16 bytes: three zeros after each single byte keep the phase and the state at
  // multiples of four within it.
  for (const ShootSlotSpec& slot : progress.slots)
    writer.U8(slot.position).Bytes(std::string(3, '\0')).F32(slot.phase).U8(slot.displaySeconds)
        .Bytes(std::string(3, '\0')).I32(slot.state);
  writer.I32(progress.score).U8(progress.won);
  AppendLevelText(writer, progress.retryText);
  for (uint8_t flag : progress.bar) writer.U8(flag);
  return writer.F32(progress.solveLeft).F32(progress.skipLeft).Data();
}
