/*
 * Shows the select-platform dialog and brings the user's choice back into a PlatformSelection.
 * SelectPlatform hands a copy of the record to the dialog; InitDialog keeps its address as a
 * window property, fills the lists and applies the disable mask. On IDOK SaveChoice reads the
 * controls into the copy, which then replaces the caller's record. A module item carries the low
 * 16 bits of its module's id as item data, and a size or depth item its table index, so no text
 * has to be parsed back.
 */
#include "PlatformSelection.h"

#include "Modules.h"
#include "ResultCodes.h"
#include "SelectPlatformDialog.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "World.h"

// The position matters: DIALOG_DEFAULT_RESOLUTION, 16, is 1024 x 768 here. A row inserted before
// it shifts that default and the numbers shown in the item texts.
const DialogResolution g_aDialogResolutions[DIALOG_RESOLUTION_COUNT] = {
    {200, 200, u"200 x 200"},    {320, 200, u"320 x 200"},    {320, 240, u"320 x 240"},
    {320, 480, u"320 x 480"},    {480, 272, u"480 x 272"},    {480, 320, u"480 x 320"},
    {480, 360, u"480 x 360"},    {512, 512, u"512 x 512"},    {640, 360, u"640 x 360"},
    {640, 480, u"640 x 480"},    {760, 570, u"760 x 570"},    {800, 480, u"800 x 480"},
    {800, 600, u"800 x 600"},    {845, 480, u"845 x 480"},    {960, 640, u"960 x 640"},
    {1024, 600, u"1024 x 600"},  {1024, 768, u"1024 x 768"},  {1280, 1024, u"1280 x 1024"},
    {1440, 900, u"1440 x 900"},  {1600, 1200, u"1600 x 1200"}, {1920, 1080, u"1920 x 1080"},
};

// DIALOG_DEFAULT_DEPTH, 1, is the 32-bit row.
const DialogDepth g_aDialogDepths[DIALOG_DEPTH_COUNT] = {{16, u"16 bits"}, {32, u"32 bits"}};

namespace {

// The second test stops at the top bit: one more shift would make p 0, and the loop would never
// end.
DWORD NextPowerOfTwo(DWORD value) {
  DWORD p = 1;
  while (p < value && p < 0x80000000u) p <<= 1;
  return p;
}

// Counts from one power of two to the other: 320 becomes 512 and needs one doubling to reach 1024,
// 200 becomes 256 and needs two. A size at or above the reference gives 0, not a negative level.
int Doublings(WORD size, WORD reference) {
  DWORD p = NextPowerOfTwo(size);
  const DWORD target = NextPowerOfTwo(reference);
  int level = 0;
  while (p < target) {
    p <<= 1;
    ++level;
  }
  return level;
}

}  // namespace

// 640 x 480 gives 1: the width already rounds up to 1024, but the height rounds to 512 while 768
// rounds to 1024.
int ResolutionSizeLevel(WORD width, WORD height) {
  int byWidth = Doublings(width, 1024);
  int byHeight = Doublings(height, 768);
  return byWidth > byHeight ? byWidth : byHeight;
}

// Row 8, 640 x 360, gives 36000 / 640 = 56 hundredths and the text "09- 640 x 360 - [0,56] 1". An
// index outside the table gives an empty text and 0.
size_t FormatResolutionItem(WCHAR* dst, size_t cap, int index) {
  if (index < 0 || index >= DIALOG_RESOLUTION_COUNT) {
    if (dst && cap) dst[0] = 0;
    return 0;
  }
  const DialogResolution& r = g_aDialogResolutions[index];
  // Height over width in hundredths, truncated: whole integers keep the digits exact.
  const int hundredths = r.wHeight * 100 / r.wWidth;
  return FormatW(dst, cap, u"%02d- %s - [%d,%d%d] %d", index + 1, r.szLabel, hundredths / 100, hundredths / 10 % 10,
                 hundredths % 10, ResolutionSizeLevel(r.wWidth, r.wHeight));
}

