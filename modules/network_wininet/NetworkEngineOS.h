// The network module over the system's WinINet (MODULE_NETWORK "OS").
#pragma once

#include <windows.h>

#include "net/NetworkEngine.h"

class CNetworkEngineOS : public CNetworkEngine {
 public:
  // Publishes its device record (one zero word) as m_pNetworkDeviceInfos.
  explicit CNetworkEngineOS(SharedInfos* pSharedInfos);
  ~CNetworkEngineOS() override;

  HRESULT Load(HWND hWnd) override;
  HRESULT Unload() override;
  CNetworkClientHTTP* CreateClientHTTP(PFN_HTTPREPLY pfCallback, void* pUserData) override;
  HRESULT ReleaseClientHTTP(CNetworkClientHTTP* pClient) override;
  CNetworkClientTCP* CreateClientTCP() override;
  HRESULT ReleaseClientTCP(CNetworkClientTCP* pClient) override;
  CNetworkServerTCP* CreateServerTCP() override;
  HRESULT ReleaseServerTCP(CNetworkServerTCP* pServer) override;
  CNetworkClientUDP* CreateClientUDP() override;
  HRESULT ReleaseClientUDP(CNetworkClientUDP* pClient) override;
  CNetworkServerUDP* CreateServerUDP() override;
  HRESULT ReleaseServerUDP(CNetworkServerUDP* pServer) override;

 private:
  DWORD m_dwDeviceInfos;
};

// The TCP and UDP leaves: nothing beyond their bases in this build.
class CNetworkClientTCPOS : public CNetworkClientTCP {
 public:
  using CNetworkClientTCP::CNetworkClientTCP;
};

class CNetworkServerTCPOS : public CNetworkServerTCP {
 public:
  using CNetworkServerTCP::CNetworkServerTCP;
};

class CNetworkClientUDPOS : public CNetworkClientUDP {
 public:
  using CNetworkClientUDP::CNetworkClientUDP;
};

class CNetworkServerUDPOS : public CNetworkServerUDP {
 public:
  using CNetworkServerUDP::CNetworkServerUDP;
};
