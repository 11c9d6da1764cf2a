// UDP client and server of the network module: declared by the interface, without operations
// in this build.
#pragma once

#include <windows.h>

#include "ResultCodes.h"
#include "RootObject.h"

struct SharedInfos;

class CNetworkClientUDP : public CRootObject {
 public:
  explicit CNetworkClientUDP(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Create() { return K_OK; }
  virtual HRESULT Release() { return K_OK; }

  SharedInfos* m_pSharedInfos;
};

class CNetworkServerUDP : public CRootObject {
 public:
  explicit CNetworkServerUDP(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Create() { return K_OK; }
  virtual HRESULT Release() { return K_OK; }

  SharedInfos* m_pSharedInfos;
};
