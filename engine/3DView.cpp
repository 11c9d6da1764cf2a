#include "3DView.h"

#include "3DMath.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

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
