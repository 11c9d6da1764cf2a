/*
 * Supplies an HTTP client that sends nothing: set-up and release succeed, every request fails, and
 * the callback is never called.
 */
#include "net/NetworkClientHTTP.h"

#include "ResultCodes.h"

CNetworkClientHTTP::CNetworkClientHTTP(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_pUserData(nullptr), m_pfCallback(nullptr) {}

CNetworkClientHTTP::~CNetworkClientHTTP() {}

HRESULT CNetworkClientHTTP::Create() { return K_OK; }

HRESULT CNetworkClientHTTP::Release() { return K_OK; }

HRESULT CNetworkClientHTTP::Request(const WCHAR*) { return K_FAIL; }
