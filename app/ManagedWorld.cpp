/*
 * Creates a world's font-side helpers, managers, external packer and params on request, and gives
 * them all back in Unload before the base class unloads. Window messages enter through OnMessage,
 * which handles display, focus and cursor itself and passes the rest on; mouse positions are first
 * turned from client pixels into design coordinates. The paths share state through m_pSharedInfos:
 * the scales set in Load, the full-screen flag, and the toggling flag that keeps a window
 * re-creation from being taken for a quit. Frame applies the speed factor before the base class
 * runs and lifts the input block after it.
 */
#include "ManagedWorld.h"

#include <cmath>
#include <cstring>
#include <new>

#include "BrightnessManager.h"
#include "CursorOverlay.h"
#include "Log.h"
#include "MainWindow.h"
#include "MusicManager.h"
#include "Params.h"
#include "ResultCodes.h"
#include "Screenshot.h"
#include "SoundsManager.h"
#include "Strings.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "render/3DEngine.h"

namespace {

// The size the screenshot is asked for; the window's client size decides its real one.
const int kScreenshotTextureSize = 1024;

// A held Alt+Enter repeats WM_SYSKEYDOWN: toggle once until the keys are released.
BYTE g_bAltEnterLatch = 0;

}  // namespace

// The constructor points pfHostEvent here, so the hook can be called without a null test.
HRESULT DefaultHostEvent(int, int) { return K_FAIL; }

// 0x400 has bits 12 to 15 clear, so ResourceMode() gives 0 until SetIdentity stores the real
// flags.
CManagedWorld::CManagedWorld()
    : m_bForceCharsetFont(0),
      m_uIdentityFlags(0x400),
      m_iPlatform(PLATFORM_NONE),
      m_fSpeedFactor(1.0f),
      m_bInputBlocked(0),
      m_iFontType(FONT_KIND_NONE),
      m_pFont(nullptr),
      m_wPopupTextBorder(0),
      m_menuFontSize{0.0f, 0.0f, 0xFFFFFFFFu},
      m_gameFontSize{0.0f, 0.0f, 0xFFFFFFFFu},
      m_pScreenshot(nullptr),
      m_pBrightnessManager(nullptr),
      m_pStringsManager(nullptr),
      m_pSoundsManager(nullptr),
      m_pMusicManager(nullptr),
      m_pMouseCursor(nullptr),
      m_externalPacker(),
      m_pExternalParams(nullptr),
      m_pPointerDevice(nullptr),
      m_pKeyboardDevice(nullptr),
      m_szProductName(),
      m_szAppNameA(),
      m_szAppName(),
      pfHostEvent(DefaultHostEvent),
      m_pHostWindow(nullptr) {}

// Frees none of the members; Unload has to be called first for that.
CManagedWorld::~CManagedWorld() {}

HRESULT CManagedWorld::Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                            bool vsync, int orientation, const WCHAR* dataPath, WORD designWidth,
                            WORD designHeight) {
  SharedInfos* si = m_pSharedInfos;
  // A design side of 0 or 0xFFFF means there is no design size: the scales keep their values and
  // the base class gets the size as passed.
  if (designWidth != 0xFFFF && designHeight != 0xFFFF && designWidth && designHeight) {
    si->m_fScaleX = (float)width / designWidth;
    si->m_fScaleY = (float)height / designHeight;
    si->m_fScaleZ = 1.0f;
    // Dividing by the scale turns the real size into the design size: 1920x1080 with a 1280x720
    // design gives a scale of 1.5 on both axes, so the base class loads at 1280x720.
    width = (WORD)std::floor(width / si->m_fScaleX);
    height = (WORD)std::floor(height / si->m_fScaleY);
  }
  if (CWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation, dataPath, designWidth,
                   designHeight) < 0)
    return K_FAIL;
  return K_OK;
}

