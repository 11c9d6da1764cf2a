// What the popup texts need of the menu dialog shown with them: the width of a page's text,
// for a speaker whose plate stands on the dialog, and the dialog's click.
#pragma once

#include "PopupText.h"

class CMenuDialog;

class CPopupDialogLink : public IPopupDialog {
 public:
  explicit CPopupDialogLink(CMenuDialog* pDialog);
  // The text frame's width less three of its borders; 0 before the dialog has a frame.
  float GetPageTextWidth() override;
  void PlayClickSound() override;

  CMenuDialog* m_pDialog;
};
