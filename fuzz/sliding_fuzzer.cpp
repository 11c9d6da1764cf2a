// The sliding puzzle's level file (the level head, then the picture and board groups and every
// param's tail) and its progress record, as the world hands them to the level. The first byte
// chooses: even the file, odd the progress record of the sample level. A level taken is
// entered and played: every drag keeps its blocks whole, and its record reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BoxModels.h"
#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "LevelSliding.h"
#include "MiniGameFileWriter.h"
#include "SlidingFileWriter.h"

namespace {

void CheckSound(CLevelSliding* level) {
  const SlidingDefinition* d = level->CurrentDefinition();
  if (!d) return;
  std::vector<SlidingCell> cells = level->m_board.Cells();
  FUZZ_CHECK(MakeSlidingCellsSound(*d, &cells));
}

// Drags from every cell a cell and a half each way, with the bar and the frames between.
void Play(CLevelSliding* level) {
  const int columns = level->m_board.Columns(), rows = level->m_board.Rows();
  const float w = level->m_fCellWidth, h = level->m_fCellHeight;
  const float moves[4][2] = {{1.5f, 0}, {-1.5f, 0}, {0, 1.5f}, {0, -1.5f}};
  for (int r = 0; r < rows && r < 8; ++r)
    for (int c = 0; c < columns && c < 8; ++c)
      for (const auto& move : moves) {
        const float x = level->m_fBoardX + (c + 0.5f) * w, y = level->m_fBoardY + (r + 0.5f) * h;
        const Vec3 delta = {move[0] * w, move[1] * h, 0.0f};
        level->OnPointerDown(x, y);
        level->OnPointerMove(x + delta.x, y + delta.y, &delta);
        level->OnPointerUp(x + delta.x, y + delta.y);
        CheckSound(level);
        level->UpdateGameFlow();
      }
  level->Update();
  level->Render();
  level->ResetBoard(false);
  CheckSound(level);
  level->RenderObjective();
}

void Enter(CLevelSliding* level) {
  FillBoxModel(level->m_p3DObject, {{0, 0, 300, 300}, {100, 100, 400, 400}, {200, 200, 500, 500}});
  level->OnStartLevel();
  level->OnEnterLevel(LEVEL_STATE_START);
}

void FuzzFile(GameFuzzWorld& f, CLevelSliding* level, const std::string& body) {
  ByteStream stream(body);
  if (level->ReadDefinition(&stream) != 0) {
    FUZZ_CHECK(f.data->m_nParamTotal == 0);
    return;
  }
  FUZZ_CHECK(level->m_definitions.size() == level->m_nParams);
  for (const SlidingDefinition& d : level->m_definitions) {
    FUZZ_CHECK(d.m_wColumns >= 1 && d.m_wColumns <= SLIDING_MAX_SIDE);
    FUZZ_CHECK(d.m_wRows >= 1 && d.m_wRows <= SLIDING_MAX_SIDE);
    FUZZ_CHECK(strnlen(d.m_szTexture, SLIDING_NAME_SIZE) < SLIDING_NAME_SIZE);
  }
  Enter(level);
  CheckSound(level);
  Play(level);
  CheckProgressRoundTrip(level);
}

void FuzzProgress(CLevelSliding* level, const std::string& bytes) {
  static const std::string sample = MiniGameLevelBody(SlidingTailBytes(0, 1, {SampleSlidingParam()}));
  ByteStream head(sample);
  FUZZ_CHECK(level->ReadDefinition(&head) == 0);
  Enter(level);
  ByteStream stream(bytes);
  if (level->LoadProgress(&stream) != 0) return;
  CheckSound(level);
  CheckProgressRoundTrip(level);
  Play(level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->drawCalls.clear();
  f.data->m_nParamTotal = 0;
  f.world.m_nCurrentLevel = 0;
  CLevelSliding level(f.si, 0);
  FUZZ_CHECK(level.Create() == 0);
  f.levels[0] = &level;
  if (data[0] % 2 == 0)
    FuzzFile(f, &level, rest);
  else
    FuzzProgress(&level, rest);
  level.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}