// Each pointer is tested and then nulled, so a partly loaded world passes through and nothing is
// freed twice. If the base class fails, the members here are already gone.
HRESULT CManagedWorld::Unload() {
  if (m_pFont) {
    m_pFont->Release();
    delete m_pFont;
    m_pFont = nullptr;
  }
  if (m_pScreenshot) {
    m_pScreenshot->Unload();
    delete m_pScreenshot;
    m_pScreenshot = nullptr;
  }
  if (m_pBrightnessManager) {
    // The saved ramp has to go back while the manager that saved it still exists.
    m_pBrightnessManager->RestoreGammaRamp();
    delete m_pBrightnessManager;
    m_pBrightnessManager = nullptr;
  }
  if (m_pStringsManager) {
    m_pStringsManager->Release();
    delete m_pStringsManager;
    m_pStringsManager = nullptr;
  }
  if (m_pSoundsManager) {
    m_pSoundsManager->Release();
    delete m_pSoundsManager;
    m_pSoundsManager = nullptr;
  }
  if (m_pMusicManager) {
    m_pMusicManager->Release();
    delete m_pMusicManager;
    m_pMusicManager = nullptr;
  }
  if (m_pMouseCursor) {
    m_pMouseCursor->Unload();
    delete m_pMouseCursor;
    m_pMouseCursor = nullptr;
  }
  // The input devices belong to the input engine, which this build never has.
  m_pPointerDevice = nullptr;
  m_pKeyboardDevice = nullptr;
  // A null pFile is how the loaders recognise that no external packer is open, so it is cleared
  // along with the close.
  if (m_externalPacker.pFile) {
    PackerClose(m_externalPacker.pFile);
    m_externalPacker.pFile = nullptr;
  }
  delete m_pExternalParams;
  m_pExternalParams = nullptr;
  if (CWorld::Unload() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::Frame() {
  // The product is written back in place, so this relies on a fresh m_dFrameFactor before each
  // frame: with a speed of 0.5, a leftover 1.0 would become 0.5, then 0.25.
  m_pSharedInfos->m_dFrameFactor *= m_fSpeedFactor;
  CWorld::Frame();
  // A block lasts only until the end of the next Frame; code that wants a longer one must set it
  // again.
  m_bInputBlocked = 0;
  if (m_pMouseCursor) m_pMouseCursor->Update();
  return K_OK;
}

void CManagedWorld::Render() {
  if (m_pMouseCursor) m_pMouseCursor->Render();
}

// These four accept and ignore their call, so a derived class overrides only those it needs.
HRESULT CManagedWorld::SetOrientation(int) { return K_OK; }
HRESULT CManagedWorld::OnAccelerometer(float, float) { return K_OK; }
HRESULT CManagedWorld::Reserved12(int, int) { return K_OK; }
HRESULT CManagedWorld::Reserved13(int) { return K_OK; }

// Has to precede the resource loaders, because the flags decide their mode: 0x2400 gives (0x2400
// >> 12) & 0xF = 2. The names are kept for OnAltEnter, which passes the product name as the window
// class name.
HRESULT CManagedWorld::SetIdentity(DWORD flags, const WCHAR* productName, const WCHAR* appName,
                                   const WCHAR* dataPath, int nameCut) {
  SharedInfos* si = m_pSharedInfos;
  m_uIdentityFlags = flags;
  StrCopyW(m_szProductName, 32, productName);
  StrCopyW(m_szAppName, 32, appName);
  WideToNarrow(m_szAppName, m_szAppNameA);  // at most 31 units: fits
  StrCopyW(si->m_szDataPath, MAX_PATH, dataPath);
  si->m_iNameCut = nameCut;
  return K_OK;
}

HRESULT CManagedWorld::LoadScreenshot() {
  if (m_pScreenshot) {
    m_pScreenshot->Unload();
    delete m_pScreenshot;
  }
  // The nothrow form yields null when memory runs out, so the assignment also replaces the address
  // of the object just deleted.
  m_pScreenshot = new (std::nothrow) CScreenshot(m_pSharedInfos);
  if (!m_pScreenshot) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // A failed load leaves the object in the member; Unload or the next call frees it.
  if (m_pScreenshot->Load(kScreenshotTextureSize) < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::LoadBrightnessManager() {
  delete m_pBrightnessManager;
  m_pBrightnessManager = new (std::nothrow) CBrightnessManager(m_pSharedInfos);
  if (!m_pBrightnessManager) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // Must run before any brightness change, since this ramp is what Unload and WM_KILLFOCUS put
  // back.
  if (m_pBrightnessManager->SaveGammaRamp() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::LoadStringsManager() {
  // An existing manager is kept rather than replaced: a repeated call returns K_OK without loading
  // again, whatever the first call returned.
  if (m_pStringsManager) return K_OK;
  m_pStringsManager = new (std::nothrow) CStringsManager(m_pSharedInfos);
  if (!m_pStringsManager) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  if (m_pStringsManager->Load() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::LoadSoundsManager() {
  // A missing audio engine is not an error: the call succeeds and the pointer stays null, so users
  // of the manager must test it.
  if (!m_pAudioEngine || m_pSoundsManager) return K_OK;
  m_pSoundsManager = new (std::nothrow) CSoundsManager(m_pSharedInfos);
  if (!m_pSoundsManager) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  if (m_pSoundsManager->Load() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::LoadMusicManager() {
  if (!m_pAudioEngine) return K_OK;
  if (m_pMusicManager) {
    // A second load replaces the music.
    m_pMusicManager->Release();
    delete m_pMusicManager;
  }
  m_pMusicManager = new (std::nothrow) CMusicManager(m_pSharedInfos);
  if (!m_pMusicManager) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  if (m_pMusicManager->Load() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CManagedWorld::LoadMouseCursor(DWORD flags) {
  // A second call replaces the overlay, which is how its flags can be changed.
  if (m_pMouseCursor) {
    m_pMouseCursor->Unload();
    delete m_pMouseCursor;
  }
  m_pMouseCursor = new (std::nothrow) CCursorOverlay(m_pSharedInfos);
  if (!m_pMouseCursor) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  if (m_pMouseCursor->Load(flags) < 0) return K_FAIL;
  return K_OK;
}

// These fail instead of silently succeeding like the hooks above, so a caller learns that there is
// no device.
HRESULT CManagedWorld::LoadPointerDevice() { return K_FAIL; }
HRESULT CManagedWorld::LoadKeyboardDevice() { return K_FAIL; }
HRESULT CManagedWorld::Reserved24(int) { return K_FAIL; }

HRESULT CManagedWorld::LoadExternalPacker(const WCHAR* path) {
  // Close comes first, because resetting the record drops the file handle.
  PackerClose(m_externalPacker.pFile);
  m_externalPacker = PackerRecord();
  m_externalPacker.pFile = PackerOpen(path);
  // The path is stored even when the open failed, so test pFile, not szPath, to see whether a
  // packer is there.
  StrCopyW(m_externalPacker.szPath, MAX_PATH, path);
  m_externalPacker.dwBaseOffset = 0;
  return K_OK;
}

HRESULT CManagedWorld::LoadExternalParam_FromPacker(const WCHAR* name) {
  SharedInfos* si = m_pSharedInfos;
  // A wrong mode returns with the old params intact; past this point they are gone even if the new
  // ones cannot be found.
  if (ResourceMode() != RESOURCE_MODE_PACKER) return K_FAIL;
  delete m_pExternalParams;
  m_pExternalParams = nullptr;
  // With an open external packer that lacks the name, the main packer is not searched.
  PackerRecord* packer = m_externalPacker.pFile ? &m_externalPacker : &si->m_mainPacker;
  // The file test is for the main packer, which may be closed; the external one is chosen only
  // when open.
  if (packer->pFile && PackerLookup(name, packer) >= 0)
    m_pExternalParams = new CParamsFromPacker(name, PackerLookup, packer);
  if (!m_pExternalParams) {
    PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadExternalParam_FromPacker failed! \"%s\" is missing !!!\n",
             name);
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CManagedWorld::LoadExternalParam_FromStatic(const WCHAR* name) {
  SharedInfos* si = m_pSharedInfos;
  if (ResourceMode() != RESOURCE_MODE_MEMORY) return K_FAIL;
  delete m_pExternalParams;
  m_pExternalParams = nullptr;
  // The lookup fills a record that OpenResource uses too, so its address and size are read at
  // once, before another lookup can overwrite them.
  if (si->pfGetResStatic && si->pfGetResStatic(name, &si->m_staticResource) >= 0)
    m_pExternalParams = new CParamsFromAddress(si->m_staticResource.pAddress, si->m_staticResource.dwSize);
  if (!m_pExternalParams) {
    PrintLog(si->m_szLogPath, false,
             u"# CManagedWorld::LoadExternalParam_FromStatic failed! Can't retrieve external param \"%s\"\n", name);
    return K_FAIL;
  }
  return K_OK;
}

// Makes no ResourceMode() test, unlike the other two, so a params file can be read in any mode.
HRESULT CManagedWorld::LoadExternalParam_FromFile(const WCHAR* path) {
  delete m_pExternalParams;
  m_pExternalParams = new CParamsFromFile(path);
  return K_OK;
}

// A failed step returns with m_bToggling still set and possibly no window, so the caller has to
// end the program, as OnAltEnter does.
HRESULT CManagedWorld::ToggleFullscreen(const WCHAR* className, const WCHAR* appName, bool fullscreen) {
  SharedInfos* si = m_pSharedInfos;
  if ((bool)si->m_bFullscreen == fullscreen) return K_OK;
  // While this is set, OnMessage neither posts a quit for the old window's WM_DESTROY nor lets
  // OnActivate change the display mode.
  si->m_bToggling = 1;
  const bool changed = (bool)si->m_bFullscreen != fullscreen;
  // The engine gives up its display mode before the old window goes; the new mode has to wait for
  // the new window's handle.
  if (m_p3DEngine && m_p3DEngine->RestoreDisplayMode(changed) < 0) return K_FAIL;
  if (!m_pHostWindow || DestroyMainWindow(m_pHostWindow) < 0) return K_FAIL;
  if (CreateMainWindow(si->m_wVirtualWidth, si->m_wVirtualHeight, fullscreen, si->m_bResizable, className,
                       appName, m_pHostWindow, this) < 0)
    return K_FAIL;
  if (m_p3DEngine && m_p3DEngine->SetDisplayMode(m_pHostWindow->hWnd, si->m_wVirtualWidth,
                                                 si->m_wVirtualHeight, fullscreen, si->m_byDepth, changed) < 0)
    return K_FAIL;
  if (CenterMainWindow(m_pHostWindow) < 0 || ShowMainWindow(m_pHostWindow) < 0) return K_FAIL;
  si->m_bToggling = 0;
  // Makes OnMessage confine or free the cursor to suit the new window.
  PostMessageW(m_pHostWindow->hWnd, WM_SETCURSOR, 0, 0);
  return K_OK;
}

HRESULT CManagedWorld::OnActivate(WindowMessage* pMessage) {
  SharedInfos* si = m_pSharedInfos;
  HWND hWnd = pMessage->hWnd;
  // A click activation is an activation too.
  if (LOWORD(pMessage->wParam) != WA_INACTIVE) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = si->m_wVirtualWidth;
    mode.dmPelsHeight = si->m_wVirtualHeight;
    mode.dmBitsPerPel = si->m_byDepth;
    // CDS_FULLSCREEN makes the mode temporary: it is not stored as the user's setting, so
    // deactivation can return to that.
    ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    ShowWindow(hWnd, SW_RESTORE);
    // SW_RESTORE brings back the earlier placement, so the rectangle for the current mode is
    // applied after it.
    RECT rect = GetWindowRectForMode(si->m_wVirtualWidth, si->m_wVirtualHeight, si->m_bFullscreen,
                                     si->m_bResizable);
    SetWindowPos(hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
    PostMessageW(hWnd, WM_SETCURSOR, 0, 0);
    return K_OK;
  }
  if (m_p3DEngine && IsDirect3DFamily(si->m_selectedRenderer.pDescriptor) &&
      m_p3DEngine->RestoreDisplayMode(true) < 0)
    return K_FAIL;
  // A null mode returns the display to the settings stored in the registry.
  ChangeDisplaySettingsW(nullptr, 0);
  ShowWindow(hWnd, SW_MINIMIZE);
  PostMessageW(hWnd, WM_SETCURSOR, 0, 0);
  return K_OK;
}

HRESULT CManagedWorld::OnAltEnter(WindowMessage* pMessage) {
  // The low word of lParam is the repeat count; a single press has count 1, so its bit 0 is set.
  if (pMessage->wParam != VK_RETURN || !(pMessage->lParam & 1)) return K_OK;
  if (!g_bAltEnterLatch) {
    if (ToggleFullscreen(m_szProductName, m_szAppName, !m_pSharedInfos->m_bFullscreen) < 0) PostQuitMessage(0);
  }
  g_bAltEnterLatch = 1;
  return K_OK;
}

HRESULT CManagedWorld::OnPointerMessage(WindowMessage* pMessage) {
  SharedInfos* si = m_pSharedInfos;
  const UINT message = pMessage->uMessage;
  // The wheel is handled before the conversion because its lParam holds screen, not client,
  // coordinates. Only the direction counts: a delta of 120 or 240 gives the same 0.05 step.
  if (message == WM_MOUSEWHEEL) {
    CWorld::OnMessage(pMessage);
    OnZoomStep(GET_WHEEL_DELTA_WPARAM(pMessage->wParam) > 0 ? 0.05f : -0.05f);
    return K_OK;
  }
  const float x = LOWORD(pMessage->lParam);
  const float y = HIWORD(pMessage->lParam);
  // A zero scale means no scaling. With a scale of 1.5, client x 300 becomes 200.
  int vx = si->m_fScaleX != 0.0f ? (int)std::floor(x / si->m_fScaleX) : (int)x;
  int vy = si->m_fScaleY != 0.0f ? (int)std::floor(y / si->m_fScaleY) : (int)y;
  const int w = si->m_wVirtualWidth, h = si->m_wVirtualHeight;
  int ox = vx, oy = vy;
  // The results go to ox and oy because the portrait cases need both old values. With w 1280 and h
  // 720, the point (100, 50) becomes (50, 1180) in portrait and (670, 100) upside down.
  switch (si->m_iOrientation) {
    case ORIENTATION_LANDSCAPE_UPSIDE_DOWN: ox = w - vx; oy = h - vy; break;
    case ORIENTATION_PORTRAIT: ox = vy; oy = w - vx; break;
    case ORIENTATION_PORTRAIT_UPSIDE_DOWN: ox = h - vy; oy = vx; break;
    default: break;
  }
  vx = ox;
  vy = oy;
  // The base class reads the message itself, so it must carry the converted point: (200, 100)
  // packs to 0x006400C8. The masks keep a negative x from spilling into the y half.
  pMessage->lParam = (LPARAM)(((DWORD)(vy & 0xFFFF) << 16) | (DWORD)(vx & 0xFFFF));
  if (message == WM_MOUSEMOVE) {
    // Moves on or outside the border are dropped before the base class sees them; presses and
    // releases are passed on wherever they fall.
    if (!(0 < vx && vx < w && 0 < vy && vy < h)) return K_OK;
    CWorld::OnMessage(pMessage);
    OnPointerMove((float)vx, (float)vy, 0);
  } else if (message == WM_LBUTTONDOWN) {
    CWorld::OnMessage(pMessage);
    OnPointerDown((float)vx, (float)vy, 0);
  } else {
    CWorld::OnMessage(pMessage);
    OnPointerUp((float)vx, (float)vy, 0);
  }
  return K_OK;
}

HRESULT CManagedWorld::OnMessage(WindowMessage* pMessage) {
  SharedInfos* si = m_pSharedInfos;
  switch (pMessage->uMessage) {
    case WM_DESTROY:
      if (!si->m_bToggling) PostQuitMessage(0);
      return K_OK;
    case WM_SIZE:
      Resize(LOWORD(pMessage->lParam), HIWORD(pMessage->lParam));
      return K_OK;
    case WM_ACTIVATE:
      // Re-creating the window can bring activations of its own, which must not change the mode
      // midway.
      if (si->m_bFullscreen && !si->m_bToggling) return OnActivate(pMessage);
      return K_OK;
    case WM_SETFOCUS:
      if (m_pBrightnessManager) m_pBrightnessManager->SetBrightness(-1);
      return K_OK;
    case WM_KILLFOCUS:
      // The ramp is a setting of the whole display: other programs get it back.
      if (m_pBrightnessManager) m_pBrightnessManager->RestoreGammaRamp();
      return K_OK;
    case WM_CANCELMODE:
      if (si->m_bFullscreen) ShowWindow(pMessage->hWnd, SW_MINIMIZE);
      return K_OK;
    case WM_SETCURSOR:
      // The clip is global to the desktop, so windowed mode has to release it explicitly.
      if (si->m_bFullscreen) {
        RECT rect;
        GetWindowRect(pMessage->hWnd, &rect);
        ClipCursor(&rect);
      } else {
        ClipCursor(nullptr);
      }
      ShowCursor(TRUE);
      return K_OK;
    case WM_SYSKEYDOWN:
      return OnAltEnter(pMessage);
    case WM_SYSKEYUP:
      // No key is checked: any system key release re-arms the toggle.
      g_bAltEnterLatch = 0;
      return K_OK;
    case WM_KEYDOWN:
    case WM_RBUTTONDOWN:
      // Blocked input is dropped, not queued. WM_KEYUP has no case here, so key releases still
      // reach the base class.
      if (!m_bInputBlocked) CWorld::OnMessage(pMessage);
      return K_OK;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
      if (!m_bInputBlocked) return OnPointerMessage(pMessage);
      return K_OK;
    default:
      CWorld::OnMessage(pMessage);
      return K_OK;
  }
}
