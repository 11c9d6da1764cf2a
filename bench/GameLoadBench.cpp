// The world's whole load over the minimal data folder (every step of it, the renderer's device
// included, in a window of its own) against reading every entry of that folder's packer once,
// in the same run. The ratio (load / read) has a goal of 3 at most.
#include <benchmark/benchmark.h>

#include <host_test.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "GameDataFolder.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "PlainLevel.h"
#include "TempDir.h"

namespace {

double g_loadSeconds = 0.0;

// Times its own load and ends at its first frame.
class TimedWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = CHiddenObjectsWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync,
                                                 orientation, dataPath, designWidth, designHeight);
    g_loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return hr;
  }
  HRESULT Frame() override {
    PostQuitMessage(0);
    return 0;
  }

 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override {
    return nType == eTypeLevelScene ? new PlainLevel(m_pSharedInfos, wIndex) : nullptr;
  }
};

CManagedWorld* CreateTimedWorld() { return new TimedWorld(); }

// The data folder, written once, with the program's working folder in it.
struct Folder {
  TempDir dir;
  std::string packer;
  Folder() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("APPDATA", (dir.Path() + "/user").c_str(), 1);
    const std::string game(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
    const std::string engine(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
    std::string error;
    if (!WriteGameDataFolder(MinimalGameData(game, engine), dir.Path() + "/Data_full_Win32", &error)) {
      fprintf(stderr, "GameLoadBench: %s\n", error.c_str());
      abort();
    }
    packer = dir.Path() + "/Data_full_Win32/Tarn_full_Win32.pak";
    if (chdir(dir.Path().c_str()) != 0) abort();
    // A window, as a player holding Shift gets: an offscreen display keeps it on screen.
    host::test::ForceKeyState(VK_SHIFT, true);
  }
};

Folder& TheFolder() {
  static Folder* folder = new Folder();
  return *folder;
}

void BM_ReadEveryFile(benchmark::State& state) {
  const std::string& path = TheFolder().packer;
  std::string bytes;
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) abort();
    bytes.resize(1 << 16);
    size_t total = 0;
    for (size_t n; (n = fread(&bytes[0], 1, bytes.size(), file)) > 0;) total += n;
    fclose(file);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadEveryFile);

void BM_WorldLoad(benchmark::State& state) {
  TheFolder();
  const ProgramEntry entry = {g_abyEngineParams, g_abyEngineParamsSize, g_abyGameParams, g_abyGameParamsSize,
                              CreateTimedWorld, RegisterRendererDX81};
  for (auto _ : state) {
    g_loadSeconds = -1.0;
    if (RunWinMain(entry, nullptr, nullptr, const_cast<LPWSTR>(u""), SW_SHOW) != 0 || g_loadSeconds < 0) abort();
    state.SetIterationTime(g_loadSeconds);
  }
}
BENCHMARK(BM_WorldLoad)->UseManualTime()->Iterations(10);

}  // namespace
