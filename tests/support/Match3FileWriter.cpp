/*
 * Serialises match-three test specs through a RawWriter, where the order of the calls is the byte
 * layout. The level part is one head followed by the tails in list order. The progress part is the
 * board's cells and moving state, then the score, flags and timers, and Match3BoardFromRows makes
 * such a board from letters.
 */
#include "Match3FileWriter.h"

RawWriter& AppendMatch3Head(RawWriter& writer, const Match3HeadSpec& head) {
  return writer.I32(head.pictureGroup).I32(head.boardGroup).F32(head.scoreX).F32(head.scoreY);
}

RawWriter& AppendMatch3Tail(RawWriter& writer, const Match3TailSpec& t) {
  writer.U8(t.tileColumns).U8(t.tileRows).U8(t.columns).U8(t.rows).U8(t.kindCount).U8(t.firstKind).U8(t.moveFlags);
  writer.U32(t.selectionColor);
  // The filled name grows by whole copies and is then cut: "items.png" has 9 bytes, so 29 copies
  // give 261 and the resize leaves 260 with no 0 at the end. An empty texture grows by "x", since
  // appending nothing would never end the loop.
  std::string name = t.texture;
  if (t.fillName)
    while (name.size() < 260) name += t.texture.empty() ? std::string("x") : t.texture;
  name.resize(260, '\0');
  writer.Bytes(name);
  writer.U8(t.drawBoardGroup).U8(t.hintEffect).F32(t.idleTicks).F32(t.unusedF);
  writer.I32(t.nextParam).I32(t.nextLevel).I32(t.unusedI).I32(t.pointsPerItem).I32(t.target).I32(t.tutorialValue);
  writer.F32(t.entryLife).U16(t.moveSound).U16(t.winSound).U16(t.matchSound).U16(t.hintsGiven);
  return writer;
}

std::string Match3TailBytes(const Match3HeadSpec& head, const std::vector<Match3TailSpec>& tails) {
  RawWriter writer = RawWriter::Headless();
  AppendMatch3Head(writer, head);
  for (const Match3TailSpec& tail : tails) AppendMatch3Tail(writer, tail);
  return writer.Data();
}

std::vector<size_t> Match3TailFieldEnds() {
  // Must follow the order and widths in AppendMatch3Tail. The running sums go 1 to 7, then 11, 271
  // and so on up to 317, the size of a whole tail.
  const size_t sizes[] = {1, 1, 1, 1, 1, 1, 1, 4, 260, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2};
  std::vector<size_t> ends;
  size_t at = 0;
  for (size_t size : sizes) ends.push_back(at += size);
  return ends;
}

std::string Match3BoardBytes(const Match3BoardSpec& board) {
  RawWriter writer = RawWriter::Headless();
  // A cell takes 16 bytes, the last three of them zero padding after the hint.
  for (const Match3CellSpec& cell : board.cells)
    writer.F32(cell.fallOffset).U16((uint16_t)cell.kind).U16(cell.unused).I32(cell.state).U8(cell.hint).U8(0).U8(0).U8(0);
  writer.I32(board.animation).I32(board.movingA).I32(board.movingB).F32(board.movingOffset);
  return writer.Data();
}

std::string Match3ProgressBytes(const Match3ProgressSpec& p) {
  RawWriter writer = RawWriter::Headless();
  writer.Bytes(Match3BoardBytes(p.board));
  writer.I32(p.score).U8(p.won).U8(p.redeal).U16(p.selection);
  for (uint8_t flag : p.bar) writer.U8(flag);
  writer.F32(p.solveLeft).F32(p.skipLeft);
  return writer.Data();
}

Match3BoardSpec Match3BoardFromRows(const std::vector<std::string>& rows, int firstKind) {
  Match3BoardSpec board;
  for (const std::string& row : rows)
    for (char c : row) {
      Match3CellSpec cell;
      // With firstKind 2, 'c' becomes kind 4.
      cell.kind = (int16_t)(firstKind + (c - 'a'));
      board.cells.push_back(cell);
    }
  return board;
}
