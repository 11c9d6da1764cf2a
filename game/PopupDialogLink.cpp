/*
 * Passes width and click requests on to a menu dialog that may be null, when the width is 0 and
 * the click does nothing.
 */
#include "PopupDialogLink.h"

#include "NinePartFrame.h"
#include "menu/MenuDialog.h"

CPopupDialogLink::CPopupDialogLink(CMenuDialog* pDialog) : m_pDialog(pDialog) {}

float CPopupDialogLink::GetPageTextWidth() {
  if (!m_pDialog || !m_pDialog->m_pTextFrame) return 0.0f;
  return m_pDialog->m_pTextFrame->m_fFrameWidth - 3.0f * m_pDialog->m_fScale;
}

void CPopupDialogLink::PlayClickSound() {
  if (m_pDialog) m_pDialog->PlayClickSound();
}
