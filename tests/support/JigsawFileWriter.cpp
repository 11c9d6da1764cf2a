/*
 * Serialises jigsaw specs into byte strings by appending fields to one RawWriter, so the order of
 * the calls is the stored layout. JigsawTailBytes writes the groups once and then each tail in
 * turn. The sample functions build specs, which JigsawLevelBody joins into a whole body: the level
 * head first, then the groups and tails.
 */
#include "JigsawFileWriter.h"

#include "RawWriter.h"

namespace {

// The output length depends on count alone: with count 3 and flags {0, 1} the bytes are 0, 1, 0,
// and entries past count are dropped.
void AppendFlags(RawWriter& writer, const std::vector<uint8_t>& flags, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) writer.U8(i < flags.size() ? flags[i] : 0);
}

void AppendName(RawWriter& writer, const std::string& name) {
  std::string bytes = name.substr(0, 260);
  bytes.resize(260, '\0');
  writer.Bytes(bytes);
}

}  // namespace

RawWriter& AppendJigsawGroups(RawWriter& writer, int32_t pictureGroup, int32_t boardGroup) {
  return writer.I32(pictureGroup).I32(boardGroup);
}

RawWriter& AppendJigsawTail(RawWriter& writer, const JigsawTailSpec& t) {
  writer.U8(t.columns).U8(t.rows);
  // These blocks grow with the board, which moves every later field: a 3 x 2 board takes 5 bytes
  // here, a 4 x 4 board 8.
  AppendFlags(writer, t.columnExcluded, t.columns);
  AppendFlags(writer, t.rowExcluded, t.rows);
  writer.U16(t.hole).U16(t.flags).U32(t.selectionColour).U8(t.scrambleMoves);
  AppendName(writer, t.front);
  AppendName(writer, t.back);
  return writer.U8(t.drawBoardGroup)
      .I32(t.nextParam)
      .I32(t.nextLevel)
      .I32(t.unused)
      .U16(t.moveSound)
      .U16(t.winSound)
      .U16(t.hints);
}

std::string JigsawTailBytes(int32_t pictureGroup, int32_t boardGroup, const std::vector<JigsawTailSpec>& tails) {
  RawWriter writer = RawWriter::Headless();
  AppendJigsawGroups(writer, pictureGroup, boardGroup);
  for (const JigsawTailSpec& tail : tails) AppendJigsawTail(writer, tail);
  return writer.Data();
}

std::string JigsawBoardProgressBytes(const std::vector<JigsawPieceSpec>& pieces, uint8_t solved, uint16_t selection) {
  RawWriter writer = RawWriter::Headless();
  for (const JigsawPieceSpec& p : pieces) writer.U16(p.piece).U8(p.flipped).U8(p.turns).U8(p.marks).U8(p.unused);
  return writer.U8(solved).U16(selection).Data();
}

// Only the piece number is set, so the other fields keep their default 0. count must not be
// negative, as the cast would make it a huge size.
std::vector<JigsawPieceSpec> JigsawPiecesAtHome(int count) {
  std::vector<JigsawPieceSpec> pieces((size_t)count);
  for (int i = 0; i < count; ++i) pieces[i].piece = (uint16_t)i;
  return pieces;
}

LevelFileSpec JigsawSampleLevel(size_t params) {
  LevelFileSpec level;
  level.definition.subObjects.resize(3);
  level.definition.subObjects[0].param = 11;
  level.definition.subObjects[1].param = 4;
  level.definition.subObjects[2].param = 12;
  level.params.resize(params);
  return level;
}

std::vector<JigsawTailSpec> JigsawSampleTails() {
  JigsawTailSpec slide;
  slide.columns = 3;
  slide.rows = 2;
  slide.columnExcluded = {0, 1, 0};
  slide.hole = 5;
  slide.flags = 0x77;
  slide.back = "jigsaw_back.png";
  slide.nextParam = 1;
  slide.hints = 2;
  JigsawTailSpec lines;
  lines.columns = 4;
  lines.rows = 4;
  lines.flags = 0x0F;
  lines.rowExcluded = {0, 0, 0, 1};
  return {slide, lines};
}

std::string JigsawLevelBody(const std::vector<JigsawTailSpec>& tails) {
  // The head gets its param count from tails.size(), which keeps the two parts in step.
  return LevelHeadBytes(JigsawSampleLevel(tails.size())) + JigsawTailBytes(2, 1, tails);
}
