// The dialog controls: push buttons, check boxes, group boxes, static text and drop-down
// combo boxes, each a window whose class procedure answers the Windows control messages.
#include <map>

#include "user32/WindowClasses.h"
#include "user32/WindowRecords.h"
#include "user32/dialogs/DialogRecords.h"

namespace host::dialog {

namespace {

// The state of each control by window handle. CreateControl adds an entry once the window exists
// and WM_NCDESTROY removes it. References stay valid while others are added, but not past the
// control's own destruction, which any notification may cause.
std::map<HWND, Control> g_controls;

const WCHAR kButtonClass[] = u"Button";
const WCHAR kComboClass[] = u"ComboBox";
const WCHAR kStaticClass[] = u"Static";

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c; }

// Orders by UTF-16 unit after folding ASCII case, not by language. When one text begins with the
// other, the shorter comes first: "Item" before "item 2".
int CompareFolded(const std::u16string& a, const std::u16string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// WPARAM is unsigned, so -1 arrives as a huge number and fails this one comparison.
bool ValidIndex(const Control& c, WPARAM index) { return index < c.items.size(); }

LRESULT InsertItem(Control& c, WPARAM where, const WCHAR* text, bool add) {
  ComboItem item;
  item.text = text ? text : u"";
  size_t index = c.items.size();
  // Only CB_ADDSTRING sorts. The new item goes behind equal ones: adding "A" to "a", "C" puts it
  // at index 1. CB_INSERTSTRING keeps the place it was given, and -1 appends.
  if (add && (c.style & CBS_SORT)) {
    index = 0;
    while (index < c.items.size() && CompareFolded(c.items[index].text, item.text) <= 0) ++index;
  } else if (!add && (intptr_t)where != -1) {
    // An index equal to the count is allowed and appends.
    if (where > c.items.size()) return CB_ERR;
    index = where;
  }
  c.items.insert(c.items.begin() + (ptrdiff_t)index, std::move(item));
  // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the selection to
  // 3. Without a selection, -1 is below every index and stays.
  if (c.selection >= (int)index) ++c.selection;
  return (LRESULT)index;
}

LRESULT FindExact(const Control& c, WPARAM after, const WCHAR* text) {
  const std::u16string wanted = text ? text : u"";
  const size_t n = c.items.size();
  // The search starts after the given item and wraps; -1 searches from the top.
  size_t start = (intptr_t)after == -1 || after >= n ? 0 : after + 1;
  // Looks at each item once, the given one last: with 3 items and a start after 1, the order is 2,
  // 0, 1. After the last item the remainder brings the search back to 0.
  for (size_t k = 0; k < n; ++k) {
    size_t i = (start + k) % n;
    if (CompareFolded(c.items[i].text, wanted) == 0) return (LRESULT)i;
  }
  return CB_ERR;
}

LRESULT ComboMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
      return InsertItem(c, 0, reinterpret_cast<const WCHAR*>(lParam), true);
    case CB_INSERTSTRING:
      return InsertItem(c, wParam, reinterpret_cast<const WCHAR*>(lParam), false);
    case CB_DELETESTRING:
      if (!ValidIndex(c, wParam)) return CB_ERR;
      c.items.erase(c.items.begin() + (ptrdiff_t)wParam);
      // The selection follows its item: deleting item 1 turns selection 3 into 2, and deleting the
      // selected item leaves none. The highlight is cleared, as its index could now mean another
      // item.
      if (c.selection == (int)wParam)
        c.selection = -1;
      else if (c.selection > (int)wParam)
        --c.selection;
      c.highlight = -1;
      return (LRESULT)c.items.size();
    case CB_RESETCONTENT:
      c.items.clear();
      c.selection = -1;
      c.highlight = -1;
      c.firstVisible = 0;
      return CB_OKAY;
    case CB_GETCOUNT:
      return (LRESULT)c.items.size();
    case CB_GETCURSEL:
      return c.selection >= 0 ? c.selection : CB_ERR;
    case CB_SETCURSEL:
      // An index out of range (or -1) clears the selection and answers CB_ERR.
      if (!ValidIndex(c, wParam)) {
        c.selection = -1;
        return CB_ERR;
      }
      c.selection = (int)wParam;
      return c.selection;
    case CB_GETITEMDATA:
      return ValidIndex(c, wParam) ? c.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!ValidIndex(c, wParam)) return CB_ERR;
      c.items[wParam].data = lParam;
      return TRUE;
    case CB_GETLBTEXTLEN:
      return ValidIndex(c, wParam) ? (LRESULT)c.items[wParam].text.size() : CB_ERR;
    case CB_GETLBTEXT: {
      // The buffer must hold the whole text, as on Windows: ask CB_GETLBTEXTLEN first.
      WCHAR* out = reinterpret_cast<WCHAR*>(lParam);
      if (!ValidIndex(c, wParam) || !out) return CB_ERR;
      const std::u16string& text = c.items[wParam].text;
      text.copy(out, text.size());
      // copy writes no closing zero, so the buffer needs room for one character more than
      // CB_GETLBTEXTLEN reports.
      out[text.size()] = 0;
      return (LRESULT)text.size();
    }
    case CB_FINDSTRINGEXACT:
      return FindExact(c, wParam, reinterpret_cast<const WCHAR*>(lParam));
    case CB_SHOWDROPDOWN:
      c.dropped = wParam != 0;
      // Opening or closing the list starts the highlight at the selection again, so an earlier
      // highlight is forgotten.
      c.highlight = c.selection;
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c.dropped ? TRUE : FALSE;
    default:
      return 0;
  }
}

