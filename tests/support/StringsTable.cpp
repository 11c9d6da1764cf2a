/*
 * Packs the entries end to end into one text buffer, each closed by a 0 unit, and records the unit
 * offset where each one starts.
 */
#include "StringsTable.h"

#include <cstring>

#include "StringsManager.h"

void SetStrings(CStringsManager* pStrings, const std::vector<std::u16string>& entries) {
  pStrings->Release();
  size_t units = 0;
  for (const std::u16string& e : entries) units += e.size() + 1;
  // The spare unit and offset keep both arrays from being zero long for an empty list.
  pStrings->m_pText = new WCHAR[units + 1];
  pStrings->m_pOffsets = new DWORD[entries.size() + 1];
  size_t at = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    pStrings->m_pOffsets[i] = (DWORD)at;
    memcpy(pStrings->m_pText + at, entries[i].c_str(), (entries[i].size() + 1) * sizeof(WCHAR));
    at += entries[i].size() + 1;
  }
  pStrings->m_nCount = (DWORD)entries.size();
}
