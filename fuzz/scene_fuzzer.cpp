// A hidden-object scene's level file as the world reads it after the ".raw" header (the level
// head, then the scene's param tails and trailer), and the scene's state and progress streams
// as a profile carries them. The first byte chooses: 0 (mod 3) the file, 1 the state stream
// and 2 the progress stream of the sample scene.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "LevelScene.h"
#include "SceneFileWriter.h"

namespace {

// What is saved is read back into the same scene, and an empty rest shows that the reader takes as
// many bytes as the writer put out.
void CheckRoundTrip(CLevelScene* scene) {
  ByteStream state;
  FUZZ_CHECK(scene->SaveState(&state) == 0);
  FUZZ_CHECK(scene->LoadState(&state) == 0 && state.Left().empty());
  ByteStream progress;
  FUZZ_CHECK(scene->SaveProgress(&progress) == 0);
  FUZZ_CHECK(scene->LoadProgress(&progress) == 0 && progress.Left().empty());
}

// The scene runs its states as the world drives it: frames, clicks, every object found, the
// hint, the question and its answer, and leaving.
void Play(GameFuzzWorld& f, CLevelScene* scene) {
  SharedInfos* si = f.si;
  scene->OnStartLevel();
  scene->OnParamDone(true, nullptr);
  for (int frame = 0; frame < 4; ++frame) {
    scene->UpdateGameFlow();
    scene->Update();
    f.toolbar.Update();
  }
  // Press and current position are set alike before the click, so the pointer has not moved since
  // the press.
  si->m_fMouseX = si->m_fMousePressX = 300;
  si->m_fMouseY = si->m_fMousePressY = 200;
  scene->OnClick(300, 200);
  scene->UseHint();
  // The second argument alternates with the index: sub-object 0 gets false, 1 gets true, 2 false
  // again.
  for (DWORD i = 0; i < scene->m_nSubObjects; ++i) scene->MarkFound((int)i, (i & 1) != 0, 0xFFFF);
  scene->TakeFlagsSnapshot();
  scene->ApplyFlagsSnapshot(scene->m_nLevelState, 0);
  for (int frame = 0; frame < 50; ++frame) {
    scene->UpdateGameFlow();
    f.toolbar.Update();
  }
  scene->Render();
  // The flags are set for one extra render and cleared at once, because the data belongs to the
  // shared world and would carry over into the next input.
  f.data->m_bDeveloperMode = f.data->m_bDebugOutlines = 1;
  scene->Render();
  f.data->m_bDeveloperMode = f.data->m_bDebugOutlines = 0;
  for (int page = 0; page <= 14; ++page) {
    f.data->m_nTutoStep = (DWORD)page;
    scene->IsTutorialPageSkipped(page);
    scene->ShowTutorialPage();
    scene->RenderTutorialPage();
  }
  scene->GetTutorialIndex();
  // The answer is given only if the scene accepts the question state; the first entry of the
  // answer order is the one chosen.
  if (scene->OnEnterLevel(LEVEL_STATE_QUESTION) == 0) {
    scene->RenderQuestion();
    scene->m_nChosenAnswer = (BYTE)(scene->m_abAnswerOrder[0]);
    scene->AnswerQuestion();
  }
  scene->OnEnterLevel(LEVEL_STATE_EXITS);
  scene->OnClick(300, 200);
  scene->PrepareLeave();
  scene->OnLeaveLevel();
  while (scene->PeekNextText() != -1) scene->PopNextText();
}

void FuzzFile(GameFuzzWorld& f, CLevelScene* scene, const std::string& body) {
  ByteStream stream(body);
  if (scene->ReadDefinition(&stream) != 0) return;
  for (DWORD i = 0; i < scene->m_nParams; ++i) {
    const SceneParam* p = static_cast<const SceneParam*>(scene->GetParam(i));
    // The first search state may be 0 to 3, 6 or 7. These checks stand before Play, so a bad index
    // is reported here and not as a stray access during the frames.
    FUZZ_CHECK(p && p->m_nFirstSearchState < 8 && p->m_nFirstSearchState != 4 && p->m_nFirstSearchState != 5);
    for (const SceneSearchState& s : p->m_searchStates)
      for (WORD k = 0; k < s.m_nObjects; ++k) FUZZ_CHECK(s.m_pObjects[k] < scene->m_nSubObjects);
  }
  Play(f, scene);
  // Done after Play, so the streams carry a scene that has been played and not a freshly read one.
  CheckRoundTrip(scene);
}

void FuzzState(CLevelScene* scene, const std::string& bytes) {
  ByteStream stream(bytes);
  if (scene->LoadState(&stream) != 0) return;
  // Either -1 or a valid index. The cast turns other negative values into huge ones: -2 becomes
  // 4294967294 and fails the comparison.
  FUZZ_CHECK(scene->m_nPendingTrigger == -1 || (DWORD)scene->m_nPendingTrigger < scene->m_nSubObjects);
  ByteStream saved;
  // Bytes after the state are ignored, but the part consumed must come back unchanged, byte for
  // byte.
  FUZZ_CHECK(scene->SaveState(&saved) == 0 && saved.Bytes() == bytes.substr(0, stream.Consumed()));
}

void FuzzProgress(GameFuzzWorld& f, CLevelScene* scene, const std::string& bytes) {
  ByteStream stream(bytes);
  if (scene->LoadProgress(&stream) != 0) return;
  Play(f, scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  static const std::string sample = SceneBodyBytes(SampleSceneFile());
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->ForgetRecordings();
  f.font.printed.clear();
  // The world outlives the input, so the values a former scene may have changed are put back, the
  // random seed included; the same bytes then take the same path when run again.
  f.data->m_nParamTotal = 0;
  f.world.m_nCurrentLevel = 0;
  f.world.m_fCameraZoom = -1.0f;
  f.hint.m_wCount = 3;
  f.toolbar.Clear();
  RandomSeed(f.si, 1);
  CLevelScene scene(f.si, 0);
  FUZZ_CHECK(scene.Create() == 0);
  // The world holds a pointer to a local object here. It is taken out again before the function
  // returns, and no path between the two returns early.
  f.levels[0] = &scene;
  switch (data[0] % 3) {
    case 0:
      FuzzFile(f, &scene, rest);
      break;
    case 1: {
      // State and progress streams do not describe the scene they belong to, so the sample is read
      // first; since it is a valid fixture, its refusal is a failure.
      ByteStream head(sample);
      FUZZ_CHECK(scene.ReadDefinition(&head) == 0);
      FuzzState(&scene, rest);
      break;
    }
    default: {
      ByteStream head(sample);
      FUZZ_CHECK(scene.ReadDefinition(&head) == 0);
      FuzzProgress(f, &scene, rest);
      break;
    }
  }
  f.toolbar.Clear();
  scene.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}
