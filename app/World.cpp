/*
 * Brings up the engine, feeds window messages into the shared record and runs the frames.
 * SetParameters comes before Load, which uses the log path and settings it stores; Load then
 * creates the chosen modules, the maths object and the timer, and loads the devices. OnMessage
 * records held states and one-frame edges for keys and mouse, and RunFrame clears the edges once
 * Frame and Render have run. A failed Load leaves what it has made in place, so Unload has to
 * follow it too, before the destructor frees the shared record.
 */
#include "World.h"

#include <cstdlib>
#include <cstring>

#include "FrameTimer.h"
#include "KeyCodes.h"
#include "Log.h"
#include "Params.h"
#include "Random.h"
#include "ResultCodes.h"
#include "WideText.h"
#include "audio/AudioEngine.h"
#include "math/3DMath.h"
#include "net/NetworkEngine.h"
#include "render/3DEngine.h"
#include "render/3DView.h"

namespace {

// Creates the chosen module of an optional kind: true when none is chosen or it was made.
template <class T>
bool CreateModule(SharedInfos* si, const SelectedModule& selected, T** ppModule, const WCHAR* kind) {
  if (!selected.pDescriptor) return true;
  *ppModule = selected.pfCreate ? static_cast<T*>(selected.pfCreate(si)) : nullptr;
  if (*ppModule) return true;
  PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! Can't install %s !!!\n", kind);
  return false;
}

// Unloads a module and destroys it through its registry callback.
template <class T>
void ReleaseModule(T** ppModule, const SelectedModule& selected) {
  // Null stands for a module that was not chosen, was dropped by LoadDevices or is already
  // released, so Unload needs no checks of its own before calling this.
  if (!*ppModule) return;
  (*ppModule)->Unload();
  if (selected.pfDestroy) selected.pfDestroy(*ppModule);
  *ppModule = nullptr;
}

}  // namespace

CWorld::CWorld()
    : m_pSharedInfos(static_cast<SharedInfos*>(calloc(1, sizeof(SharedInfos)))),
      m_p3DEngine(nullptr),
      m_pAudioEngine(nullptr),
      m_pInputEngine(nullptr),
      m_pNetworkEngine(nullptr),
      m_p3DMath(nullptr),
      m_pTimerFactor(nullptr) {
  // calloc has zeroed the record; these are the fields that must not start at zero. The scales
  // begin at 1 because StoreDisplayMode multiplies the window size by them and would otherwise
  // store a real size of 0 x 0.
  if (m_pSharedInfos) {
    m_pSharedInfos->m_iNameCut = -1;
    m_pSharedInfos->m_fScaleX = 1.0f;
    m_pSharedInfos->m_fScaleY = 1.0f;
    m_pSharedInfos->m_fScaleZ = 1.0f;
    m_pSharedInfos->m_pWorld = this;
  }
}

CWorld::~CWorld() { free(m_pSharedInfos); }

void CWorld::Set3DEngine(C3DEngine* pEngine) {
  m_p3DEngine = pEngine;
  if (m_pSharedInfos) m_pSharedInfos->m_p3DEngine = pEngine;
}

HRESULT CWorld::SetParameters(CParams* pEngineParams, CParams* pGameParams, PFN_GETRESSTATIC pfStatic,
                              const WCHAR* packerPath, DWORD baseOffset, PFN_GETRESPACKER pfPacker,
                              const WCHAR* logPath) {
  SharedInfos* si = m_pSharedInfos;
  si->m_pEngineParams = pEngineParams;
  si->m_pGameParams = pGameParams;
  si->pfGetResStatic = pfStatic;
  si->pfGetResPacker = pfPacker;
  if (logPath) StrCopyW(si->m_szLogPath, MAX_PATH, logPath);
  if (packerPath && pfPacker) {
    PackerRecord& packer = si->m_mainPacker;
    packer.pFile = PackerOpen(packerPath);
    StrCopyW(packer.szPath, MAX_PATH, packerPath);
    packer.dwBaseOffset = baseOffset;
    if (!packer.pFile) {
      PrintLog(si->m_szLogPath, false, u"# CWorld::SetParameters failed! (\"%s\")\n", packerPath);
      FormatW(si->m_szError, MAX_PATH, u"Missing file: %s", packerPath);
      si->m_iLastError = K_MISSING_PACKER;
      return K_MISSING_PACKER;
    }
  }
  return K_OK;
}

