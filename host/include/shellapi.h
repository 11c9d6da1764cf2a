// shell32: opening a document or a web address with the desktop's opener.
#pragma once

#include <windows.h>

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

// Only the verb "open" (or none) of an http:// or https:// address or of an existing local
// file, without parameters or folder, is carried out: xdg-open is started with the address or
// the file's absolute path as its one argument, and reaped when it ends. hProcess is always
// NULL. Anything else fails.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
