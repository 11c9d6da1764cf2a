/*
 * Makes and destroys the WinINet HTTP client and the TCP and UDP clients and servers, and keeps
 * each live object in the list of its kind. A create call allocates the object, runs its Create,
 * lists it and returns it, or returns null if one of these steps fails. The matching release call
 * takes the object off its list before destroying it, so a release call never deletes a pointer
 * that is not listed.
 */
#include "network_wininet/NetworkEngineOS.h"

#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "network_wininet/NetworkClientHTTPOS.h"

namespace {

// Creates the leaf, lists it and hands it out; null when it cannot be made or listed.
template <typename Leaf, typename Base>
Base* CreateListed(SharedInfos* si, CList& list) {
  Leaf* entry = new (std::nothrow) Leaf(si);
  if (!entry) return nullptr;
  // An entry that is not listed yet is unknown to the releasers, so it is undone here.
  if (entry->Create() < 0 || list.AddTail(static_cast<Base*>(entry)) < 0) {
    entry->Release();
    delete entry;
    return nullptr;
  }
  return entry;
}

// Removal comes first and doubles as the ownership test: a second release of the same pointer
// finds nothing in the list and returns K_OK without touching the object.
template <typename T>
HRESULT ReleaseListed(CList& list, T* entry) {
  if (!entry) return K_FAIL;
  // Not ours: left alone.
  if (list.Remove(entry) < 0) return K_OK;
  // The result is kept in a local because the object is gone after the delete.
  HRESULT hr = entry->Release();
  delete entry;
  return hr;
}

}  // namespace

CNetworkEngineOS::CNetworkEngineOS(SharedInfos* pSharedInfos) : CNetworkEngine(pSharedInfos), m_dwDeviceInfos(0) {
  if (pSharedInfos) pSharedInfos->m_pNetworkDeviceInfos = &m_dwDeviceInfos;
}

CNetworkEngineOS::~CNetworkEngineOS() {
  // Cleared only while it still points at this object's word, so a record published since by
  // another engine stays.
  if (m_pSharedInfos && m_pSharedInfos->m_pNetworkDeviceInfos == &m_dwDeviceInfos)
    m_pSharedInfos->m_pNetworkDeviceInfos = nullptr;
}

HRESULT CNetworkEngineOS::Load(HWND hWnd) { return CNetworkEngine::Load(hWnd); }

HRESULT CNetworkEngineOS::Unload() { return CNetworkEngine::Unload(); }

CNetworkClientHTTP* CNetworkEngineOS::CreateClientHTTP(PFN_HTTPREPLY pfCallback, void* pUserData) {
  CNetworkClientHTTPOS* client = new (std::nothrow) CNetworkClientHTTPOS(m_pSharedInfos);
  if (!client) return nullptr;
  if (client->Create() < 0) {
    client->Release();
    delete client;
    return nullptr;
  }
  // The callback is in place before the caller gets the client, and so before its first Request.
  client->m_pfCallback = pfCallback;
  client->m_pUserData = pUserData;
  if (m_listNertworkClientHTTP.AddTail(static_cast<CNetworkClientHTTP*>(client)) < 0) {
    client->Release();
    delete client;
    return nullptr;
  }
  return client;
}

HRESULT CNetworkEngineOS::ReleaseClientHTTP(CNetworkClientHTTP* pClient) {
  return ReleaseListed(m_listNertworkClientHTTP, pClient);
}

CNetworkClientTCP* CNetworkEngineOS::CreateClientTCP() {
  return CreateListed<CNetworkClientTCPOS, CNetworkClientTCP>(m_pSharedInfos, m_listNertworkClientTCP);
}

HRESULT CNetworkEngineOS::ReleaseClientTCP(CNetworkClientTCP* pClient) {
  return ReleaseListed(m_listNertworkClientTCP, pClient);
}

CNetworkServerTCP* CNetworkEngineOS::CreateServerTCP() {
  return CreateListed<CNetworkServerTCPOS, CNetworkServerTCP>(m_pSharedInfos, m_listNertworkServerTCP);
}

HRESULT CNetworkEngineOS::ReleaseServerTCP(CNetworkServerTCP* pServer) {
  return ReleaseListed(m_listNertworkServerTCP, pServer);
}

CNetworkClientUDP* CNetworkEngineOS::CreateClientUDP() {
  return CreateListed<CNetworkClientUDPOS, CNetworkClientUDP>(m_pSharedInfos, m_listNertworkClientUDP);
}

HRESULT CNetworkEngineOS::ReleaseClientUDP(CNetworkClientUDP* pClient) {
  return ReleaseListed(m_listNertworkClientUDP, pClient);
}

CNetworkServerUDP* CNetworkEngineOS::CreateServerUDP() {
  return CreateListed<CNetworkServerUDPOS, CNetworkServerUDP>(m_pSharedInfos, m_listNertworkServerUDP);
}

HRESULT CNetworkEngineOS::ReleaseServerUDP(CNetworkServerUDP* pServer) {
  return ReleaseListed(m_listNertworkServerUDP, pServer);
}
