// The OpenGL half of the renderer harness: the engine and the frame read back through GL.
#include <GL/glew.h>

#include "RendererHarness.h"

#include <cstring>

#include "Modules.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_gl/3DEngineGL.h"

C3DEngine* NewRendererGL(SharedInfos* si) { return new C3DEngineGL(si); }

std::vector<BYTE> ReadFrameGL(RendererWindow& rw, int* width, int* height) {
  auto* engine = static_cast<C3DEngineGL*>(rw.engine);
  if (!engine || !engine->m_deviceInfos.m_hGLRC || !engine->m_deviceInfos.m_hDC) return {};
  const DeviceInfosGL& d = engine->m_deviceInfos;
  if (wglGetCurrentContext() != d.m_hGLRC && !wglMakeCurrent(d.m_hDC, d.m_hGLRC)) return {};
  // The draws the renderer gathered are part of the frame.
  engine->m_drawBatch.Flush();
  int w = rw.width, h = rw.height;
  if (w <= 0 || h <= 0) return {};
  std::vector<BYTE> bottomUp((size_t)w * (size_t)h * 4);
  // Errors left by the scene are not the read's.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) return {};
  // GL's rows run up from the bottom; the frame is handed out top row first.
  std::vector<BYTE> rgba(bottomUp.size());
  const size_t row = (size_t)w * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[(size_t)y * row], &bottomUp[(size_t)(h - 1 - y) * row], row);
  if (width) *width = w;
  if (height) *height = h;
  return rgba;
}