void CWorld::StoreDisplayMode(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                              bool vsync, int orientation) {
  SharedInfos* si = m_pSharedInfos;
  si->m_wVirtualWidth = si->m_wRealWidth = width;
  si->m_wVirtualHeight = si->m_wRealHeight = height;
  // The real size is the virtual size times the scale, cut to whole pixels: 1366 at 0.75 gives
  // 1024.5 and is stored as 1024. These two lines replace the unscaled sizes set just above.
  si->m_wRealWidth = (WORD)(width * si->m_fScaleX);
  si->m_wRealHeight = (WORD)(height * si->m_fScaleY);
  si->m_bFullscreen = fullscreen;
  si->m_bResizable = resizable;
  si->m_bVSync = vsync;
  si->m_byDepth = depth;
  si->m_iOrientation = orientation;
  si->m_bToggling = 0;
  si->m_iRenderReady = 1;
  si->m_hWnd = hWnd;
  PrintLog(si->m_szLogPath, false,
           u"# Resolutions: virtual (%dx%d:%d [%.02f]) / real (%dx%d [%.02f]) / factor (%.02f x %.02f) / "
           u"resizable=%d / vsync=%d\n",
           (int)si->m_wVirtualWidth, (int)si->m_wVirtualHeight, (int)si->m_byDepth,
           si->m_wVirtualWidth ? (double)si->m_wVirtualHeight / si->m_wVirtualWidth : 0.0,
           (int)si->m_wRealWidth, (int)si->m_wRealHeight,
           si->m_wRealWidth ? (double)si->m_wRealHeight / si->m_wRealWidth : 0.0, (double)si->m_fScaleX,
           (double)si->m_fScaleY, (int)si->m_bResizable, (int)si->m_bVSync);
}

// The renderer, which must be registered and made, then the optional audio, input and
// network modules that were chosen.
HRESULT CWorld::CreateModules() {
  SharedInfos* si = m_pSharedInfos;
  if (!si->m_selectedRenderer.pDescriptor) {
    StrCopyW(si->m_szError, MAX_PATH, u"The main module is not correctly registered");
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! %s\n", si->m_szError);
    si->m_iLastError = K_MAIN_MODULE_NOT_REGISTERED;
    return K_MAIN_MODULE_NOT_REGISTERED;
  }
  Set3DEngine(si->m_selectedRenderer.pfCreate ? static_cast<C3DEngine*>(si->m_selectedRenderer.pfCreate(si))
                                               : nullptr);
  if (!m_p3DEngine) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! Can't install MODULE_3D !!!\n");
    si->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // The calls run in order and stop at the first failure; modules made by then stay in their
  // members until Unload releases them.
  if (!CreateModule(si, si->m_selectedAudio, &m_pAudioEngine, u"MODULE_AUDIO") ||
      !CreateModule(si, si->m_selectedInput, &m_pInputEngine, u"MODULE_INPUT") ||
      !CreateModule(si, si->m_selectedNetwork, &m_pNetworkEngine, u"MODULE_NETWORK"))
    return K_FAIL;
  return K_OK;
}

