/*
 * Holds one language's texts as a single block of units with a start offset for each entry, both
 * taken over from ReadTextTable and owned here until Free.
 */
#include "StringTable.h"

#include "ResultCodes.h"
#include "TextTable.h"

CStringTable::CStringTable(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_pText(nullptr), m_nTextLength(0), m_pOffsets(nullptr), m_nCount(0) {}

CStringTable::~CStringTable() { Free(); }

HRESULT CStringTable::Load(CStream* pStream) {
  TextTable table = {};
  if (!pStream || !ReadTextTable(pStream, &table)) return K_FAIL;
  // Comes after the read has succeeded; freeing first would lose the old strings on a failure.
  Free();
  m_pText = table.pText;
  m_nTextLength = table.dwTextLength;
  m_pOffsets = table.pOffsets;
  m_nCount = table.dwCount;
  return K_OK;
}

void CStringTable::Free() {
  delete[] m_pText;
  delete[] m_pOffsets;
  m_pText = nullptr;
  m_nTextLength = 0;
  m_pOffsets = nullptr;
  m_nCount = 0;
}

const WCHAR* CStringTable::GetString(DWORD i) const {
  if (i >= m_nCount || !m_pText || !m_pOffsets) return u"";
  return m_pText + m_pOffsets[i];
}
