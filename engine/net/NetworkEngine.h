// The network module interface: the web-score service creates its HTTP clients through it.
// This base creates nothing; a back end supplies the clients and keeps them in the lists.
#pragma once

#include <windows.h>

#include "List.h"
#include "RootObject.h"
#include "net/NetworkClientHTTP.h"
#include "net/NetworkClientTCP.h"
#include "net/NetworkClientUDP.h"

struct SharedInfos;

class CNetworkEngine : public CRootObject {
 public:
  explicit CNetworkEngine(SharedInfos* pSharedInfos);
  ~CNetworkEngine() override;

  virtual HRESULT Load(HWND hWnd);
  // Releases and deletes every client and server still listed.
  virtual HRESULT Unload();
  virtual CNetworkClientHTTP* CreateClientHTTP(PFN_HTTPREPLY pfCallback, void* pUserData);
  virtual HRESULT ReleaseClientHTTP(CNetworkClientHTTP* pClient);
  virtual CNetworkClientTCP* CreateClientTCP();
  virtual HRESULT ReleaseClientTCP(CNetworkClientTCP* pClient);
  virtual CNetworkServerTCP* CreateServerTCP();
  virtual HRESULT ReleaseServerTCP(CNetworkServerTCP* pServer);
  virtual CNetworkClientUDP* CreateClientUDP();
  virtual HRESULT ReleaseClientUDP(CNetworkClientUDP* pClient);
  virtual CNetworkServerUDP* CreateServerUDP();
  virtual HRESULT ReleaseServerUDP(CNetworkServerUDP* pServer);

  SharedInfos* m_pSharedInfos;
  // The clients and servers made and not yet released, one list per kind ("Nertwork" is the
  // spelling the leak lines of the log print).
  CList m_listNertworkClientHTTP;
  CList m_listNertworkClientTCP;
  CList m_listNertworkServerTCP;
  CList m_listNertworkClientUDP;
  CList m_listNertworkServerUDP;
};