HRESULT CWorld::StartMathsAndTimer() {
  SharedInfos* si = m_pSharedInfos;
  m_p3DMath = new C3DMath();
  si->m_p3DMath = m_p3DMath;
  // The timer is stored before Start is tried, so Unload finds and deletes it even when the start
  // fails.
  m_pTimerFactor = new CFrameTimer(si);
  si->m_pTimerFactor = m_pTimerFactor;
  if (m_pTimerFactor->Start() >= 0) return K_OK;
  PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! m_pTimerFactor failed !!!\n");
  return K_FAIL;
}

// Identity projections and camera; the view matrix is the camera's inverse.
void CWorld::ResetViewMatrices() {
  SharedInfos* si = m_pSharedInfos;
  m_p3DMath->MatrixIdentity(&si->m_matProjection);
  m_p3DMath->MatrixIdentity(&si->m_matOrtho);
  m_p3DMath->MatrixIdentity(&si->m_matCamera);
  // The inverse is taken in place, so the view starts as a copy and the camera matrix itself is
  // kept.
  si->m_matView = si->m_matCamera;
  m_p3DMath->MatrixInvert(&si->m_matView);
}

// The renderer's device for the window, which must load; audio and network without a device
// are dropped with a warning, and the world runs without them.
HRESULT CWorld::LoadDevices(HWND hWnd) {
  SharedInfos* si = m_pSharedInfos;
  if (m_p3DEngine->Load(hWnd) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! m_p3DEngine failed !!!\n");
    return K_FAIL;
  }
  if (m_pAudioEngine && m_pAudioEngine->Load(hWnd) < 0) {
    // DropModule only records the warning; ReleaseModule destroys the module and nulls the
    // pointer, so later code sees no audio engine at all. m_szError is set but m_iLastError is
    // not, and the load goes on.
    DropModule(u"No audio device was found");
    ReleaseModule(&m_pAudioEngine, si->m_selectedAudio);
  }
  if (m_pNetworkEngine && m_pNetworkEngine->Load(hWnd) < 0) {
    DropModule(u"No network device was found");
    ReleaseModule(&m_pNetworkEngine, si->m_selectedNetwork);
  }
  return K_OK;
}

// Fog, point sprites and both lights on the renderer.
HRESULT CWorld::InitRenderState() {
  SharedInfos* si = m_pSharedInfos;
  if (m_p3DEngine->FogingInit() < 0) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! m_p3DEngine->FogingInit failed !!!\n");
    return K_FAIL;
  }
  if (m_p3DEngine->PointSpriteInit() < 0) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! m_p3DEngine->PointSpriteInit failed !!!\n");
    return K_FAIL;
  }
  if (m_p3DEngine->LightingInit(0xFFFFFFFF) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! m_p3DEngine->LightingInit failed !!!\n");
    return K_FAIL;
  }
  return K_OK;
}

// The gamma ramp when asked for, the 2D view, and the view's matrix, orientation and
// viewport at the scaled display size.
void CWorld::SetUpView() {
  SharedInfos* si = m_pSharedInfos;
  C3DView* view = m_p3DEngine->m_pView;
  if (view && si->m_pEngineParams &&
      si->m_pEngineParams->GetBool(u"GAMMA_CORRECTION", u"GAMMA_CORRECTION_ENABLE", false))
    view->ApplyGammaRamp();
  m_p3DMath->MatrixIdentity(&si->m_matView2D);
  if (view) {
    view->ResetViewMatrix();
    view->SetOrientation(si->m_iOrientation);
    view->SetViewport(0, 0, (DWORD)(si->m_wVirtualWidth * si->m_fScaleX),
                      (DWORD)(si->m_wVirtualHeight * si->m_fScaleY));
  }
}

// The order matters: ResetViewMatrices uses the maths object from StartMathsAndTimer, and
// InitRenderState and SetUpView use the renderer after LoadDevices has loaded it for the window.
// The last three parameters are not used at this level. CreateModules passes on its own error
// code, while the other failing steps give K_FAIL.
HRESULT CWorld::Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                     bool vsync, int orientation, const WCHAR*, WORD, WORD) {
  StoreDisplayMode(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation);
  if (HRESULT made = CreateModules(); made < 0) return made;
  if (StartMathsAndTimer() < 0) return K_FAIL;
  ResetViewMatrices();
  LoadRenderSettings();
  if (LoadDevices(hWnd) < 0 || InitRenderState() < 0) return K_FAIL;
  SetUpView();
  RandomSeed(m_pSharedInfos, 0);
  return K_OK;
}

