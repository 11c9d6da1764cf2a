/*
 * Opens a renderer in a window of its own, reads back what it draws and takes it down again. The
 * world's shared record links the steps: it is filled before the engine is constructed on it, and
 * the engine is then loaded and given its view and viewport. Frames are read through the path that
 * matches the kind stored at opening, and closing also serves as the cleanup for a failed load.
 */
#include "RendererHarness.h"

#include <host_test.h>

#include "Modules.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_d3d8/3DEngineDX81.h"

namespace {

LRESULT CALLBACK HarnessProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

// What the world's load leaves in the shared record before the renderer loads.
void PrepareRecord(RendererWindow& rw, int width, int height) {
  SharedInfos* si = rw.World().m_pSharedInfos;
  // The record keeps a pointer into rw, so rw must stay in place for as long as the engine uses
  // the record.
  si->m_p3DMath = &rw.math;
  // Equal real and virtual sizes with a scale of 1 let scenes give positions directly in pixels.
  si->m_wVirtualWidth = si->m_wRealWidth = (WORD)width;
  si->m_wVirtualHeight = si->m_wRealHeight = (WORD)height;
  si->m_fScaleX = si->m_fScaleY = si->m_fScaleZ = 1.0f;
  si->m_byDepth = 32;
  si->m_bFullscreen = 0;
  si->m_bVSync = 0;
  si->m_hWnd = rw.hWnd;
  si->m_iRenderReady = 1;
  si->m_fViewNear = 1.0f;
  si->m_fViewFar = 10000.0f;
  si->m_fViewNearScreen = -1000.0f;
  si->m_fViewFarScreen = 1000.0f;
  si->m_fViewFieldDeg = 45.0f;
  si->m_dwClearColor = 0;
  rw.math.MatrixIdentity(&si->m_matProjection);
  rw.math.MatrixIdentity(&si->m_matOrtho);
  rw.math.MatrixIdentity(&si->m_matCamera);
  rw.math.MatrixIdentity(&si->m_matView);
  rw.math.MatrixIdentity(&si->m_matView2D);
}

// The steps the world runs after the renderer's Load.
bool FinishLoad(RendererWindow& rw) {
  C3DEngine* engine = rw.engine;
  SharedInfos* si = rw.World().m_pSharedInfos;
  if (engine->FogingInit() < 0 || engine->PointSpriteInit() < 0 || engine->LightingInit(0xFFFFFFFF) < 0)
    return false;
  C3DView* view = engine->m_pView;
  if (!view) return false;
  view->ResetViewMatrix();
  // An orientation of 0 in the record falls back to landscape.
  view->SetOrientation(si->m_iOrientation ? si->m_iOrientation : ORIENTATION_LANDSCAPE);
  view->SetViewport(0, 0, si->m_wRealWidth, si->m_wRealHeight);
  return true;
}

}  // namespace

HWND MakeRendererWindow(int width, int height) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &HarnessProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"RendererHarness";
  RegisterClassW(&wc);  // already registered after the first window: that is fine
  return CreateWindowExW(0, u"RendererHarness", u"Renderer", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                         GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool OpenRenderer(RendererWindow& rw, RendererKind kind, int width, int height) {
  rw.kind = kind;
  rw.width = width;
  rw.height = height;
  rw.hWnd = MakeRendererWindow(width, height);
  if (!rw.hWnd) return false;
  // Needs the window first, because the record stores its handle.
  PrepareRecord(rw, width, height);
  SharedInfos* si = rw.World().m_pSharedInfos;
  if (kind == RendererKind::GL) {
    si->m_selectedRenderer.pDescriptor = &g_aRendererModules[4];
    rw.engine = NewRendererGL(si);
  } else {
    si->m_selectedRenderer.pDescriptor = &g_aRendererModules[2];
    rw.engine = new C3DEngineDX81(si);
  }
  rw.World().Set3DEngine(rw.engine);
  // FinishLoad runs only after Load succeeds, as the or stops at the first failure.
  if (rw.engine->Load(rw.hWnd) < 0 || !FinishLoad(rw)) {
    CloseRenderer(rw);
    return false;
  }
  return true;
}

void CloseRenderer(RendererWindow& rw) {
  if (rw.engine) {
    rw.engine->Unload();
    delete rw.engine;
  }
  // Clearing the pointer, like the handle below, makes a second call skip what is already
  // released.
  rw.engine = nullptr;
  rw.World().Set3DEngine(nullptr);
  if (rw.hWnd) DestroyWindow(rw.hWnd);
  rw.hWnd = nullptr;
}

std::vector<BYTE> ReadFrame(RendererWindow& rw, int* width, int* height) {
  if (rw.kind == RendererKind::GL) return ReadFrameGL(rw, width, height);
  // The cast holds only for the Direct3D kind; GL has returned above.
  auto* infos = static_cast<DeviceInfosDX81*>(rw.World().m_pSharedInfos->m_p3DDeviceInfos);
  if (!rw.engine || !infos || !infos->m_pDevice) return {};
  return host::test::ReadBackBuffer(infos->m_pDevice, width, height);
}

DWORD FramePixel(const std::vector<BYTE>& rgba, int width, int x, int y) {
  // Four bytes per pixel, rows packed from the top: in a frame 64 wide, pixel (16, 8) starts at (8
  // * 64 + 16) * 4 = 2112.
  size_t at = ((size_t)y * (size_t)width + (size_t)x) * 4;
  // Past the end, or with an empty frame, the result has its top byte set, which no real pixel
  // has.
  if (at + 3 >= rgba.size()) return 0xFFFFFFFF;
  return ((DWORD)rgba[at] << 16) | ((DWORD)rgba[at + 1] << 8) | rgba[at + 2];
}

