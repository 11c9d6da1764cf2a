// The engine's world: owns the shared record and the platform modules, and runs frames.
#pragma once

#include <windows.h>

#include "RootObject.h"
#include "SharedInfos.h"
#include "WindowMessage.h"

class C3DEngine;
class CAudioEngine;
class CNetworkEngine;
class C3DMath;
class CFrameTimer;
class CParams;

class CWorld : public CRootObject {
 public:
  CWorld();
  ~CWorld() override;

  virtual HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                       bool vsync, int orientation, const WCHAR* dataPath, WORD designWidth,
                       WORD designHeight);
  virtual HRESULT Unload();
  // Records the message into the shared record; always answers 0x80000001.
  virtual HRESULT OnMessage(WindowMessage* pMessage);
  virtual HRESULT Resize(WORD width, WORD height);
  virtual HRESULT Frame();
  virtual void Render();

  HRESULT SetParameters(CParams* pEngineParams, CParams* pGameParams, PFN_GETRESSTATIC pfStatic,
                        const WCHAR* packerPath, DWORD baseOffset, PFN_GETRESPACKER pfPacker,
                        const WCHAR* logPath);
  // Reads the fog, camera, lights, switches, colours, gamma and point-sprite settings.
  void LoadRenderSettings();
  // One frame: tick, update, draw when the display is ready, then clear the input edges.
  HRESULT RunFrame();
  // The world's renderer, published in the shared record too, where the engine's objects find it.
  void Set3DEngine(C3DEngine* pEngine);

  SharedInfos* m_pSharedInfos;
  C3DEngine* m_p3DEngine;
  CAudioEngine* m_pAudioEngine;
  void* m_pInputEngine;
  CNetworkEngine* m_pNetworkEngine;
  C3DMath* m_p3DMath;
  CFrameTimer* m_pTimerFactor;

 protected:
  // Records a button release: the clicked edge when it was held, capture released last.
  void ButtonUp(int button);
  // The warning for a module whose device did not answer.
  void DropModule(const WCHAR* text);

 private:
  // The steps of Load, each logging its own failure.
  void StoreDisplayMode(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
                        int orientation);
  HRESULT CreateModules();
  HRESULT StartMathsAndTimer();
  void ResetViewMatrices();
  HRESULT LoadDevices(HWND hWnd);
  HRESULT InitRenderState();
  void SetUpView();
};