void CWorld::DropModule(const WCHAR* text) {
  SharedInfos* si = m_pSharedInfos;
  StrCopyW(si->m_szError, MAX_PATH, text);
  PrintLog(si->m_szLogPath, false, u"# CWorld::Load warning! %s\n", si->m_szError);
}

HRESULT CWorld::Unload() {
  SharedInfos* si = m_pSharedInfos;
  ReleaseModule(&m_p3DEngine, si->m_selectedRenderer);
  si->m_p3DEngine = nullptr;
  ReleaseModule(&m_pAudioEngine, si->m_selectedAudio);
  // No input module exists in this build: it has no interface to unload through.
  if (m_pInputEngine && si->m_selectedInput.pfDestroy) si->m_selectedInput.pfDestroy(m_pInputEngine);
  m_pInputEngine = nullptr;
  ReleaseModule(&m_pNetworkEngine, si->m_selectedNetwork);
  if (si->pfGetResPacker && si->m_mainPacker.pFile) {
    PackerClose(si->m_mainPacker.pFile);
    si->m_mainPacker.pFile = nullptr;
  }
  delete m_pTimerFactor;
  m_pTimerFactor = si->m_pTimerFactor = nullptr;
  delete m_p3DMath;
  m_p3DMath = si->m_p3DMath = nullptr;
  // The registry goes last because the releases above still call the pfDestroy callbacks of the
  // selected modules.
  FreeModuleRegistry(si);
  return K_OK;
}

HRESULT CWorld::OnMessage(WindowMessage* pMessage) {
  SharedInfos* si = m_pSharedInfos;
  const LPARAM lParam = pMessage->lParam;
  switch (pMessage->uMessage) {
    case WM_KEYDOWN:
      // Keys are recorded from window messages only when no input module exists; characters and
      // the mouse are recorded either way.
      if (!m_pInputEngine) {
        const BYTE k = EngineKeyOf(pMessage->wParam);
        si->m_keyDown[k] = 1;
        // Windows repeats WM_KEYDOWN while a key is held, so the pressed edge is set and the count
        // raised again by each repeat, not only by the first press.
        si->m_keyPressed[k] = 1;
        ++si->m_byKeyDownCount;
      }
      break;
    case WM_KEYUP:
      if (!m_pInputEngine) {
        const BYTE k = EngineKeyOf(pMessage->wParam);
        // A release without a recorded press, such as a key pressed before the window had the
        // focus, gives no edge but still counts below.
        if (si->m_keyDown[k]) si->m_keyReleased[k] = 1;
        si->m_keyDown[k] = 0;
        ++si->m_byKeyUpCount;
      }
      break;
    case WM_CHAR:
      si->m_wLastChar = (WORD)(pMessage->wParam & 0xFFFF);
      break;
    case WM_MOUSEMOVE:
      si->m_fMouseX = LOWORD(lParam);
      si->m_fMouseY = HIWORD(lParam);
      break;
    case WM_LBUTTONDOWN:
      // With the capture the window still gets the button's release when the pointer has left it;
      // otherwise m_mouseDown could stay set.
      SetCapture(pMessage->hWnd);
      si->m_fMouseX = si->m_fMousePressX = LOWORD(lParam);
      si->m_fMouseY = si->m_fMousePressY = HIWORD(lParam);
      si->m_mouseDown[0] = 1;
      si->m_mousePressed[0] = 1;
      break;
    case WM_LBUTTONUP:
      ButtonUp(0);
      break;
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Button indices are 0 for left, 1 for middle and 2 for right. The press position is stored
      // for the left button alone.
      const int button = pMessage->uMessage == WM_MBUTTONDOWN ? 1 : 2;
      SetCapture(pMessage->hWnd);
      si->m_mouseDown[button] = 1;
      si->m_mousePressed[button] = 1;
      break;
    }
    case WM_MBUTTONUP:
      ButtonUp(1);
      break;
    case WM_RBUTTONUP:
      ButtonUp(2);
      break;
    default:
      break;
  }
  return K_FAIL;
}

