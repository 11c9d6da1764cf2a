// The jigsaw's level file and its progress in a profile. The first byte chooses: 0 (mod 3) the
// whole file after the ".raw" header, 1 the tails after the head of a sample level of two
// params, 2 the progress stream of the sample level. A level that reads is played a little:
// entered, scrambled, clicked, dragged, drawn and saved back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BoxModel.h"
#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "JigsawFileWriter.h"
#include "LevelJigsaw.h"

namespace {

const int kMostPiecesPlayed = 256;

// Group 1 of the level model is the board.
void MakeModel(C3DObject* model) {
  FUZZ_CHECK(MakeBoxModel(model, {{0, 80, 300, 380}, {100, 80, 400, 380}, {200, 80, 500, 380}}));
}

class FuzzJigsaw : public CLevelJigsaw {
 public:
  using CLevelJigsaw::BuildBoard;
  using CLevelJigsaw::CLevelJigsaw;
};

void CheckBoard(const CJigsawBoard& board) {
  const int count = board.PlaceCount();
  FUZZ_CHECK(board.m_nColumns >= 1 && board.m_nRows >= 1 && (int)board.m_aPieces.size() == count);
  std::vector<bool> seen((size_t)count, false);
  for (const JigsawPiece& piece : board.m_aPieces) {
    FUZZ_CHECK(piece.m_wPiece < count && !seen[piece.m_wPiece] && piece.m_bTurns <= 3);
    seen[piece.m_wPiece] = true;
  }
  FUZZ_CHECK(board.m_wSelection == JIGSAW_NO_SELECTION || board.m_wSelection < count);
}

// Saved, read back and saved again the same.
void CheckRoundTrip(FuzzJigsaw* level) {
  ByteStream progress;
  FUZZ_CHECK(level->SaveProgress(&progress) == 0);
  FUZZ_CHECK(level->LoadProgress(&progress) == 0 && progress.Left().empty());
  ByteStream again;
  FUZZ_CHECK(level->SaveProgress(&again) == 0 && again.Bytes() == progress.Bytes());
}

// The input's bytes, once more, as the player's clicks and drags.
void Play(GameFuzzWorld& f, FuzzJigsaw* level, const std::string& moves) {
  for (DWORD i = 0; i < level->m_nParams; ++i) {
    const JigsawParam* p = static_cast<const JigsawParam*>(level->GetParam(i));
    FUZZ_CHECK(p && p->m_tail.m_bColumns >= 1 && p->m_tail.m_bRows >= 1);
    FUZZ_CHECK(strnlen(p->m_tail.m_szFront, JIGSAW_NAME_SIZE) < JIGSAW_NAME_SIZE);
    FUZZ_CHECK(strnlen(p->m_tail.m_szBack, JIGSAW_NAME_SIZE) < JIGSAW_NAME_SIZE);
  }
  CheckBoard(level->m_board);
  // Boards of thousands of pieces are read and checked, not played: they only slow the run.
  if (level->m_board.PlaceCount() > kMostPiecesPlayed) return;
  level->BuildBoard();
  const Vec3 none = {0, 0, 0};
  for (size_t i = 0; i + 2 < moves.size() && i < 60; i += 3) {
    const float x = 100.0f + (BYTE)moves[i + 1] * 1.25f, y = 80.0f + (BYTE)moves[i + 2] * 1.25f;
    f.si->m_fMouseX = f.si->m_fMousePressX = x;
    f.si->m_fMouseY = f.si->m_fMousePressY = y;
    switch ((BYTE)moves[i] % 4) {
      case 0:
        level->OnClick(x, y);
        break;
      case 1:
        level->OnPointerDown(x, y);
        break;
      case 2:
        level->OnPointerMove(x, y, &none);
        break;
      default:
        level->OnPointerUp(x, y);
        break;
    }
    level->Update();
    level->UpdateGameFlow();
    CheckBoard(level->m_board);
  }
  level->Render();
  level->RenderObjective();
  level->IsViewScrollable();
  for (int page = 14; page <= 23; ++page) level->IsTutorialPageSkipped(page);
  CheckRoundTrip(level);
}

void FuzzFile(GameFuzzWorld& f, FuzzJigsaw* level, const std::string& body) {
  ByteStream stream(body);
  if (level->ReadDefinition(&stream) != 0) return;
  // A board too large to play is entered without a model, so it is not cut into pieces.
  if (level->m_board.PlaceCount() <= kMostPiecesPlayed) MakeModel(level->m_p3DObject);
  level->OnEnterLevel(LEVEL_STATE_START);
  Play(f, level, body);
}

void FuzzProgress(GameFuzzWorld& f, FuzzJigsaw* level, const std::string& bytes) {
  static const std::string sample = JigsawLevelBody(JigsawSampleTails());
  ByteStream head(sample);
  FUZZ_CHECK(level->ReadDefinition(&head) == 0);
  MakeModel(level->m_p3DObject);
  ByteStream stream(bytes);
  if (level->LoadProgress(&stream) != 0) return;
  CheckBoard(level->m_board);
  Play(f, level, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  static const std::string head = LevelHeadBytes(JigsawSampleLevel(2));
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->drawCalls.clear();
  f.data->m_nParamTotal = 0;
  f.world.m_nCurrentLevel = 0;
  f.world.m_nState = eStatePlay;
  f.world.m_nNextState = -1;
  f.hint.m_wCount = 3;
  FuzzJigsaw level(f.si, 0);
  FUZZ_CHECK(level.Create() == 0);
  f.levels[0] = &level;
  switch (data[0] % 3) {
    case 0:
      FuzzFile(f, &level, rest);
      break;
    case 1:
      FuzzFile(f, &level, head + rest);
      break;
    default:
      FuzzProgress(f, &level, rest);
      break;
  }
  level.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}
