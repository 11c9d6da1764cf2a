/*
 * Gives the network interface a base that opens no connection. Each factory answers null and each
 * matching release answers failure, so a caller must cope with having no client. Only Unload does
 * real work: it empties the five lists through one template, freeing whatever a derived engine has
 * put in them.
 */
#include "net/NetworkEngine.h"

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

namespace {

// Releases and deletes every entry, first to last, then reports a list left non-empty.
template <typename T>
void ReleaseAll(CList& list, const SharedInfos* si, const WCHAR* leakLine) {
  for (void* v = list.GetFirst(); v; v = list.RemoveCurrent()) {
    // The list holds untyped pointers, so T must be the class the entry was listed as. The node
    // keeps the deleted pointer until RemoveCurrent runs, so nothing may read the entry in
    // between.
    T* entry = static_cast<T*>(v);
    entry->Release();
    delete entry;
  }
  if (list.m_pFirst) PrintLog(si ? si->m_szLogPath : nullptr, false, leakLine);
}

}  // namespace

CNetworkEngine::CNetworkEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

CNetworkEngine::~CNetworkEngine() {}

HRESULT CNetworkEngine::Load(HWND) { return K_OK; }

// Answers K_OK whatever the entries' own releases answer. A second call finds empty lists and does
// nothing.
HRESULT CNetworkEngine::Unload() {
  const SharedInfos* si = m_pSharedInfos;
  ReleaseAll<CNetworkClientHTTP>(m_listNertworkClientHTTP, si,
                                 u"# CNetworkEngine::m_listNertworkClientHTTP detected memory leaks !\n");
  ReleaseAll<CNetworkClientTCP>(m_listNertworkClientTCP, si,
                                u"# CNetworkEngine::m_listNertworkClientTCP detected memory leaks !\n");
  ReleaseAll<CNetworkServerTCP>(m_listNertworkServerTCP, si,
                                u"# CNetworkEngine::m_listNertworkServerTCP detected memory leaks !\n");
  ReleaseAll<CNetworkClientUDP>(m_listNertworkClientUDP, si,
                                u"# CNetworkEngine::m_listNertworkClientUDP detected memory leaks !\n");
  ReleaseAll<CNetworkServerUDP>(m_listNertworkServerUDP, si,
                                u"# CNetworkEngine::m_listNertworkServerUDP detected memory leaks !\n");
  return K_OK;
}

CNetworkClientHTTP* CNetworkEngine::CreateClientHTTP(PFN_HTTPREPLY, void*) { return nullptr; }
// The pointer is not touched, so the object still belongs to the caller after this answer.
HRESULT CNetworkEngine::ReleaseClientHTTP(CNetworkClientHTTP*) { return K_FAIL; }
CNetworkClientTCP* CNetworkEngine::CreateClientTCP() { return nullptr; }
HRESULT CNetworkEngine::ReleaseClientTCP(CNetworkClientTCP*) { return K_FAIL; }
CNetworkServerTCP* CNetworkEngine::CreateServerTCP() { return nullptr; }
HRESULT CNetworkEngine::ReleaseServerTCP(CNetworkServerTCP*) { return K_FAIL; }
CNetworkClientUDP* CNetworkEngine::CreateClientUDP() { return nullptr; }
HRESULT CNetworkEngine::ReleaseClientUDP(CNetworkClientUDP*) { return K_FAIL; }
CNetworkServerUDP* CNetworkEngine::CreateServerUDP() { return nullptr; }
HRESULT CNetworkEngine::ReleaseServerUDP(CNetworkServerUDP*) { return K_FAIL; }