// With left and right held, releasing left finds m_mouseDown[2] set and keeps the capture, so the
// right release still arrives and then lets it go. The released button is left out of the search
// because its own flag is cleared only at the end.
void CWorld::ButtonUp(int button) {
  SharedInfos* si = m_pSharedInfos;
  // The capture stays while another button is still held.
  bool otherHeld = false;
  for (int i = 0; i < 3; ++i)
    if (i != button && si->m_mouseDown[i]) otherHeld = true;
  if (!otherHeld) ReleaseCapture();
  if (si->m_mouseDown[button]) si->m_mouseClicked[button] = 1;
  si->m_mouseDown[button] = 0;
}

HRESULT CWorld::Resize(WORD width, WORD height) {
  SharedInfos* si = m_pSharedInfos;
  // A minimised window reports 0 x 0: keep the last size so no scale becomes 0.
  if (!width || !height) return K_OK;
  si->m_wRealWidth = width;
  si->m_wRealHeight = height;
  // The virtual size stays fixed and the scale takes up the change: 1200 wide over a virtual 800
  // gives 1.5. A virtual size of 0 keeps the old scale and avoids dividing by zero.
  if (si->m_wVirtualWidth) si->m_fScaleX = (float)width / si->m_wVirtualWidth;
  if (si->m_wVirtualHeight) si->m_fScaleY = (float)height / si->m_wVirtualHeight;
  si->m_fScaleZ = 1.0f;
  // A new size turns drawing on when it was off, since RunFrame draws for values above 0; a value
  // already set is kept.
  if (si->m_iRenderReady == 0) si->m_iRenderReady = 2;
  return K_OK;
}

HRESULT CWorld::Frame() {
  if (m_p3DEngine && m_p3DEngine->m_pView) m_p3DEngine->m_pView->UpdateViewMatrix();
  return K_OK;
}

void CWorld::Render() {}

HRESULT CWorld::RunFrame() {
  SharedInfos* si = m_pSharedInfos;
  // The timer ticks even while minimised, so the first frame back does not jump.
  if (m_pTimerFactor) m_pTimerFactor->Tick();
  // Returning here skips the clearing below, so edges recorded while minimised are still there for
  // the first frame back.
  if (si->m_bMinimized) return K_OK;
  if (Frame() < 0) return K_FAIL;
  if (si->m_iRenderReady > 0 && m_p3DEngine) {
    // EndFrame is called only after a BeginFrame that succeeded. When BeginFrame fails the drawing
    // is skipped, yet the frame still returns K_OK and the edges are cleared.
    if (m_p3DEngine->BeginFrame() >= 0) {
      Render();
      m_p3DEngine->EndFrame();
    }
  }
  // Cleared after Frame and Render so that both can see the edges recorded since the last frame.
  // The held states and the mouse position are left alone, since they stay valid until a message
  // changes them.
  memset(si->m_keyReleased, 0, sizeof(si->m_keyReleased));
  si->m_byKeyUpCount = 0;
  memset(si->m_keyPressed, 0, sizeof(si->m_keyPressed));
  si->m_byKeyDownCount = 0;
  si->m_wLastChar = 0;
  memset(si->m_mouseClicked, 0, sizeof(si->m_mouseClicked));
  memset(si->m_mousePressed, 0, sizeof(si->m_mousePressed));
  return K_OK;
}
