// A blocking HTTP client of the network module: one GET per Request, the reply handed to a
// callback.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

// Receives the reply's bytes, terminated by a zero byte not counted in dwLength.
typedef void (*PFN_HTTPREPLY)(const BYTE* pData, DWORD dwLength, void* pUserData);

class CNetworkClientHTTP : public CRootObject {
 public:
  explicit CNetworkClientHTTP(SharedInfos* pSharedInfos);
  ~CNetworkClientHTTP() override;

  virtual HRESULT Create();
  virtual HRESULT Release();
  // Sends a GET to the address and waits for the reply; 0x80000001 here, where nothing can be sent.
  virtual HRESULT Request(const WCHAR* pszUrl);

  SharedInfos* m_pSharedInfos;
  void* m_pUserData;  // handed back to the callback untouched
  PFN_HTTPREPLY m_pfCallback;  // null: the reply is dropped
};
