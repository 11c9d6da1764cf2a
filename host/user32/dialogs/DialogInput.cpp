/*
 * Turns pointer, wheel and key events on one dialog into changes of focus, held button and combo
 * list, and into the messages the dialog receives. While a list is open, the press, move, release,
 * wheel and key-down handlers give it the event first. Buttons click on release: the down event
 * records m_held, and the matching up event sends BM_CLICK. The session keeps window handles, not
 * record pointers, and looks records up again, because a message may end the dialog or alter its
 * controls.
 */
#include "user32/dialogs/DialogInput.h"

namespace host::dialog {

DropList DropListOf(const Control& combo, const Dialog& dialog) {
  return LayOutDropList(combo.rect, combo.dropHeight, (int)combo.items.size(), dialog.clientHeight);
}

// With no focus yet, CheckFocus goes on to MoveFocus, which finds no current control and so lands
// on the first tab stop.
Session::Session(HWND dialog) : m_dialog(dialog) { CheckFocus(); }

Dialog* Session::Record() const { return FindDialog(m_dialog); }

// Every notification may end the dialog or change its controls: callers look again after one.
bool Session::Alive() const {
  Dialog* d = Record();
  return d && !d->ended;
}

bool Session::IsTabStop(const Control& c) const {
  return Interactive(c) && c.visible && (c.style & WS_TABSTOP) && Enabled(c);
}

void Session::CheckFocus() {
  Control* c = FindControl(m_focus);
  if (c && IsTabStop(*c)) return;
  // A focused control that was disabled or destroyed hands the focus on.
  MoveFocus(false);
}

// The flags run parallel to the controls, so the index from NextTabStop picks the handle. If the
// old focus is gone, the search starts from the first control, or the last when going backwards;
// with no tab stop at all the focus becomes null.
void Session::MoveFocus(bool backwards) {
  Dialog* d = Record();
  if (!d) return;
  std::vector<Control*> controls = ControlsOf(*d);
  std::vector<bool> stops;
  int current = -1;
  for (size_t i = 0; i < controls.size(); ++i) {
    stops.push_back(IsTabStop(*controls[i]));
    if (controls[i]->handle == m_focus) current = (int)i;
  }
  int next = NextTabStop(stops, current, backwards);
  FocusOn(next >= 0 ? controls[next]->handle : nullptr);
}

void Session::FocusOn(HWND hWnd) {
  if (hWnd == m_focus) return;
  if (Control* open = FindControl(Dropped())) CloseList(open->handle, -1);
  m_focus = hWnd;
}

HWND Session::Focus() {
  CheckFocus();
  return m_focus;
}

HWND Session::Pushed() { return m_held && m_heldInside ? m_held : nullptr; }

// The open list is found through the controls' dropped flags, not a field of the session. A combo
// that was disabled or hidden while open just loses its flag here, and no notification is sent.
HWND Session::Dropped() {
  Dialog* d = Record();
  if (!d) return nullptr;
  for (Control* c : ControlsOf(*d))
    if (c->kind == Kind::ComboBox && c->dropped) {
      if (Enabled(*c) && c->visible) return c->handle;
      c->dropped = false;  // disabled while open
    }
  return nullptr;
}

// Tries the focused push button, then the first DefPushButton, then whatever has the id IDOK. A
// disabled one can be returned; Press is what refuses it.
HWND Session::DefaultButton() {
  Control* focus = FindControl(Focus());
  if (focus && IsPushButton(*focus)) return focus->handle;
  Dialog* d = Record();
  if (!d) return nullptr;
  for (Control* c : ControlsOf(*d))
    if (c->kind == Kind::DefPushButton) return c->handle;
  return GetDlgItem(m_dialog, IDOK);
}

Control* Session::ControlAt(int x, int y) {
  Dialog* d = Record();
  if (!d) return nullptr;
  std::vector<Control*> controls = ControlsOf(*d);
  std::vector<HitTarget> targets;
  // One target per control keeps the indices equal. Enabled is not tested here, so a press on a
  // disabled control ends with it in PointerDown instead of reaching one beneath.
  for (Control* c : controls) targets.push_back({c->rect, Interactive(*c) && c->visible});
  int i = TargetAt(targets, x, y);
  return i >= 0 ? controls[i] : nullptr;
}

void Session::OpenList(Control& combo) {
  combo.dropped = true;
  combo.highlight = combo.selection;
  Dialog* d = Record();
  int visible = d ? DropListOf(combo, *d).visibleCount : 1;
  combo.firstVisible = ScrollToShow(combo.firstVisible, visible, combo.highlight, (int)combo.items.size());
  Notify(combo, CBN_DROPDOWN);
}

void Session::CloseList(HWND hWnd, int choice) {
  Control* combo = FindControl(hWnd);
  if (!combo || !combo->dropped) return;
  combo->dropped = false;
  // Worked out before the selection is overwritten, as it compares with the old one. Picking the
  // item already selected sends CBN_CLOSEUP alone; another item sends CBN_SELCHANGE after it, if
  // the dialog and combo are still there.
  const bool changed = choice >= 0 && choice < (int)combo->items.size() && choice != combo->selection;
  if (changed) combo->selection = choice;
  Notify(*combo, CBN_CLOSEUP);
  if (!changed || !Alive()) return;
  if (Control* again = FindControl(hWnd)) Notify(*again, CBN_SELCHANGE);
}

// With toEnd only the sign of delta counts. From no selection, a step in either direction picks
// item 0. Results are clamped, so in 5 items a page of 4 from item 3 gives 4, and a step that
// changes nothing sends no notification.
void Session::StepSelection(Control& combo, int delta, bool toEnd) {
  const int count = (int)combo.items.size();
  if (count == 0) return;
  int next;
  if (toEnd)
    next = delta < 0 ? 0 : count - 1;
  else if (combo.selection < 0)
    next = 0;
  else
    next = combo.selection + delta;
  if (next < 0) next = 0;
  if (next >= count) next = count - 1;
  if (next == combo.selection) return;
  combo.selection = next;
  Notify(combo, CBN_SELCHANGE);
}

void Session::ListKey(Control& combo, int virtualKey, bool alt) {
  Dialog* d = Record();
  const int count = (int)combo.items.size();
  const int page = d ? DropListOf(combo, *d).visibleCount : 1;
  // Only the highlight moves here; the selection waits for CloseList. A highlight of -1 counts as
  // no item: an arrow goes to item 0.
  int h = combo.highlight;
  switch (virtualKey) {
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        CloseList(combo.handle, combo.highlight);
        return;
      }
      h = h < 0 ? 0 : h + (virtualKey == VK_UP ? -1 : 1);
      break;
    case VK_PRIOR: h = (h < 0 ? 0 : h) - page; break;
    case VK_NEXT: h = (h < 0 ? 0 : h) + page; break;
    case VK_HOME: h = 0; break;
    case VK_END: h = count - 1; break;
    case VK_RETURN:
    case VK_F4:
    case VK_TAB:
      CloseList(combo.handle, combo.highlight);
      return;
    case VK_ESCAPE:
      CloseList(combo.handle, -1);
      return;
    default:
      return;
  }
  if (count == 0) return;
  if (h < 0) h = 0;
  if (h >= count) h = count - 1;
  combo.highlight = h;
  combo.firstVisible = ScrollToShow(combo.firstVisible, page, h, count);
}

