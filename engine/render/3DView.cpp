/*
 * Derives the view matrix and both projections from the settings in SharedInfos and writes them
 * back there. The two orientation setters record the mode, exchange a size pair through
 * SwapForMode and then call UpdateProjection, which reads the virtual size and m_fAngle.
 * SetOrientation is what changes that angle; SetDisplayOrientation goes on with the one already
 * stored.
 */
#include "render/3DView.h"

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "math/3DMath.h"

HRESULT C3DView::UpdateViewMatrix() {
  SharedInfos* si = m_pSharedInfos;
  si->m_matView = si->m_matCamera;
  // A singular camera matrix leaves the view as it was copied and fails.
  return si->m_p3DMath->MatrixInvert(&si->m_matView) ? 0 : K_FAIL;
}

HRESULT C3DView::ResetViewMatrix() {
  SharedInfos* si = m_pSharedInfos;
  si->m_p3DMath->MatrixIdentity(&si->m_matView);
  return UpdateViewMatrix();
}

HRESULT C3DView::ResetViewport() {
  return SetViewport(0, 0, m_pSharedInfos->m_wRealWidth, m_pSharedInfos->m_wRealHeight);
}

namespace {

const float kPi = 3.14159265358979f;

}  // namespace

HRESULT C3DView::UpdateProjection() {
  SharedInfos* si = m_pSharedInfos;
  C3DMath* math = si->m_p3DMath;
  float w = (float)si->m_wVirtualWidth;
  float h = (float)si->m_wVirtualHeight;
  // No display size yet: keep a square aspect rather than store an infinity.
  si->m_fAspect = h != 0.0f ? w / h : 1.0f;

  math->MatrixIdentity(&si->m_matProjection);
  // The factor turns degrees into radians: 90 becomes about 1.5708.
  math->MatrixPerspectiveFovLH(&si->m_matProjection, (float)(si->m_fViewFieldDeg * 0.017453292522222223),
                               si->m_fAspect, si->m_fViewNear, si->m_fViewFar);
  math->MatrixRotateZ(&si->m_matProjection, m_fAngle);

  Matrix* ortho = &si->m_matOrtho;
  math->MatrixIdentity(ortho);
  bool portrait = IsPortraitOrientation(m_iViewOrientation);
  if (portrait)
    math->MatrixOrtho(ortho, 0.0f, -w, -h, 0.0f, si->m_fViewNearScreen, si->m_fViewFarScreen);
  else
    math->MatrixOrtho(ortho, 0.0f, w, h, 0.0f, si->m_fViewNearScreen, si->m_fViewFarScreen);
  math->MatrixRotateZ(ortho, m_fAngle);
  // In portrait the half sizes trade axes: w 480 and h 800 give a shift of -400 and -240.
  if (portrait)
    math->MatrixTranslate(ortho, -h / 2.0f, -w / 2.0f, 0.0f);
  else
    math->MatrixTranslate(ortho, -w / 2.0f, -h / 2.0f, 0.0f);

  // Comes last so that an override finds the finished matrices.
  Apply3D();
  return 0;
}

// The flag keeps a repeated mode from exchanging twice: 800 x 480 becomes 480 x 800 on the first
// portrait mode, stays so for the other one, and returns on a landscape mode.
void C3DView::SwapForMode(int mode, WORD* pWidth, WORD* pHeight) {
  bool exchange = false;
  if (IsPortraitOrientation(mode) && !m_bSwapped) {
    exchange = true;
    m_bSwapped = 1;
  } else if ((mode == ORIENTATION_LANDSCAPE || mode == ORIENTATION_LANDSCAPE_UPSIDE_DOWN) && m_bSwapped) {
    exchange = true;
    m_bSwapped = 0;
  }
  if (!exchange) return;
  WORD keep = *pWidth;
  *pWidth = *pHeight;
  *pHeight = keep;
}

float C3DView::SetOrientation(int mode) {
  SharedInfos* si = m_pSharedInfos;
  m_iViewOrientation = mode;
  static const float kAngles[4] = {0.0f, kPi, -kPi / 2.0f, kPi / 2.0f};
  // Other modes keep the previous angle and window size, yet are recorded, and the projection is
  // still rebuilt.
  if (mode >= ORIENTATION_LANDSCAPE && mode <= ORIENTATION_PORTRAIT_UPSIDE_DOWN) {
    m_fAngle = kAngles[mode - ORIENTATION_LANDSCAPE];
    SwapForMode(mode, &si->m_wRealWidth, &si->m_wRealHeight);
  }
  UpdateProjection();
  return m_fAngle;
}

HRESULT C3DView::SetDisplayOrientation(int mode) {
  SharedInfos* si = m_pSharedInfos;
  m_iViewOrientation = mode;
  // Must come before UpdateProjection, which takes the aspect from this pair.
  SwapForMode(mode, &si->m_wVirtualWidth, &si->m_wVirtualHeight);
  UpdateProjection();
  return SetViewport(0, 0, si->m_wVirtualWidth, si->m_wVirtualHeight);
}
