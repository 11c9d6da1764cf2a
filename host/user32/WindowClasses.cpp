// Window classes, and the stock objects and resources a class description refers to.
#include "user32/WindowClasses.h"

#include <map>

#include "testing/Resets.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

// Classes by atom. FindClass hands out pointers into this map; they survive later registrations,
// as std::map never moves its nodes, but end when the class is unregistered or ResetClasses runs.
std::map<ATOM, WindowClass> g_classes;
// Only counts up: neither UnregisterClassW nor ResetClasses rewinds it, so an old atom can't come
// to name a newer class.
ATOM g_nextAtom = 0xC000;

// MAKEINTRESOURCE puts a 16-bit number where the pointer goes, so such a value must never be read
// as text. NULL passes this test too, hence the separate null checks in the callers.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Placeholders: there are no icons, cursors or GDI brushes behind these handles.
struct Placeholder {
  int unused;
} g_icon, g_cursor, g_stock[6];

}  // namespace

const WindowClass* FindClass(LPCWSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  if (IsAtom(nameOrAtom)) {
    auto it = g_classes.find((ATOM)reinterpret_cast<uintptr_t>(nameOrAtom));
    return it == g_classes.end() ? nullptr : &it->second;
  }
  std::u16string folded = FoldCase(nameOrAtom);
  // The map has no order by name, so each name is folded and compared. RegisterClassW refuses a
  // name that differs only in case, so at most one entry matches.
  for (auto& entry : g_classes)
    if (FoldCase(entry.second.name.c_str()) == folded) return &entry.second;
  return nullptr;
}

void ResetClasses() { g_classes.clear(); }

}  // namespace host

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
  // The atom test must come before the look at the first character, which would otherwise read
  // from an address that is really a number.
  if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
      host::IsAtom(lpWndClass->lpszClassName) || !lpWndClass->lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (host::FindClass(lpWndClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Stops before the 16-bit counter could wrap to 0, the result that means failure. The atoms
  // 0xC000 to 0xFFFE allow 16383 registrations.
  if (host::g_nextAtom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  host::WindowClass cls;
  cls.atom = host::g_nextAtom++;
  cls.name = lpWndClass->lpszClassName;
  cls.description = *lpWndClass;
  cls.description.lpszClassName = nullptr;  // the caller's text may not outlive the call
  cls.description.lpszMenuName = nullptr;
  ATOM atom = cls.atom;
  host::g_classes[atom] = std::move(cls);
  return atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  const host::WindowClass* cls = host::FindClass(lpClassName);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows remember their class by atom only, so a class must stay in the table while one of them
  // lives.
  if (host::ClassHasWindows(cls->atom)) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  host::g_classes.erase(cls->atom);
  return TRUE;
}

HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
  if (!lpIconName) return nullptr;
  return reinterpret_cast<HICON>(&host::g_icon);
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName) {
  if (!lpCursorName) return nullptr;
  return reinterpret_cast<HCURSOR>(&host::g_cursor);
}

HGDIOBJ GetStockObject(int i) {
  // WHITE_BRUSH is 0 and NULL_BRUSH is 5, which are exactly the bounds of the six placeholders.
  if (i < WHITE_BRUSH || i > NULL_BRUSH) return nullptr;
  return &host::g_stock[i];
}