namespace {

// Resource 1002 as the resource script lays it out.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
// A drop-down list allows no typing, so a selection is always one of the added items. The height
// of a combo box in the table below includes its opened list.
const DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// An automatic check box toggles itself, so the dialog procedure has no clicks to handle and
// SaveChoice just reads the final state.
const DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// For the group boxes, which no code here looks up.
const WORD kNoId = 0xFFFF;

const host::DialogItemTemplate kSelectPlatformItems[] = {
    {u"Button", u"SAVE AND LAUNCH", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 252, 104, 72, 16},
    {u"Button", u"EXIT", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 186, 104, 60, 16},
    {u"Button", u"Don't ask me again !", IDC_DONT_ASK, kCheck, 7, 107, 110, 10},
    {u"Button", u"VIDEO", kNoId, kChild | BS_GROUPBOX, 7, 4, 180, 88},
    {u"ComboBox", u"", IDC_RENDERER, kList, 15, 16, 164, 120},
    {u"ComboBox", u"", IDC_RESOLUTION, kList, 15, 34, 164, 120},
    {u"ComboBox", u"", IDC_DEPTH, kList, 15, 52, 164, 60},
    {u"Button", u"Fullscreen", IDC_FULLSCREEN, kCheck, 15, 72, 70, 10},
    {u"Button", u"Force settings", IDC_FORCE_SETTINGS, kCheck, 95, 72, 84, 10},
    {u"Button", u"AUDIO", kNoId, kChild | BS_GROUPBOX, 194, 4, 130, 28},
    {u"ComboBox", u"", IDC_AUDIO, kList, 202, 15, 114, 80},
    {u"Button", u"INPUT", kNoId, kChild | BS_GROUPBOX, 194, 34, 130, 28},
    {u"ComboBox", u"", IDC_INPUT, kList, 202, 45, 114, 80},
    {u"Button", u"NETWORK", kNoId, kChild | BS_GROUPBOX, 194, 64, 130, 28},
    {u"ComboBox", u"", IDC_NETWORK, kList, 202, 75, 114, 80},
};

const host::DialogTemplate kSelectPlatformTemplate = {
    DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    u"KestrinSDK - Select platform :",
    u"MS Sans Serif",
    8,
    331,
    127,
    kSelectPlatformItems,
    sizeof kSelectPlatformItems / sizeof kSelectPlatformItems[0],
};

// The record copy the dialog edits, from WM_INITDIALOG to the end.
const WCHAR kSelectionProperty[] = u"PlatformSelection";

// The data and the selection go to the index CB_ADDSTRING returns. Its error codes are negative,
// and such an item is left out.
void AddItem(HWND hDlg, int id, const WCHAR* text, LPARAM data, bool select) {
  LRESULT index = SendDlgItemMessageW(hDlg, id, CB_ADDSTRING, 0, (LPARAM)text);
  if (index < 0) return;
  SendDlgItemMessageW(hDlg, id, CB_SETITEMDATA, (WPARAM)index, data);
  if (select) SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, (WPARAM)index, 0);
}

const WCHAR* RendererLabel(WORD id) {
  for (const ModuleDescriptor& d : g_aRendererModules)
    if ((WORD)d.dwId == id) return d.szLabel;
  return nullptr;
}

// The selection goes by label, not by id, so modules that share a label count as the same choice.
// If the wanted id is not in the static table nothing is selected, and SaveChoice keeps the
// record's renderer. The row ends at a null entry, and a null row adds nothing.
void FillRenderers(HWND hDlg, ModuleEntry** row, WORD wanted) {
  const WCHAR* label = RendererLabel(wanted);
  for (size_t i = 0; row && row[i]; ++i) {
    const ModuleDescriptor* d = row[i]->pDescriptor;
    if (!d) continue;
    AddItem(hDlg, IDC_RENDERER, d->szLabel, (LPARAM)(WORD)d->dwId, label && StrCmpW(d->szLabel, label) == 0);
  }
}

void FillModules(HWND hDlg, int id, ModuleEntry** row, WORD wanted) {
  // Selected first, with data 0; a module that matches the wanted id takes the selection over
  // below. If none matches, the list stays on this item and saving stores 0.
  AddItem(hDlg, id, u"-Disabled-", 0, true);
  for (size_t i = 0; row && row[i]; ++i) {
    const ModuleDescriptor* d = row[i]->pDescriptor;
    if (!d) continue;
    AddItem(hDlg, id, d->szLabel, (LPARAM)(WORD)d->dwId, (WORD)d->dwId == wanted);
  }
}

