#include "PlatformSelection.h"

#include "ResultCodes.h"

namespace {

INT_PTR CALLBACK SelectPlatformProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND) {
    const WORD id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) EndDialog(hDlg, id);
  }
  return 0;
}

}  // namespace

HRESULT SelectPlatform(PlatformSelection* pSelection, CParams*, CWorld* pWorld) {
  PlatformSelection copy = *pSelection;
  copy.pWorld = pWorld;
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELECT_PLATFORM),
                                         nullptr, SelectPlatformProc, (LPARAM)&copy);
  if (result != IDOK) return K_FAIL;
  *pSelection = copy;
  return K_OK;
}
