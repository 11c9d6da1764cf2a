/*
 * Draws one caster's shadow in two stages: its volume is counted into the stencil buffer against
 * the scene's depth, then a screen-sized black quad is blended where the count is not zero. The
 * scene must therefore already be in the depth buffer. The stencil is cleared on each call, so
 * casters darken separately, and a pixel inside two shadows is darkened twice.
 */
#include "render_gl/3DStencilShadowGL.h"

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_gl/3DDrawBatchGL.h"

namespace {

void DrawTriangles(const Vec3* pPoints, DWORD nPoints) {
  if (!pPoints || nPoints < 3) return;
  // Leaves out an incomplete last triangle: 8 points draw 6.
  const DWORD count = nPoints - nPoints % 3;
  glBegin(GL_TRIANGLES);
  for (DWORD i = 0; i < count; ++i) glVertex3f(pPoints[i].x, pPoints[i].y, pPoints[i].z);
  glEnd();
}

void DrawVolume(const StencilCaster& caster) {
  DrawTriangles(caster.pVolume, caster.nVolume);
  if (caster.nCaps) DrawTriangles(caster.pCaps, caster.nCaps);
}

}  // namespace

C3DStencilShadowGL::C3DStencilShadowGL(SharedInfos* pSharedInfos)
    : C3DStencilShadow(pSharedInfos) {}

C3DStencilShadowGL::~C3DStencilShadowGL() = default;

C3DView* C3DStencilShadowGL::View() const {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  return engine ? engine->m_pView : nullptr;
}

HRESULT C3DStencilShadowGL::Render(DWORD iIndex) {
  FlushDrawsGL(m_pSharedInfos);
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  const StencilCaster& caster = m_pCasters[iIndex];
  // A caster with no volume is nothing to draw rather than an error, unlike an index out of range.
  if (!caster.pVolume || caster.nVolume < 3) return K_OK;
  C3DView* view = View();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_TEXTURE_2D);
  if (view) view->Apply3D();
  glMatrixMode(GL_MODELVIEW);
  // Paired with the last glPopMatrix, so a return added in between must pop as well.
  glPushMatrix();

  // Count the volume into the stencil buffer only: no colour, no depth writes.
  glCullFace(GL_FRONT);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  // Only volume faces not hidden by the scene pass and get counted; depth writes are off so the
  // faces cannot hide one another.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, ~0u);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);

  // Front faces are culled, so this pass draws clockwise triangles and the next the
  // counter-clockwise ones. Adding comes first because GL_DECR stops at 0 and would lose counts.
  // One face of each kind before the scene gives 1 - 1 = 0, lit; if the second lies behind the
  // scene, 1 remains, shadowed.
  glFrontFace(GL_CCW);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  DrawVolume(caster);
  glFrontFace(GL_CW);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  DrawVolume(caster);

  // Darken every pixel the count left non-zero with one quad over the virtual screen.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glFrontFace(GL_CCW);
  if (view) view->Apply2D();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The colour's top byte is the share of light kept: 0x80 gives alpha 0.498, 0xFF leaves the
  // picture unchanged and 0 makes it black.
  const float alpha = 1.0f - (float)((m_dwShadowColor >> 24) & 0xFF) / 255.0f;
  glColor4f(0.0f, 0.0f, 0.0f, alpha);
  const float width = m_pSharedInfos ? (float)m_pSharedInfos->m_wVirtualWidth : 0.0f;
  const float height = m_pSharedInfos ? (float)m_pSharedInfos->m_wVirtualHeight : 0.0f;
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(width, 0.0f);
  glVertex2f(width, height);
  glVertex2f(0.0f, height);
  glEnd();
  glPopMatrix();

  glEnable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);

  if (m_bShowConstruct) {
    // Apply2D replaced the camera, so the 3D view is set again before the volume is outlined in
    // white, with culling off to show both sides.
    if (view) view->Apply3D();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawVolume(caster);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glPopMatrix();
  return K_OK;
}
