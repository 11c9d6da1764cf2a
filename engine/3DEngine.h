// The renderer interface of the MODULE_3D module: the world drives frames and display modes
// through it. The object lists and factories join it with the engine core.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class C3DView;

class C3DEngine : public CRootObject {
 public:
  explicit C3DEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Load(HWND hWnd) = 0;
  virtual HRESULT Unload() = 0;
  virtual HRESULT SetDisplayMode(HWND hWnd, WORD width, WORD height, bool fullscreen, BYTE bits,
                                 bool restoreObjects) = 0;
  virtual HRESULT RestoreDisplayMode(bool invalidateObjects) = 0;
  virtual HRESULT SetLight(DWORD index) = 0;
  virtual HRESULT LightingInit(DWORD count) = 0;
  virtual HRESULT PointSpriteInit() = 0;
  virtual HRESULT FogingInit() = 0;
  virtual HRESULT BeginFrame() = 0;
  virtual HRESULT EndFrame() = 0;
  virtual void Clear() = 0;

  SharedInfos* m_pSharedInfos;
  C3DView* m_pView = nullptr;  // made by the back end's Load, owned by it
};
