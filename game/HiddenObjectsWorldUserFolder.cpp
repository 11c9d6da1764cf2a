// The user folder and the names of the files in it.
#include "HiddenObjectsWorld.h"

#include "ResultCodes.h"
#include "WideText.h"

namespace {

// The longest text the names are built in before they are checked against MAX_PATH.
const size_t kNameRoom = 2 * MAX_PATH;

bool CreateFolder(const WCHAR* path) {
  return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Every folder of an absolute or relative path ending in '/', from the first one down.
bool CreateFolderPath(const WCHAR* path) {
  WCHAR part[MAX_PATH];
  const size_t length = StrLenW(path);
  if (length == 0 || length >= MAX_PATH) return false;
  for (size_t i = 1; i < length; ++i) {
    if (path[i] != u'/' && path[i] != u'\\') continue;
    StrCopyW(part, i + 1, path);
    if (!CreateFolder(part)) return false;
  }
  return true;
}

}  // namespace

HRESULT CHiddenObjectsWorld::GetAppDataFolder(WCHAR* pszOut) {
  WCHAR value[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(u"APPDATA", value, MAX_PATH);
  // Room is kept for the '/' after it.
  if (n == 0 || n >= MAX_PATH - 1) return K_FAIL;
  FormatW(pszOut, MAX_PATH, u"%s/", value);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::CreateUserFolders(const WCHAR* pszBase, const WCHAR* pszFamily,
                                               const WCHAR* pszApplication) {
  WCHAR folder[kNameRoom];
  if (!CreateFolderPath(pszBase)) return K_FAIL;
  FormatW(folder, kNameRoom, u"%s%s/", pszBase, pszFamily);
  if (StrLenW(folder) >= MAX_PATH || !CreateFolder(folder)) return K_FAIL;
  FormatW(folder, kNameRoom, u"%s%s/%s/", pszBase, pszFamily, pszApplication);
  if (StrLenW(folder) >= MAX_PATH || !CreateFolder(folder)) return K_FAIL;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::GetUserFileName(const WCHAR* pszName, bool bForWriting, WCHAR* pszOut) {
  // Without an application name the files would land in the family folder itself.
  if (!pszName || !pszName[0] || !m_szAppName[0] || !m_szProductName[0]) return K_FAIL;
  WCHAR base[MAX_PATH];
  if (GetAppDataFolder(base) < 0) return K_FAIL;
  WCHAR path[kNameRoom];
  FormatW(path, kNameRoom, u"%s%s/%s/%s.v2.%s", base, m_szProductName, m_szAppName, m_szAppName, pszName);
  if (StrLenW(path) >= MAX_PATH) return K_FAIL;
  if (CreateUserFolders(base, m_szProductName, m_szAppName) < 0) return K_FAIL;
  if (!bForWriting) {
    WCHAR older[kNameRoom];
    FormatW(older, kNameRoom, u"%s%s/%s/%s.%s", base, m_szProductName, m_szAppName, m_szAppName, pszName);
    // Never over a file of the new name: that one is the newer save.
    if (StrLenW(older) < MAX_PATH) MoveFileW(older, path);
  }
  StrCopyW(pszOut, MAX_PATH, path);
  return K_OK;
}
