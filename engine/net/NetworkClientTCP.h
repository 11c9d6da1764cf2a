// TCP client and server of the network module: declared by the interface, without operations
// in this build.
#pragma once

#include <windows.h>

#include "ResultCodes.h"
#include "RootObject.h"

struct SharedInfos;

class CNetworkClientTCP : public CRootObject {
 public:
  explicit CNetworkClientTCP(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Create() { return K_OK; }
  virtual HRESULT Release() { return K_OK; }

  SharedInfos* m_pSharedInfos;
};

class CNetworkServerTCP : public CRootObject {
 public:
  explicit CNetworkServerTCP(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Create() { return K_OK; }
  virtual HRESULT Release() { return K_OK; }

  SharedInfos* m_pSharedInfos;
};
