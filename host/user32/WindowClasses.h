// Registered window classes.
#pragma once

#include <string>

#include <windows.h>

namespace host {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  WNDCLASSW description = {};
};

// By name (ignoring case) or by the atom given as MAKEINTRESOURCE; nullptr when unknown.
const WindowClass* FindClass(LPCWSTR nameOrAtom);

}  // namespace host
