#include "Tooltip.h"

#include "ResultCodes.h"

CTooltip::CTooltip(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex),
      m_bLocked(0),
      m_bCompleted(0),
      m_nTooltipState(eTooltipClosed),
      m_fSlide(0.0f),
      m_pTextQueue(nullptr),
      m_nTextQueue(0),
      m_pRecord(nullptr),
      m_pZones(nullptr),
      m_nZones(0) {
  m_nType = eTypeTooltip;
}

CTooltip::~CTooltip() {}

bool CTooltip::IsOpen() { return m_nTooltipState == eTooltipOpen || m_nTooltipState == eTooltipOpening; }
HRESULT CTooltip::AllocRecord() { return K_FAIL; }
void* CTooltip::GetRecord() { return m_pRecord; }
HRESULT CTooltip::AllocZones(DWORD) { return K_FAIL; }
TooltipZone* CTooltip::GetZone(DWORD) { return nullptr; }

int CTooltip::FindZoneObject(int nKey, int nKey2) {
  for (DWORD i = 0; i < m_nZones; ++i) {
    const TooltipZone* zone = GetZone(i);
    if (zone && zone->m_wZoneObject != 0xFFFF && zone->m_wKey == (WORD)nKey && zone->m_wKey2 == (WORD)nKey2)
      return zone->m_wZoneObject;
  }
  return -1;
}

// The panel's own behaviour belongs to the kinds.
int CTooltip::RevealObject(int, int, int) { return -1; }
bool CTooltip::CheckCompleted() { return false; }
bool CTooltip::Open(int) { return false; }
void CTooltip::ShowZoneHint() {}
int CTooltip::UpdateFade() { return 0; }
void CTooltip::RenderPanel() {}
HRESULT CTooltip::OnClickZone(float, float) { return K_FAIL; }