// The check mark changes before the notification, so a handler that sends BM_GETCHECK gets the new
// state. A plain CheckBox isn't changed: the program sets its mark in answer to BN_CLICKED.
void Click(Control& c) {
  if (!Enabled(c)) return;
  if (c.kind == Kind::AutoCheckBox) c.check = c.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  Notify(c, BN_CLICKED);
}

LRESULT ButtonMessage(Control& c, UINT message, WPARAM wParam) {
  switch (message) {
    case BM_GETCHECK:
      // Buttons without a check mark always answer BST_UNCHECKED, whatever BM_SETCHECK was sent to
      // them.
      return c.kind == Kind::CheckBox || c.kind == Kind::AutoCheckBox ? c.check : BST_UNCHECKED;
    case BM_SETCHECK:
      if (c.kind == Kind::CheckBox || c.kind == Kind::AutoCheckBox) c.check = (UINT)wParam;
      return 0;
    case BM_CLICK:
      // The notification may end the dialog or destroy the control: nothing is touched after.
      if (c.kind != Kind::GroupBox) Click(c);
      return 0;
    default:
      return 0;
  }
}

LRESULT CALLBACK ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = g_controls.find(hWnd);
  // Messages sent while CreateWindowExW still runs, such as WM_CREATE, come before the control has
  // its entry and get the default handling. The same holds after ForgetControls.
  if (it == g_controls.end()) return DefWindowProcW(hWnd, message, wParam, lParam);
  Control& c = it->second;
  if (message == WM_NCDESTROY) {
    // This ends c, so nothing may use it from here on.
    g_controls.erase(it);
    return 0;
  }
  // A combo box answers everything else with 0 and never reaches DefWindowProcW, which also keeps
  // WM_CLOSE from destroying it.
  if (c.kind == Kind::ComboBox) return ComboMessage(c, message, wParam, lParam);
  if (message >= BM_GETCHECK && message <= BM_CLICK) return ButtonMessage(c, message, wParam);
  // A control never closes on its own: WM_CLOSE belongs to the dialog.
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void RegisterOnce(const WCHAR* name, HINSTANCE instance) {
  // Each call of RegisterControlClasses comes through here again; a class that is already known,
  // in whatever case, is left as it is.
  if (FindClass(name)) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// Tells whether the template item is a supported control; kind counts only when the result is
// true.
bool KindOf(const DialogItemTemplate& item, Kind& kind) {
  if (!item.className) return false;
  const std::u16string name = FoldCase(item.className);
  if (name == u"button") {
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared as a whole.
    switch (item.style & BS_TYPEMASK) {
      case BS_PUSHBUTTON: kind = Kind::PushButton; return true;
      case BS_DEFPUSHBUTTON: kind = Kind::DefPushButton; return true;
      case BS_CHECKBOX: kind = Kind::CheckBox; return true;
      case BS_AUTOCHECKBOX: kind = Kind::AutoCheckBox; return true;
      case BS_GROUPBOX: kind = Kind::GroupBox; return true;
      default: return false;
    }
  }
  if (name == u"combobox") {
    kind = Kind::ComboBox;
    // The low two bits hold the type of combo box. Only the drop-down list is supported, so one
    // with an edit field is refused.
    return (item.style & 0x3u) == CBS_DROPDOWNLIST;
  }
  if (name == u"static") {
    kind = Kind::Static;
    return true;
  }
  return false;
}

}  // namespace

