// A level file as the world reads it after the ".raw" header (the screen definition, the level
// head and the param heads with their action lists), and a level's state and progress streams
// as a profile carries them. The first byte chooses: 0 (mod 3) the file, 1 the state stream
// and 2 the progress stream of the sample level.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "LevelFileWriter.h"

namespace {

// What the level saves reads back whole into itself, and saves the same again.
void CheckRoundTrip(CLevel* level) {
  ByteStream state;
  FUZZ_CHECK(level->SaveState(&state) == 0);
  FUZZ_CHECK(level->LoadState(&state) == 0 && state.Left().empty());
  ByteStream progress;
  FUZZ_CHECK(level->SaveProgress(&progress) == 0);
  FUZZ_CHECK(level->LoadProgress(&progress) == 0 && progress.Left().empty());
  ByteStream again;
  FUZZ_CHECK(level->SaveProgress(&again) == 0 && again.Bytes() == progress.Bytes());
}

// A level that was read plays through its param as the world drives it.
void Play(GameFuzzWorld& f, CLevel* level) {
  SharedInfos* si = f.si;
  level->OnStartLevel();
  level->OnEnterLevel(LEVEL_STATE_START);
  for (int frame = 0; frame < 3; ++frame) {
    level->UpdateAmbientSounds();
    level->UpdateStars();
  }
  level->GetHintText(-1);
  level->UseHint();
  level->ShowNextStar();
  level->PlaceStars();
  level->RenderStar();
  level->RenderExits();
  si->m_fMouseX = si->m_fMousePressX = 300;
  si->m_fMouseY = si->m_fMousePressY = 200;
  level->ClickStar(300, 200);
  level->m_nLevelState = LEVEL_STATE_EXITS;
  level->ClickExit(300, 200);
  level->IsViewScrollable();
  f.world.ConstrainCamera(&f.world.m_vCameraPos, &f.world.m_fCameraZoom, 0.1f, false, &f.world.m_fOverscroll, true);
  level->OnLeaveLevel();
  while (level->PeekNextText() != -1) level->PopNextText();
}

void FuzzFile(GameFuzzWorld& f, FuzzLevel* level, const std::string& body) {
  ByteStream stream(body);
  if (level->ReadDefinition(&stream) != 0) {
    FUZZ_CHECK(f.data->m_nParamTotal == 0);
    return;
  }
  FUZZ_CHECK(f.data->m_nParamTotal == level->m_nParams);
  FUZZ_CHECK(level->m_nParams == 0 || level->m_nCurrentParam < level->m_nParams);
  FUZZ_CHECK(level->m_fRefWidth > 0 && level->m_fRefHeight > 0);
  for (DWORD k = 0; k < level->m_nExits; ++k) FUZZ_CHECK(level->m_pExits[k].m_nDestination <= f.world.m_nLevelCount);
  for (DWORD i = 0; i < level->m_nParams; ++i) {
    const LevelParam* p = level->GetParam(i);
    FUZZ_CHECK(p && strnlen(p->m_szBackground, LEVEL_BACKGROUND_SIZE) < LEVEL_BACKGROUND_SIZE);
    FUZZ_CHECK(level->m_nExits == 0 || p->m_pExitSounds);
  }
  Play(f, level);
  CheckRoundTrip(level);
}

// The sample level takes the stream; what it takes it saves the same.
void FuzzState(FuzzLevel* level, const std::string& bytes) {
  ByteStream stream(bytes);
  if (level->LoadState(&stream) != 0) return;
  FUZZ_CHECK(level->m_nParams == 0 || level->m_nCurrentParam < level->m_nParams);
  ByteStream saved;
  FUZZ_CHECK(level->SaveState(&saved) == 0 && saved.Bytes() == bytes.substr(0, stream.Consumed()));
}

void FuzzProgress(GameFuzzWorld& f, FuzzLevel* level, const std::string& bytes) {
  ByteStream stream(bytes);
  if (level->LoadProgress(&stream) != 0) return;
  FUZZ_CHECK(level->m_wCurrentStar == 0xFFFF || level->m_wCurrentStar < level->m_wStarCount);
  ByteStream saved;
  FUZZ_CHECK(level->SaveProgress(&saved) == 0 && saved.Bytes() == bytes.substr(0, stream.Consumed()));
  Play(f, level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  static const std::string sample = LevelHeadBytes(SampleLevelFile());
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->ForgetRecordings();
  f.font.printed.clear();
  f.data->m_nParamTotal = 0;
  f.world.m_nCurrentLevel = 0;
  f.world.m_fCameraZoom = -1.0f;
  f.hint.m_wCount = 3;
  FuzzLevel level(f.si, 0, eTypeLevelScene);
  FUZZ_CHECK(level.Create() == 0);
  f.levels[0] = &level;
  switch (data[0] % 3) {
    case 0:
      FuzzFile(f, &level, rest);
      break;
    case 1: {
      ByteStream head(sample);
      FUZZ_CHECK(level.ReadDefinition(&head) == 0);
      FuzzState(&level, rest);
      break;
    }
    default: {
      ByteStream head(sample);
      FUZZ_CHECK(level.ReadDefinition(&head) == 0);
      FuzzProgress(f, &level, rest);
      break;
    }
  }
  level.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}
