// The HTTP client over WinINet: each request opens and closes its own handles.
#pragma once

#include <windows.h>

#include "net/NetworkClientHTTP.h"

// Bytes of the reply buffer: the longest reply kept, plus its terminator.
#define NETWORK_HTTP_REPLY_BUFFER 16536

class CNetworkClientHTTPOS : public CNetworkClientHTTP {
 public:
  explicit CNetworkClientHTTPOS(SharedInfos* pSharedInfos);
  ~CNetworkClientHTTPOS() override;

  HRESULT Create() override;
  HRESULT Release() override;
  // Blocks until the first piece of the reply (at most 16,535 bytes) has come and been handed
  // to the callback. 0x80000001 when the server cannot be reached or the reply cannot be read;
  // the callback is then not called.
  HRESULT Request(const WCHAR* pszUrl) override;
  virtual HRESULT Close();
};
