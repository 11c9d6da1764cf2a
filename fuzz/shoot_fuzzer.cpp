// The shooting gallery's level file (the level head, then the positions and every param's
// tail) and its progress record, as the world hands them to the level. The first byte chooses:
// even the file, odd the progress record of the sample level. A level taken is entered and
// played for a while with clicks on every position; its record reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BoxModels.h"
#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "LevelShoot.h"
#include "MiniGameFileWriter.h"
#include "ShootFileWriter.h"

namespace {

void CheckSlots(CLevelShoot* level) {
  for (const ShootTarget& slot : level->m_gallery.m_slots)
    FUZZ_CHECK(slot.m_byPosition == SHOOT_EMPTY_SLOT || slot.m_byPosition < level->m_shootLevel.m_positions.size());
}

void Play(GameFuzzWorld& f, CLevelShoot* level) {
  // Grids of thousands of slots get a few frames only, so that the target runs fast.
  const int frames = level->m_gallery.m_slots.size() > 64 ? 4 : 60;
  for (int frame = 0; frame < frames; ++frame) {
    f.si->m_dFrameFactor = 1.0 + (frame % 7);
    level->Update();
    level->UpdateGameFlow();
    CheckSlots(level);
    if (frame % 10 == 0)
      for (const ShootPosition& position : level->m_shootLevel.m_positions)
        level->OnClick(position.m_vCentre.x, position.m_vCentre.y);
  }
  f.si->m_dFrameFactor = 1.0;
  level->Render();
  level->ResetTargets(false);
  GameData* data = f.data;
  data->m_nTutoStep = (DWORD)level->GetFirstTutorialPage();
  level->ShowTutorialPage();
  level->RenderTutorialPage();
  for (int page = 0; page < 40 && level->HasNextTutorialPage(); ++page) {
    level->NextTutorialPage();
    level->RenderTutorialPage();
  }
}

void Enter(CLevelShoot* level) {
  const std::vector<ModelBox> boxes = {{0, 0, 80, 80}, {200, 200, 280, 280}, {400, 400, 480, 480}};
  FillBoxModel(level->m_p3DObject, boxes);
  FillBoxModel(level->m_p3DObjectCollision, boxes, true);
  level->BuildTargets();
  level->OnStartLevel();
  level->OnEnterLevel(LEVEL_STATE_START);
}

void FuzzFile(GameFuzzWorld& f, CLevelShoot* level, const std::string& body) {
  ByteStream stream(body);
  if (level->ReadDefinition(&stream) != 0) {
    FUZZ_CHECK(f.data->m_nParamTotal == 0);
    return;
  }
  FUZZ_CHECK(level->m_definitions.size() == level->m_nParams);
  FUZZ_CHECK(level->m_shootLevel.m_positions.size() <= SHOOT_MAX_POSITIONS);
  for (const ShootDefinition& d : level->m_definitions) {
    FUZZ_CHECK(d.m_positionKinds.size() == level->m_shootLevel.m_positions.size());
    for (BYTE kind : d.m_positionKinds) FUZZ_CHECK(kind < d.m_kinds.size());
    FUZZ_CHECK(strnlen(d.m_szTexture, SHOOT_NAME_SIZE) < SHOOT_NAME_SIZE);
  }
  Enter(level);
  Play(f, level);
  // Grids past a thousand slots are read and played, but their megabytes of record only once.
  if (level->m_gallery.m_slots.size() <= 1024) CheckProgressRoundTrip(level);
}

void FuzzProgress(GameFuzzWorld& f, CLevelShoot* level, const std::string& bytes) {
  static const std::string sample = MiniGameLevelBody(ShootTailBytes(SampleShootLevel(), {SampleShootParam()}));
  ByteStream head(sample);
  FUZZ_CHECK(level->ReadDefinition(&head) == 0);
  Enter(level);
  ByteStream stream(bytes);
  if (level->LoadProgress(&stream) != 0) return;
  CheckSlots(level);
  CheckProgressRoundTrip(level);
  Play(f, level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->drawCalls.clear();
  f.font.printed.clear();
  f.data->m_nParamTotal = 0;
  f.world.m_nCurrentLevel = 0;
  RandomSeed(f.si, 1);
  CLevelShoot level(f.si, 0);
  FUZZ_CHECK(level.Create() == 0);
  f.levels[0] = &level;
  if (data[0] % 2 == 0)
    FuzzFile(f, &level, rest);
  else
    FuzzProgress(f, &level, rest);
  level.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}