// Enter and Escape press a button by id, as the dialog manager does: a disabled button does
// nothing, a missing one still sends the command.
void Session::Press(int id, HWND control) {
  Control* c = FindControl(control);
  if (c && !Enabled(*c)) return;
  SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void Session::PointerDown(int x, int y) {
  if (!Alive()) return;
  if (Control* open = FindControl(Dropped())) {
    Dialog* d = Record();
    DropList list = DropListOf(*open, *d);
    int item = DropListItemAt(list, open->firstVisible, (int)open->items.size(), x, y);
    if (item >= 0) {
      open->highlight = item;
    } else if (!list.rect.Contains(x, y)) {
      // A press outside the open list only closes it.
      CloseList(open->handle, -1);
    }
    // Stopping here keeps the press from the controls below: pressing the field of an open combo
    // closes the list and does not open it again.
    return;
  }
  Control* c = ControlAt(x, y);
  if (!c || !Enabled(*c)) return;
  if (c->style & WS_TABSTOP) FocusOn(c->handle);
  if (c->kind == Kind::ComboBox) {
    OpenList(*c);
    return;
  }
  m_held = c->handle;
  m_heldBySpace = false;
  m_heldInside = true;
}

void Session::PointerMove(int x, int y) {
  if (!Alive()) return;
  if (Control* open = FindControl(Dropped())) {
    Dialog* d = Record();
    int item = DropListItemAt(DropListOf(*open, *d), open->firstVisible, (int)open->items.size(), x, y);
    if (item >= 0) open->highlight = item;
    return;
  }
  if (m_held && !m_heldBySpace) {
    Control* c = FindControl(m_held);
    m_heldInside = c && c->rect.Contains(x, y);
  }
}

void Session::PointerUp(int x, int y) {
  if (!Alive()) return;
  if (Control* open = FindControl(Dropped())) {
    Dialog* d = Record();
    int item = DropListItemAt(DropListOf(*open, *d), open->firstVisible, (int)open->items.size(), x, y);
    // A release off the items, such as the one ending the click that opened the list, leaves it
    // open.
    if (item >= 0) CloseList(open->handle, item);
    return;
  }
  if (!m_held || m_heldBySpace) return;
  HWND held = m_held;
  // Cleared before the click is sent, so Pushed no longer reports the button while the message is
  // handled.
  m_held = nullptr;
  Control* c = FindControl(held);
  if (c && c->rect.Contains(x, y) && Enabled(*c)) SendMessageW(held, BM_CLICK, 0, 0);
}

void Session::Wheel(int notches) {
  if (!Alive() || notches == 0) return;
  if (Control* open = FindControl(Dropped())) {
    Dialog* d = Record();
    int visible = DropListOf(*open, *d).visibleCount;
    // Index -1 asks only for clamping, so the highlight may scroll out of view. Positive notches
    // move towards the first item.
    open->firstVisible = ScrollToShow(open->firstVisible - notches, visible, -1, (int)open->items.size());
    return;
  }
  Control* c = FindControl(Focus());
  if (c && c->kind == Kind::ComboBox) StepSelection(*c, -notches, false);
}

void Session::KeyDown(int virtualKey, bool shift, bool alt) {
  if (!Alive()) return;
  if (Control* open = FindControl(Dropped())) {
    const bool tab = virtualKey == VK_TAB;
    ListKey(*open, virtualKey, alt);
    if (tab && Alive()) MoveFocus(shift);
    return;
  }
  Control* focus = FindControl(Focus());
  switch (virtualKey) {
    case VK_TAB:
      // Drops a press begun with Space, so that the later release clicks nothing.
      m_held = nullptr;
      MoveFocus(shift);
      return;
    case VK_ESCAPE:
      Press(IDCANCEL, GetDlgItem(m_dialog, IDCANCEL));
      return;
    case VK_RETURN: {
      HWND button = DefaultButton();
      Control* c = FindControl(button);
      Press(c ? c->id : IDOK, button);
      return;
    }
    case VK_SPACE:
      if (focus && focus->kind != Kind::ComboBox) {
        m_held = focus->handle;
        m_heldBySpace = true;
        m_heldInside = true;
      }
      return;
    default:
      break;
  }
  if (!focus) return;
  if (focus->kind == Kind::ComboBox) {
    switch (virtualKey) {
      case VK_F4:
        OpenList(*focus);
        return;
      case VK_UP:
      case VK_DOWN:
        if (alt) {
          OpenList(*focus);
          return;
        }
        StepSelection(*focus, virtualKey == VK_UP ? -1 : 1, false);
        return;
      case VK_LEFT: StepSelection(*focus, -1, false); return;
      case VK_RIGHT: StepSelection(*focus, 1, false); return;
      case VK_HOME: StepSelection(*focus, -1, true); return;
      case VK_END: StepSelection(*focus, 1, true); return;
      case VK_PRIOR:
      case VK_NEXT: {
        Dialog* d = Record();
        int page = d ? DropListOf(*focus, *d).visibleCount : 1;
        StepSelection(*focus, virtualKey == VK_PRIOR ? -page : page, false);
        return;
      }
      default:
        return;
    }
  }
  // Arrows move between buttons and boxes, as within a group.
  if (virtualKey == VK_UP || virtualKey == VK_LEFT) MoveFocus(true);
  if (virtualKey == VK_DOWN || virtualKey == VK_RIGHT) MoveFocus(false);
}

void Session::KeyUp(int virtualKey) {
  if (virtualKey != VK_SPACE || !m_held || !m_heldBySpace) return;
  HWND held = m_held;
  m_held = nullptr;
  // The click is lost if the focus moved, or had to move, while Space was down.
  if (held == Focus()) SendMessageW(held, BM_CLICK, 0, 0);
}

void Session::Close() {
  if (Alive()) SendMessageW(m_dialog, WM_CLOSE, 0, 0);
}

}  // namespace host::dialog