// Without a world the lists are the static tables, and the record's ids their positions.
void FillFromTable(HWND hDlg, int id, const ModuleDescriptor* table, size_t count, WORD position) {
  for (size_t i = 0; i < count; ++i) AddItem(hDlg, id, table[i].szLabel, (LPARAM)(WORD)table[i].dwId, false);
  // A position past the last item clears the selection, and SelectedData then keeps the record's
  // value.
  SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, position, 0);
}

void FillLists(HWND hDlg, const PlatformSelection& sel) {
  const SharedInfos* si = sel.pWorld ? sel.pWorld->m_pSharedInfos : nullptr;
  if (si) {
    FillRenderers(hDlg, si->m_apModuleRows[MODULE_3D], sel.wRendererId);
    FillModules(hDlg, IDC_AUDIO, si->m_apModuleRows[MODULE_AUDIO], sel.wAudioId);
    FillModules(hDlg, IDC_INPUT, si->m_apModuleRows[MODULE_INPUT], sel.wInputId);
    FillModules(hDlg, IDC_NETWORK, si->m_apModuleRows[MODULE_NETWORK], sel.wNetworkId);
  } else {
    // The counts are written out by hand: they must not exceed the lengths of the tables.
    FillFromTable(hDlg, IDC_RENDERER, g_aRendererModules, 10, sel.wRendererId);
    FillFromTable(hDlg, IDC_AUDIO, g_aAudioModules, 5, sel.wAudioId);
    FillFromTable(hDlg, IDC_INPUT, g_aInputModules, 3, sel.wInputId);
    FillFromTable(hDlg, IDC_NETWORK, g_aNetworkModules, 2, sel.wNetworkId);
  }

  // A size or depth that is not offered selects the default, so every list has a choice.
  int chosen = DIALOG_DEFAULT_RESOLUTION;
  for (int i = 0; i < DIALOG_RESOLUTION_COUNT; ++i) {
    WCHAR text[64];
    FormatResolutionItem(text, 64, i);
    AddItem(hDlg, IDC_RESOLUTION, text, i, false);
    if (g_aDialogResolutions[i].wWidth == sel.wWidth && g_aDialogResolutions[i].wHeight == sel.wHeight) chosen = i;
  }
  // The list is not sorted, so the table index is also the item's position. Selecting once after
  // the loop covers both a match and the default.
  SendDlgItemMessageW(hDlg, IDC_RESOLUTION, CB_SETCURSEL, (WPARAM)chosen, 0);

  chosen = DIALOG_DEFAULT_DEPTH;
  for (int i = 0; i < DIALOG_DEPTH_COUNT; ++i) {
    AddItem(hDlg, IDC_DEPTH, g_aDialogDepths[i].szLabel, i, false);
    if (g_aDialogDepths[i].byBits == sel.byDepth) chosen = i;
  }
  SendDlgItemMessageW(hDlg, IDC_DEPTH, CB_SETCURSEL, (WPARAM)chosen, 0);
}

void ApplyMask(HWND hDlg, DWORD mask) {
  // A disabled control keeps its selection or check, so SaveChoice still reads the value
  // InitDialog gave it.
  static const struct {
    DWORD bit;
    int id;
  } kDisables[] = {{PLATFORM_DISABLE_DONT_ASK, IDC_DONT_ASK}, {PLATFORM_DISABLE_INPUT, IDC_INPUT},
                   {PLATFORM_DISABLE_AUDIO, IDC_AUDIO},       {PLATFORM_DISABLE_NETWORK, IDC_NETWORK},
                   {PLATFORM_DISABLE_RENDERER, IDC_RENDERER}, {PLATFORM_DISABLE_RESOLUTION, IDC_RESOLUTION},
                   {PLATFORM_DISABLE_DEPTH, IDC_DEPTH},       {PLATFORM_DISABLE_FULLSCREEN, IDC_FULLSCREEN}};
  for (const auto& d : kDisables)
    if (mask & d.bit) EnableWindow(GetDlgItem(hDlg, d.id), FALSE);
  // Only the caption changes; the button keeps the id IDOK and is handled the same way.
  if (mask & PLATFORM_SAVE_AND_EXIT) SetDlgItemTextW(hDlg, IDOK, u"SAVE AND EXIT");
}