// The pointer holds only until the control gets WM_NCDESTROY or ForgetControls runs.
Control* FindControl(HWND hWnd) {
  auto it = g_controls.find(hWnd);
  return it == g_controls.end() ? nullptr : &it->second;
}

// Keeps the order of the dialog's own list and leaves out controls that have been destroyed.
std::vector<Control*> ControlsOf(const Dialog& dialog) {
  std::vector<Control*> out;
  for (HWND hWnd : dialog.controls)
    if (Control* c = FindControl(hWnd)) out.push_back(c);
  return out;
}

void RegisterControlClasses(HINSTANCE instance) {
  RegisterOnce(kButtonClass, instance);
  RegisterOnce(kComboClass, instance);
  RegisterOnce(kStaticClass, instance);
}

HWND CreateControl(HWND dialog, const DialogItemTemplate& item, HINSTANCE instance) {
  Kind kind;
  if (!KindOf(item, kind)) return nullptr;
  Rect rect = UnitsToPixels(item.x, item.y, item.cx, item.cy);
  int dropHeight = 0;
  if (kind == Kind::ComboBox) {
    // A combo box template gives its height with the list open. That height is kept for the list,
    // and the closed field gets a fixed one.
    dropHeight = rect.h;
    rect.h = kComboFieldHeight;
  }
  // Controls are drawn by their dialog: their own windows are never shown.
  const DWORD style = item.style & ~WS_VISIBLE;
  HWND hWnd = CreateWindowExW(0, item.className, item.text ? item.text : u"", style, rect.x, rect.y,
                              rect.w, rect.h, dialog, reinterpret_cast<HMENU>((uintptr_t)item.id), instance,
                              nullptr);
  if (!hWnd) return nullptr;
  // The entry can only be made now, as its key is the new window's handle. The original style
  // stays in it, with the visibility the window itself doesn't show.
  Control& c = g_controls[hWnd];
  c.handle = hWnd;
  c.dialog = dialog;
  c.id = item.id;
  c.kind = kind;
  c.style = item.style;
  c.visible = (item.style & WS_VISIBLE) != 0;
  c.rect = rect;
  c.dropHeight = dropHeight;
  return hWnd;
}

// Drops the states only; the windows stay, and their messages then go to DefWindowProcW.
void ForgetControls() { g_controls.clear(); }

bool Interactive(const Control& c) { return c.kind != Kind::GroupBox && c.kind != Kind::Static; }

// The window's style is the one place for this state, so EnableWindow takes effect without
// touching the Control.
bool Enabled(const Control& c) { return IsWindowEnabled(c.handle) != FALSE; }

bool IsPushButton(const Control& c) { return c.kind == Kind::PushButton || c.kind == Kind::DefPushButton; }

// The text is the window's title, so SetWindowTextW changes what the control shows. A control
// whose window is gone gives an empty text.
std::u16string TextOf(const Control& c) {
  Window* window = FindWindowRecord(c.handle);
  return window ? window->title : std::u16string();
}

// Waits until the dialog has handled WM_COMMAND, and that may destroy the control, so callers must
// not use c afterwards. The id is in the low word and the code in the high word.
void Notify(const Control& c, WORD code) {
  SendMessageW(c.dialog, WM_COMMAND, MAKEWPARAM(c.id, code), reinterpret_cast<LPARAM>(c.handle));
}

}  // namespace host::dialog

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  // True when the window is already in the wanted state: enabled and asked to enable compares
  // false with false. Then no WM_ENABLE is sent. The result is always whether it was disabled
  // before.
  if (wasDisabled == !bEnable) return wasDisabled;
  if (bEnable)
    window->style &= ~WS_DISABLED;
  else
    window->style |= WS_DISABLED;
  host::Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// A stale handle counts as not enabled, so Click ignores a control whose window is gone.
BOOL IsWindowEnabled(HWND hWnd) {
  host::Window* window = host::FindWindowRecord(hWnd);
  return window && !(window->style & WS_DISABLED);
}
