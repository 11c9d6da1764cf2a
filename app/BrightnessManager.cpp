/*
 * Scales the screen's gamma ramp to a brightness and puts the ramp found earlier back.
 * RestoreGammaRamp changes nothing until SaveGammaRamp has succeeded, and the save must come
 * before SetBrightness, or the altered ramp is the one kept.
 */
#include "BrightnessManager.h"

#include <cstring>

#include "ManagedWorld.h"
#include "Modules.h"
#include "ResultCodes.h"

CBrightnessManager::CBrightnessManager(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_wBrightness(127), m_bRampSaved(0), m_savedRamp() {}

CBrightnessManager::~CBrightnessManager() { RestoreGammaRamp(); }

HRESULT CBrightnessManager::Load() { return K_OK; }
HRESULT CBrightnessManager::Release() { return K_OK; }

bool CBrightnessManager::OnWin32() const {
  const CManagedWorld* world = m_pSharedInfos ? static_cast<const CManagedWorld*>(m_pSharedInfos->m_pWorld) : nullptr;
  return world && world->m_iPlatform == PLATFORM_WIN32;
}

HRESULT CBrightnessManager::SaveGammaRamp() {
  if (!OnWin32()) return K_FAIL;
  HDC dc = GetDC(nullptr);
  if (GetDeviceGammaRamp(dc, m_savedRamp)) m_bRampSaved = 1;
  ReleaseDC(nullptr, dc);
  return m_bRampSaved ? K_OK : K_FAIL;
}

HRESULT CBrightnessManager::RestoreGammaRamp() {
  if (m_bRampSaved && OnWin32()) {
    HDC dc = GetDC(nullptr);
    SetDeviceGammaRamp(dc, m_savedRamp);
    ReleaseDC(nullptr, dc);
  }
  return K_OK;
}

HRESULT CBrightnessManager::SetBrightness(int b) {
  const WORD value = (WORD)b;
  // Stored before the platform check, so the value is kept even where no ramp can be set.
  // Negatives other than -1 wrap high, -2 to 65534, and become 255.
  if ((SHORT)value != -1) m_wBrightness = value >= 256 ? 255 : value;
  if (!OnWin32()) return K_FAIL;
  WORD ramp[3 * 256];
  for (DWORD i = 0; i < 256; ++i) {
    // The default 127 gives i * 255; 255 gives i * 383, which passes 65535 from entry 172 on.
    DWORD level = i * ((DWORD)m_wBrightness + 128);
    if (level > 65535) level = 65535;
    ramp[i] = ramp[256 + i] = ramp[512 + i] = (WORD)level;
  }
  HDC dc = GetDC(nullptr);
  const BOOL applied = SetDeviceGammaRamp(dc, ramp);
  ReleaseDC(nullptr, dc);
  return applied;
}
