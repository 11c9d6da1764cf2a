#include "VirginProfile.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>
#include <vector>

#include "BufferStream.h"
#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "HiddenObjectsWorld.h"
#include "Log.h"
#include "MiniGames.h"
#include "RawWriter.h"
#include "SaveSlotRecord.h"
#include "ScopedEnvironment.h"
#include "SharedInfos.h"
#include "TooltipItems.h"

namespace fs = std::filesystem;

namespace {

// What the world saved, kept past the program's end.
struct Saved {
  bool loaded = false;
  std::string body;
};
Saved g_saved;

// The world of the game that saves its new game as soon as it has loaded, then quits.
class VirginProfileWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const HRESULT hr = CHiddenObjectsWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync,
                                                 orientation, dataPath, designWidth, designHeight);
    g_saved.loaded = hr >= 0;
    if (g_saved.loaded) SaveNewGame();
    PostQuitMessage(0);
    return hr;
  }

 private:
  // The designed start: every event still to fire, a record of no play.
  void SaveNewGame() {
    for (DWORD i = 0; i < GetTooltipCount(); ++i)
      if (CTooltipItems* items = dynamic_cast<CTooltipItems*>(GetTooltip(i)))
        for (DWORD e = 0; e < items->m_nEvents; ++e) items->m_pEvents[e].m_wArmed = 1;
    const DWORD levels = GetLevelCount();
    std::vector<LevelTime> times(levels ? levels : 1);
    // Times of 0, not the "no time" marker: a new game has played for none.
    SaveSlotRecord record;
    memset(&record, 0, sizeof record);
    record.m_pLevelTimes = times.data();
    CBufferStream stream;
    if (SaveProfileData(&stream, &record) < 0) return;
    g_saved.body.assign(stream.Bytes().begin(), stream.Bytes().end());
  }
};

CManagedWorld* CreateVirginProfileWorld() { return new (std::nothrow) VirginProfileWorld(); }

// No sound: the profile needs none, and the sound files are not written yet. The web scores
// are made (not used) at the load, so the network module comes.
HRESULT RegisterSilentModules(CWorld* pWorld) {
  const HRESULT hr = RegisterRendererDX81(pWorld);
  return hr < 0 ? hr : RegisterNetworkOS(pWorld);
}

// The game's log lines that say what failed, kept to explain a load that did not end.
std::string g_failures;
void KeepFailure(const WCHAR* line, bool) {
  std::string narrow;
  for (const WCHAR* c = line; *c; ++c) narrow.push_back(*c < 0x80 ? (char)*c : '?');
  if (narrow.find("failed") != std::string::npos || narrow.find("missing") != std::string::npos)
    g_failures += "\n  " + narrow.substr(0, narrow.find_last_not_of("\r\n") + 1);
}

// The program runs in a folder of its own, where its data folder is the one given and its
// user folder is new and thrown away.
class ProgramFolder {
 public:
  explicit ProgramFolder(const fs::path& data) {
    std::string pattern = (fs::temp_directory_path() / "mkdata-profile.XXXXXX").string();
    if (!mkdtemp(&pattern[0])) return;
    m_folder = pattern;
    fs::create_symlink(fs::absolute(data), m_folder / "Data_full_Win32");
    m_previous = fs::current_path();
    fs::current_path(m_folder);
  }
  ~ProgramFolder() {
    std::error_code ignored;
    if (!m_previous.empty()) fs::current_path(m_previous, ignored);
    if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
  }
  bool Ready() const { return !m_previous.empty(); }
  fs::path Path() const { return m_folder; }

 private:
  fs::path m_folder, m_previous;
};

}  // namespace

bool MakeVirginProfile(const std::string& dataFolder, std::string* profile, std::string* error) {
  ProgramFolder folder{fs::path(dataFolder)};
  if (!folder.Ready()) {
    *error = "no room for the game to run in " + fs::temp_directory_path().string();
    return false;
  }
  // Nothing is shown: the world needs a drawing context, not a screen. The caller's
  // environment is its own again afterwards.
  ScopedEnvironment env;
  env.Set("SDL_VIDEODRIVER", "offscreen").Set("APPDATA", (folder.Path() / "user").string());
  RegisterMiniGames();
  g_saved = Saved();
  ProgramEntry entry = {g_abyEngineParams, g_abyEngineParamsSize, g_abyGameParams, g_abyGameParamsSize,
                        CreateVirginProfileWorld, RegisterSilentModules};
  g_failures.clear();
  const PFN_LOGOBSERVER previous = SetLogObserver(KeepFailure);
  RunWinMain(entry, GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(u""), SW_SHOW);
  SetLogObserver(previous);
  if (!g_saved.loaded || g_saved.body.empty()) {
    *error = "the game did not load over the new data folder" + g_failures;
    return false;
  }
  *profile = RawWriter("Tarn", 259).Bytes(g_saved.body).Data();
  return true;
}
