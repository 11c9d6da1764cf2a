// The audio module interface: the world loads it after the renderer and runs without it when
// no device answers. The engine owns every sound it creates.
#pragma once

#include <windows.h>

#include "RootObject.h"
#include "render/RefList.h"

struct SharedInfos;
class CSound;

class CAudioEngine : public CRootObject {
 public:
  explicit CAudioEngine(SharedInfos* pSharedInfos);
  ~CAudioEngine() override;

  // The base has nothing to open: 0.
  virtual HRESULT Load(HWND hWnd);
  // Releases and deletes every sound still listed: 0.
  virtual HRESULT Unload();
  // A new sound of the back end, listed with one reference (shareable when kind bit 0 is
  // set); null when it cannot be made.
  virtual CSound* CreateSound(DWORD dwKind, DWORD dwOptions) = 0;
  // Drops one reference; the last one releases and deletes the sound and answers its Release.
  // 0 while references remain; 0x80000001 for null.
  virtual HRESULT ReleaseSound(CSound* pSound);

  SharedInfos* m_pSharedInfos;
  CRefList m_plistSounds;

 protected:
  // Lists a sound made by CreateSound, or releases it when it cannot be listed.
  CSound* AddNewSound(CSound* pSound);
};
