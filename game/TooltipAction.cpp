/*
 * Runs the close-up panel that completes itself once its zones are found. Reading the definition
 * fills one record and an array of zones, both held through the base's untyped pointers and cast
 * back here. RevealObject adds the zone's text to the base reveal, and CheckCompleted tests the
 * found flags and runs the outcome once. The completion text is part of the saved state, so a load
 * replaces the one from the definition.
 */
#include "TooltipAction.h"

#include <new>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "LevelAction.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"

CTooltipAction::CTooltipAction(SharedInfos* pSharedInfos, WORD wIndex) : CTooltip(pSharedInfos, wIndex) {
  m_nType = eTypeTooltipAction;
}

// The base destructor can't do this: it sees the record and zones as void pointers, and the
// overrides are gone by the time it runs.
CTooltipAction::~CTooltipAction() { FreeRecord(); }

void CTooltipAction::FreeRecord() {
  if (TooltipActionRecord* record = Record()) {
    FreeActions(record->m_actions);
    delete record;
  }
  m_pRecord = nullptr;
  delete[] static_cast<TooltipActionZone*>(m_pZones);
  m_pZones = nullptr;
  m_nZones = 0;
}

HRESULT CTooltipAction::Release() {
  FreeRecord();
  return CTooltip::Release();
}

HRESULT CTooltipAction::AllocRecord() {
  FreeRecord();
  TooltipActionRecord* record = new (std::nothrow) TooltipActionRecord();
  if (!record) return K_OUT_OF_MEMORY;
  // -1 means no text; the zero left by the () would be taken as a text number.
  record->m_nCompletionText = -1;
  m_pRecord = record;
  return K_OK;
}

HRESULT CTooltipAction::AllocZones(DWORD nZones) {
  delete[] static_cast<TooltipActionZone*>(m_pZones);
  m_pZones = nullptr;
  m_nZones = 0;
  if (!nZones) return K_OK;
  m_pZones = new (std::nothrow) TooltipActionZone[nZones]();
  if (!m_pZones) return K_OUT_OF_MEMORY;
  m_nZones = nZones;
  return K_OK;
}

TooltipZone* CTooltipAction::GetZone(DWORD i) {
  // Steps by the full TooltipActionZone size; indexing the array as TooltipZone would land at the
  // wrong address.
  return m_pZones && i < m_nZones ? &static_cast<TooltipActionZone*>(m_pZones)[i] : nullptr;
}

HRESULT CTooltipAction::ReadDefinition(CStream* pStream) {
  if (CTooltip::ReadDefinition(pStream) != K_OK) return K_FAIL;
  TooltipActionZone* zones = static_cast<TooltipActionZone*>(m_pZones);
  // The reveal texts stand together after the common head, one for each zone in order, so the base
  // must have made the zones first.
  for (DWORD i = 0; i < m_nZones; ++i)
    if (!ReadValue(pStream, &zones[i].m_nRevealText)) return K_FAIL;
  TooltipActionRecord* record = Record();
  if (!ReadValue(pStream, &record->m_nCompletionText) || ReadActions(pStream, record->m_actions) != K_OK ||
      !ReadValue(pStream, &record->m_wCompletionSound))
    return K_FAIL;
  return LoadPanelModels();
}

void CTooltipAction::OnStartLevel() {
  if (const TooltipActionRecord* record = Record()) {
    AddGameSound(m_pSharedInfos, record->m_wOpenSound, false);
    AddGameSound(m_pSharedInfos, record->m_wCompletionSound, false);
  }
}

int CTooltipAction::RevealObject(int nKey, int nKey2, int bFade) {
  const int object = CTooltip::RevealObject(nKey, nKey2, bFade);
  if (object < 0) return object;
  const TooltipActionZone* zones = static_cast<const TooltipActionZone*>(m_pZones);
  // The base returns just the sub-object, so the zone is looked up again by object and both keys.
  for (DWORD i = 0; i < m_nZones; ++i)
    if (zones[i].m_wZoneObject == (WORD)object && zones[i].m_wKey == (WORD)nKey && zones[i].m_wKey2 == (WORD)nKey2) {
      if (zones[i].m_nRevealText != -1) QueueText(zones[i].m_nRevealText);
      break;
    }
  return object;
}

bool CTooltipAction::CheckCompleted() {
  if (m_bCompleted) return false;
  for (DWORD i = 0; i < m_nZones; ++i) {
    const TooltipZone* zone = GetZone(i);
    // A zone without a valid sub-object doesn't hold completion back. With zones on objects 3,
    // 0xFFFF and 5, objects 3 and 5 decide; with no zones the first call completes.
    if (zone->m_wZoneObject == TOOLTIP_NO_OBJECT || zone->m_wZoneObject >= m_nSubObjects) continue;
    if (!(m_pSubObjects[zone->m_wZoneObject].m_nFlags & SUBOBJECT_FOUND)) return false;
  }
  TooltipActionRecord* record = Record();
  if (record) {
    if (record->m_nCompletionText != -1) QueueText(record->m_nCompletionText);
    CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
    RunActions(record->m_actions, world ? world->m_nCurrentLevel : -1);
    PlayIndexedSound(record->m_wCompletionSound);
  }
  m_bCompleted = 1;
  return true;
}

void CTooltipAction::RenderPanel() {
  if (m_bLocked) return;
  RenderGroups();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !data->m_bDeveloperMode || !data->m_bDebugOutlines) return;
  PlacePickObject();
  for (DWORD i = 0; i < m_nSubObjects; ++i) RenderPickGroup(i, 0xFFFFFFFF);
}

HRESULT CTooltipAction::SaveState(CStream* pStream) {
  if (CTooltip::SaveState(pStream) != K_OK) return K_FAIL;
  const TooltipActionRecord* record = Record();
  return WriteValue(pStream, record ? record->m_nCompletionText : -1) ? K_OK : K_FAIL;
}

HRESULT CTooltipAction::LoadState(CStream* pStream) {
  if (CTooltip::LoadState(pStream) != K_OK) return K_FAIL;
  // Read into a local so the stream moves past the value even when there is no record to take it.
  int text = -1;
  if (!ReadValue(pStream, &text)) return K_FAIL;
  if (TooltipActionRecord* record = Record()) record->m_nCompletionText = text;
  return K_OK;
}
