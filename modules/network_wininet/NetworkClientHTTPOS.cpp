#include "network_wininet/NetworkClientHTTPOS.h"

#include <cstring>

#include <wininet.h>

#include "ResultCodes.h"

CNetworkClientHTTPOS::CNetworkClientHTTPOS(SharedInfos* pSharedInfos) : CNetworkClientHTTP(pSharedInfos) {}

CNetworkClientHTTPOS::~CNetworkClientHTTPOS() {}

HRESULT CNetworkClientHTTPOS::Create() { return K_OK; }

HRESULT CNetworkClientHTTPOS::Release() {
  Close();
  return K_OK;
}

HRESULT CNetworkClientHTTPOS::Close() { return K_OK; }

HRESULT CNetworkClientHTTPOS::Request(const WCHAR* pszUrl) {
  BYTE reply[NETWORK_HTTP_REPLY_BUFFER];
  memset(reply, 0, sizeof reply);

  HINTERNET hInternet = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!hInternet) return K_FAIL;
  HINTERNET hUrl = InternetOpenUrlW(hInternet, pszUrl, nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!hUrl) {
    InternetCloseHandle(hInternet);
    return K_FAIL;
  }
  // One read: a longer reply is cut, and the last byte of the buffer stays the terminator.
  DWORD dwRead = 0;
  BOOL bRead = InternetReadFile(hUrl, reply, sizeof reply - 1, &dwRead);
  if (bRead && m_pfCallback) m_pfCallback(reply, dwRead, m_pUserData);
  InternetCloseHandle(hUrl);
  InternetCloseHandle(hInternet);
  // A failed read is an error, so that whoever waits for the reply is not left waiting.
  return bRead ? K_OK : K_FAIL;
}