void InitDialog(HWND hDlg, PlatformSelection* sel) {
  if (!sel) return;
  SetPropW(hDlg, kSelectionProperty, sel);
  FillLists(hDlg, *sel);
  CheckDlgButton(hDlg, IDC_FULLSCREEN, sel->bFullscreen ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hDlg, IDC_FORCE_SETTINGS, sel->bForceSettings ? BST_CHECKED : BST_UNCHECKED);
  // The box says "Don't ask", the field says ask, so the value is inverted here and again in
  // SaveChoice.
  CheckDlgButton(hDlg, IDC_DONT_ASK, sel->bAsk ? BST_UNCHECKED : BST_CHECKED);
  ApplyMask(hDlg, sel->dwDisableMask);
}

// The item data of a list's selected item; a list without a choice keeps the record's value.
LPARAM SelectedData(HWND hDlg, int id, LPARAM kept) {
  LRESULT index = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return kept;
  return SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)index, 0);
}

void SaveChoice(HWND hDlg, PlatformSelection* sel) {
  sel->bAsk = IsDlgButtonChecked(hDlg, IDC_DONT_ASK) == BST_CHECKED ? 0 : 1;
  sel->wRendererId = (WORD)SelectedData(hDlg, IDC_RENDERER, sel->wRendererId);
  sel->wAudioId = (WORD)SelectedData(hDlg, IDC_AUDIO, sel->wAudioId);
  sel->wInputId = (WORD)SelectedData(hDlg, IDC_INPUT, sel->wInputId);
  sel->wNetworkId = (WORD)SelectedData(hDlg, IDC_NETWORK, sel->wNetworkId);
  // With -1 as the kept value, a list without a choice fails the range test and the record's size
  // stays; the depth works the same way.
  LPARAM resolution = SelectedData(hDlg, IDC_RESOLUTION, -1);
  if (resolution >= 0 && resolution < DIALOG_RESOLUTION_COUNT) {
    sel->wWidth = g_aDialogResolutions[resolution].wWidth;
    sel->wHeight = g_aDialogResolutions[resolution].wHeight;
  }
  LPARAM depth = SelectedData(hDlg, IDC_DEPTH, -1);
  if (depth >= 0 && depth < DIALOG_DEPTH_COUNT) sel->byDepth = g_aDialogDepths[depth].byBits;
  sel->bFullscreen = IsDlgButtonChecked(hDlg, IDC_FULLSCREEN) == BST_CHECKED ? 1 : 0;
  sel->bForceSettings = IsDlgButtonChecked(hDlg, IDC_FORCE_SETTINGS) == BST_CHECKED ? 1 : 0;
}

INT_PTR CALLBACK SelectPlatformProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(hDlg, reinterpret_cast<PlatformSelection*>(lParam));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The property leads back to the copy on SelectPlatform's stack, which outlives the dialog
        // because DialogBoxParamW returns only after it has ended.
        if (auto* sel = static_cast<PlatformSelection*>(GetPropW(hDlg, kSelectionProperty))) SaveChoice(hDlg, sel);
        EndDialog(hDlg, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Escape and the caption's close button arrive as IDCANCEL too, and nothing is read from
        // the controls.
        EndDialog(hDlg, IDCANCEL);
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

HRESULT SelectPlatform(PlatformSelection* pSelection, CParams*, CWorld* pWorld) {
  // Registered before the call below, which names the template by its id.
  host::RegisterDialogTemplate(IDD_SELECT_PLATFORM, kSelectPlatformTemplate);
  PlatformSelection copy = *pSelection;
  // The world decides whether FillLists uses its module rows or the static tables. It stays in the
  // copy, so after a launch the caller's record holds it as well.
  copy.pWorld = pWorld;
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELECT_PLATFORM),
                                         nullptr, SelectPlatformProc, (LPARAM)&copy);
  // This also covers a dialog that could not be created, since DialogBoxParamW then returns a
  // value other than IDOK.
  if (result != IDOK) return K_FAIL;
  *pSelection = copy;
  return K_OK;
}
