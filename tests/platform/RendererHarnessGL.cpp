// The OpenGL half of the renderer harness: a C3DEngineGL loaded into an offscreen window.
#include <GL/glew.h>

#include "RendererHarness.h"

#include <cstring>

#include "3DEngine.h"
#include "3DView.h"
#include "Modules.h"
#include "SharedInfos.h"
#include "gl/3DEngineGL.h"

namespace {

LRESULT CALLBACK HarnessProcedureGL(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

// A popup style without border or caption makes the client area exactly width by height, the area
// ReadFrameGL later reads back.
HWND MakeWindowGL(int width, int height) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &HarnessProcedureGL;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"RendererHarnessGL";
  RegisterClassW(&wc);  // already registered after the first window: that is fine
  return CreateWindowExW(0, u"RendererHarnessGL", u"Renderer GL", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                         GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

// What the world's load leaves in the shared record before the renderer loads (the same
// record the Direct3D half prepares).
void PrepareRecordGL(RendererWindow& rw, int width, int height) {
  // The record keeps a pointer to rw's own math object, so rw must stay in place for as long as
  // the engine uses the record.
  SharedInfos* si = rw.world.m_pSharedInfos;
  si->m_p3DMath = &rw.math;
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

// Runs after the engine's Load. The three inits go in order and the first negative result stops
// the rest; the view is then reset before it gets its orientation and viewport.
bool FinishLoadGL(RendererWindow& rw) {
  C3DEngine* engine = rw.engine;
  SharedInfos* si = rw.world.m_pSharedInfos;
  if (engine->FogingInit() < 0 || engine->PointSpriteInit() < 0 || engine->LightingInit(0xFFFFFFFF) < 0)
    return false;
  C3DView* view = engine->m_pView;
  if (!view) return false;
  view->ResetViewMatrix();
  // An orientation of zero counts as not set and is replaced by 1.
  view->SetOrientation(si->m_iOrientation ? si->m_iOrientation : 1);
  view->SetViewport(0, 0, si->m_wRealWidth, si->m_wRealHeight);
  return true;
}

}  // namespace

// The window comes first because its handle goes into the record, and the record is filled before
// the engine is built on it. On failure no window or engine is left open.
bool OpenRendererGL(RendererWindow& rw, int width, int height) {
  rw.kind = RendererKind::GL;
  rw.width = width;
  rw.height = height;
  rw.hWnd = MakeWindowGL(width, height);
  if (!rw.hWnd) return false;
  PrepareRecordGL(rw, width, height);
  SharedInfos* si = rw.world.m_pSharedInfos;
  si->m_selectedRenderer.pDescriptor = &g_aRendererModules[4];
  rw.engine = new C3DEngineGL(si);
  rw.world.m_p3DEngine = rw.engine;
  if (rw.engine->Load(rw.hWnd) < 0 || !FinishLoadGL(rw)) {
    CloseRendererGL(rw);
    return false;
  }
  return true;
}

// Also cleans up after a half-finished open. The engine is unloaded while its window still exists,
// since the GL context works on that window's device context. The pointers are cleared, so closing
// twice does no harm.
void CloseRendererGL(RendererWindow& rw) {
  if (rw.engine) {
    rw.engine->Unload();
    delete rw.engine;
  }
  rw.engine = nullptr;
  rw.world.m_p3DEngine = nullptr;
  if (rw.hWnd) DestroyWindow(rw.hWnd);
  rw.hWnd = nullptr;
}

// Returns an empty vector on any failure, and the width and height are written only on success.
std::vector<BYTE> ReadFrameGL(RendererWindow& rw, int* width, int* height) {
  auto* engine = static_cast<C3DEngineGL*>(rw.engine);
  if (!engine || !engine->m_deviceInfos.m_hGLRC || !engine->m_deviceInfos.m_hDC) return {};
  const DeviceInfosGL& d = engine->m_deviceInfos;
  if (wglGetCurrentContext() != d.m_hGLRC && !wglMakeCurrent(d.m_hDC, d.m_hGLRC)) return {};
  int w = rw.width, h = rw.height;
  if (w <= 0 || h <= 0) return {};
  std::vector<BYTE> bottomUp((size_t)w * (size_t)h * 4);
  // Errors left by the scene are not the read's.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The frame has to be read before the buffers are swapped, as the back buffer's content is
  // undefined after a swap.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) return {};
  // GL's rows run up from the bottom; the frame is handed out top row first.
  std::vector<BYTE> rgba(bottomUp.size());
  const size_t row = (size_t)w * 4;
  // With a height of 3, output row 0 comes from row 2 and output row 2 from row 0.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[(size_t)y * row], &bottomUp[(size_t)(h - 1 - y) * row], row);
  if (width) *width = w;
  if (height) *height = h;
  return rgba;
}
