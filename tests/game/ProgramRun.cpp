/*
 * Runs the whole program inside a test process and collects what it logs. A fixture's SetUp resets
 * the host, hooks the log and prepares the parameter texts and the data entries. RunSample then
 * builds the sample game into the working folder and hands RunProgram a world factory and a module
 * registrar. RunProgram fakes the clock and the Shift key before entering RunWinMain, and
 * PlayedWorld lets Shift go after loading. TearDown unhooks the log and resets the host.
 */
#include "ProgramRun.h"

#include <host_test.h>

#include <cstdint>
#include <new>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "Log.h"
#include "PlainLevel.h"
#include "SampleGame.h"
#include "SharedInfos.h"

int RunProgram(const std::string& engineText, const std::string& gameText, CManagedWorld* (*pfCreateWorld)(),
               HRESULT (*pfRegisterModules)(CWorld*)) {
  // Every reading of the clock is a thirtieth of a second later.
  static int64_t clock = 0;
  host::test::SetPerformanceCounter([] { return clock += 1000000000 / 30; });
  host::test::ForceKeyState(VK_SHIFT, true);
  // The entry points into the two strings without copying them, so both must outlive the
  // RunWinMain call.
  ProgramEntry entry = {reinterpret_cast<const BYTE*>(engineText.data()), (DWORD)engineText.size(),
                        reinterpret_cast<const BYTE*>(gameText.data()),   (DWORD)gameText.size(),
                        pfCreateWorld,                                    pfRegisterModules};
  return RunWinMain(entry, GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(u""), SW_SHOW);
}

HRESULT PlayedWorld::Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
                          int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) {
  const HRESULT hr = CHiddenObjectsWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation,
                                               dataPath, designWidth, designHeight);
  // Reached on a failed load too, so Shift does not stay held; the load's own result is returned.
  host::test::ForceKeyState(VK_SHIFT, false);
  return hr;
}

HRESULT PlayedWorld::Frame() {
  m_pSharedInfos->m_bFocused = 1;
  return CHiddenObjectsWorld::Frame();
}

CLevel* PlayedWorld::NewLevel(DWORD nType, WORD wIndex) {
  // Null stands for another level type as well as for a failed allocation.
  return nType == eTypeLevelScene ? new (std::nothrow) PlainLevel(m_pSharedInfos, wIndex) : nullptr;
}

std::vector<std::u16string> ProgramTest::s_logLines;

void ProgramTest::SetUp() {
  host::test::Reset();
  host::test::RecordMessageBoxes(true);
  s_logLines.clear();
  // The lambda captures nothing, which is why the lines are kept in a static member.
  SetLogObserver([](const WCHAR* line, bool) { s_logLines.push_back(line); });
  m_engineText.assign(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
  m_gameText.assign(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
  m_env.Set("APPDATA", (m_folder.Dir().Path() + "/user").c_str());
  // Needs both texts, so it comes after they are assigned.
  m_data = MinimalGameData(m_gameText, m_engineText);
  ASSERT_TRUE(m_data.error.empty()) << m_data.error;
}

void ProgramTest::TearDown() {
  SetLogObserver(nullptr);
  host::test::Reset();
}

bool ProgramTest::Logged(const std::u16string& part) {
  for (const std::u16string& line : s_logLines)
    if (line.find(part) != std::u16string::npos) return true;
  return false;
}

std::string ProgramTest::Log() {
  std::string log;
  // Each UTF-16 unit is cut to one char, so text outside ASCII comes out garbled.
  for (const std::u16string& line : s_logLines) log += std::string(line.begin(), line.end());
  return log;
}

int SampleProgramTest::RunSample(CManagedWorld* (*pfCreateWorld)()) {
  std::string error;
  if (!BuildSampleGame(SAMPLE_GAME_SOURCES, m_folder.Dir().Path() + "/Data_full_Win32", &error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  return RunProgram(m_engineText, m_gameText, pfCreateWorld, [](CWorld* pWorld) {
    HRESULT hr = RegisterRendererDX81(pWorld);
    if (hr >= 0) hr = RegisterAudioDX81(pWorld);
    // The first failing registration ends the chain and its result is returned.
    return hr < 0 ? hr : RegisterNetworkOS(pWorld);
  });
}
