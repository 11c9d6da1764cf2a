/*
 * Each state change here first flushes the engine's gathered draws, so geometry batched earlier is
 * still drawn under the projection, viewport or scissor box it was issued with. Create, Release
 * and ApplyGammaRamp touch no GL state and just report success.
 */
#include "render_gl/3DViewGL.h"

#include <GL/glew.h>

#include "SharedInfos.h"
#include "render_gl/3DDrawBatchGL.h"

C3DViewGL::C3DViewGL(SharedInfos* pSharedInfos) : C3DView(pSharedInfos) {}

C3DViewGL::~C3DViewGL() {}

HRESULT C3DViewGL::Create() { return 0; }

HRESULT C3DViewGL::Release() { return 0; }

// Leaves GL_PROJECTION as the current matrix mode, so code that edits another matrix afterwards
// must select its own mode first.
void C3DViewGL::Apply3D() {
  FlushDrawsGL(m_pSharedInfos);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_pSharedInfos->m_matProjection.m);
}

void C3DViewGL::Apply2D() {
  FlushDrawsGL(m_pSharedInfos);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_pSharedInfos->m_matOrtho.m);
}

HRESULT C3DViewGL::ApplyGammaRamp() { return 0; }

HRESULT C3DViewGL::SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  FlushDrawsGL(m_pSharedInfos);
  glViewport((GLint)x, (GLint)y, (GLsizei)width, (GLsizei)height);
  return 0;
}

HRESULT C3DViewGL::DisableScissor() {
  FlushDrawsGL(m_pSharedInfos);
  glDisable(GL_SCISSOR_TEST);
  return 0;
}

HRESULT C3DViewGL::SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) {
  FlushDrawsGL(m_pSharedInfos);
  // Signed: a box reaching below the bottom edge gives a negative GL y, which GL accepts.
  GLint top = (GLint)m_pSharedInfos->m_wVirtualHeight - (GLint)y - (GLint)height;
  // With a virtual height of 768, y = 700 and height = 100 give 768 - 700 - 100 = -32.
  glScissor((GLint)x, top, (GLsizei)width, (GLsizei)height);
  glEnable(GL_SCISSOR_TEST);
  return 0;
}
