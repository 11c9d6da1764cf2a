// The audio module interface: the world loads it after the renderer and runs without it when
// no device answers.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CSound;

class CAudioEngine : public CRootObject {
 public:
  explicit CAudioEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Load(HWND hWnd) = 0;
  virtual HRESULT Unload() = 0;
  virtual CSound* CreateSound(DWORD kind, DWORD options) = 0;
  virtual HRESULT ReleaseSound(CSound* pSound) = 0;

  SharedInfos* m_pSharedInfos;
};
