// The network module interface: the web-score service creates its HTTP clients through it.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

class CNetworkEngine : public CRootObject {
 public:
  explicit CNetworkEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Load(HWND hWnd) = 0;
  virtual HRESULT Unload() = 0;

  SharedInfos* m_pSharedInfos;
};
