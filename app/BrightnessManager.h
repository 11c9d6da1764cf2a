// The display gamma ramp behind the brightness setting: the ramp found at start is saved and
// put back when the world unloads or the window loses the focus.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

class CBrightnessManager : public CRootObject {
 public:
  explicit CBrightnessManager(SharedInfos* pSharedInfos);
  // Puts the saved ramp back, in case the world is destroyed without its Unload.
  ~CBrightnessManager() override;

  virtual HRESULT Load();
  virtual HRESULT Release();

  // 0 when the screen's ramp was saved; 0x80000001 on other platforms or when it cannot be read.
  HRESULT SaveGammaRamp();
  HRESULT RestoreGammaRamp();
  // b as a signed 16-bit value: -1 re-applies the stored brightness; 256 and more store 255.
  // The result is the BOOL of SetDeviceGammaRamp, or 0x80000001 on other platforms.
  HRESULT SetBrightness(int b);

  SharedInfos* m_pSharedInfos;
  WORD m_wBrightness;
  BYTE m_bRampSaved;
  WORD m_savedRamp[3 * 256];

 private:
  bool OnWin32() const;
};
