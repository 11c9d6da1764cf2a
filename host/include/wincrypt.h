// crypt32: the per-user data protection the program keeps its secrets with.
#pragma once

#include <windows.h>

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// Encrypts and authenticates the bytes with a random key of the user's own, kept readable by
// the user alone in the host's folder under the user's data folder (see GetEnvironmentVariableW
// "APPDATA") and made by the first protect call. The description is not kept; additional
// entropy and flags other than CRYPTPROTECT_UI_FORBIDDEN are refused with
// ERROR_NOT_SUPPORTED. pDataOut->pbData is freed with LocalFree.
BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                      CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);
// FALSE for a block made with another key, a changed block, or when the user has no key (none
// is made here). *ppszDataDescr, when asked for, receives null.
BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);
