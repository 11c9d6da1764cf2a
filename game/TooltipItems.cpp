/*
 * Lets the player apply an item picked in the scene to a zone of the close-up panel. Open stores
 * the item's key in m_nHeldItem, and OnClick looks for a hit zone that accepts it. A use goes
 * through OnItemUsed, which counts down the matching zones of every items tooltip in the world,
 * then fires this tooltip's armed events whose zones are used up. A click that uses nothing can
 * bring the zone's wrong text. The held item, remaining uses and armed flags are saved on top of
 * the base state.
 */
#include "TooltipItems.h"

#include <new>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelAction.h"
#include "LevelScene.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "mesh/3DObject.h"

namespace {

// Bytes of a zone's items with no key, and of an event with no zone and empty lists.
const DWORD kZoneItemsMinimum = 2 + 2 + 4 + 2 + 4 + 2 + 4;
// 13 bytes, the action count standing for one byte per empty list; a zone takes 20. They bound the
// stored counts: 3 zones need at least 60 more bytes in the stream.
const DWORD kEventMinimum = 2 + 4 + eTooltipActionCount + 2;

}  // namespace

CTooltipItems::CTooltipItems(SharedInfos* pSharedInfos, WORD wIndex)
    : CTooltip(pSharedInfos, wIndex), m_nHeldItem(-1), m_pEvents(nullptr), m_nEvents(0) {
  m_nType = eTypeTooltipItems;
}

CTooltipItems::~CTooltipItems() { FreeZonesAndEvents(); }

void CTooltipItems::FreeZonesAndEvents() {
  TooltipItemsZone* zones = Zones();
  // The key arrays belong to the zones and must go before the array that holds their pointers.
  // Pointers and counts are reset below, so a second call finds nothing to free.
  for (DWORD i = 0; zones && i < m_nZones; ++i) delete[] zones[i].m_pKeys;
  delete[] zones;
  m_pZones = nullptr;
  m_nZones = 0;
  for (DWORD e = 0; m_pEvents && e < m_nEvents; ++e) {
    delete[] m_pEvents[e].m_pZones;
    FreeActions(m_pEvents[e].m_actions);
  }
  delete[] m_pEvents;
  m_pEvents = nullptr;
  m_nEvents = 0;
  delete static_cast<TooltipItemsRecord*>(m_pRecord);
  m_pRecord = nullptr;
}

HRESULT CTooltipItems::Release() {
  FreeZonesAndEvents();
  return CTooltip::Release();
}

HRESULT CTooltipItems::AllocRecord() {
  // Frees the zones and events as well, so this has to run before AllocZones; called after it, the
  // new zones would be lost.
  FreeZonesAndEvents();
  m_pRecord = new (std::nothrow) TooltipItemsRecord();
  return m_pRecord ? K_OK : K_OUT_OF_MEMORY;
}

HRESULT CTooltipItems::AllocZones(DWORD nZones) {
  if (!nZones) return K_OK;
  // The pointer is overwritten, so earlier zones must already be freed. The () zeroes each zone,
  // which leaves a null key array that can be deleted if reading stops early.
  m_pZones = new (std::nothrow) TooltipItemsZone[nZones]();
  if (!m_pZones) return K_OUT_OF_MEMORY;
  m_nZones = nZones;
  return K_OK;
}

TooltipZone* CTooltipItems::GetZone(DWORD i) { return m_pZones && i < m_nZones ? &Zones()[i] : nullptr; }

bool CTooltipItems::Accepts(const TooltipItemsZone& zone, DWORD nKey) const {
  for (WORD k = 0; k < zone.m_nKeys; ++k)
    if (zone.m_pKeys[k] == nKey) return true;
  return false;
}

// ---- The file ----

HRESULT CTooltipItems::ReadZoneItems(CStream* pStream, TooltipItemsZone* z) {
  WORD keys = 0;
  if (!ReadValue(pStream, &keys) || !StreamHolds(pStream, keys, sizeof(DWORD))) return K_FAIL;
  if (keys) {
    z->m_pKeys = new (std::nothrow) DWORD[keys];
    if (!z->m_pKeys) return K_OUT_OF_MEMORY;
    // Array and count are on the zone before the read, so a failure leaves them for
    // FreeZonesAndEvents.
    z->m_nKeys = keys;
    if (!pStream->Read(z->m_pKeys, sizeof(DWORD), keys)) return K_FAIL;
  }
  return ReadValue(pStream, &z->m_wUses) && ReadValue(pStream, &z->m_nUseText) && ReadValue(pStream, &z->m_wUseSound) &&
                 ReadValue(pStream, &z->m_nWrongText) && ReadValue(pStream, &z->m_wWrongSound) &&
                 ReadValue(pStream, &z->m_nLastUseText)
             ? K_OK
             : K_FAIL;
}

HRESULT CTooltipItems::ReadEvent(CStream* pStream, TooltipEvent* e) {
  WORD zones = 0;
  if (!ReadValue(pStream, &zones) || !StreamHolds(pStream, zones, sizeof(WORD))) return K_FAIL;
  if (zones) {
    e->m_pZones = new (std::nothrow) WORD[zones];
    if (!e->m_pZones) return K_OUT_OF_MEMORY;
    e->m_nZones = zones;
    if (!pStream->Read(e->m_pZones, sizeof(WORD), zones)) return K_FAIL;
    // FireReadyEvents indexes the zone array with these numbers unchecked, so one out of range
    // fails the whole definition here.
    for (WORD k = 0; k < zones; ++k)
      if (e->m_pZones[k] >= m_nZones) return K_FAIL;
  }
  if (!ReadValue(pStream, &e->m_nEventText) || ReadActions(pStream, e->m_actions) != K_OK) return K_FAIL;
  return ReadValue(pStream, &e->m_wEventSound) ? K_OK : K_FAIL;
}

HRESULT CTooltipItems::ReadDefinition(CStream* pStream) {
  if (CTooltip::ReadDefinition(pStream) != K_OK) return K_FAIL;
  if (!StreamHolds(pStream, m_nZones, kZoneItemsMinimum)) return K_FAIL;
  for (DWORD i = 0; i < m_nZones; ++i)
    if (ReadZoneItems(pStream, &Zones()[i]) != K_OK) return K_FAIL;
  DWORD events = 0;
  if (!ReadValue(pStream, &events) || !StreamHolds(pStream, events, kEventMinimum)) return K_FAIL;
  if (events) {
    m_pEvents = new (std::nothrow) TooltipEvent[events]();
    if (!m_pEvents) return K_OUT_OF_MEMORY;
    m_nEvents = events;
    for (DWORD e = 0; e < events; ++e)
      if (ReadEvent(pStream, &m_pEvents[e]) != K_OK) return K_FAIL;
  }
  return LoadPanelModels();
}

void CTooltipItems::OnStartLevel() {
  AddGameSound(m_pSharedInfos, OpenSound(), false);
  for (DWORD i = 0; i < m_nZones; ++i) {
    AddGameSound(m_pSharedInfos, Zones()[i].m_wUseSound, false);
    AddGameSound(m_pSharedInfos, Zones()[i].m_wWrongSound, false);
  }
  for (DWORD e = 0; e < m_nEvents; ++e) AddGameSound(m_pSharedInfos, m_pEvents[e].m_wEventSound, false);
}

// ---- Items ----

bool CTooltipItems::Open(int nKey) {
  CTooltip::Open(nKey);
  // -1 brings no item, and an item held from before stays held.
  if (nKey == -1) return false;
  m_nHeldItem = nKey;
  return true;
}

void CTooltipItems::ResetPickMatrix() {
  if (!m_p3DObjectCollision) return;
  m_p3DObjectCollision->UseOwnMatrix();
  m_p3DObjectCollision->Identity();
}

// Spends the held item on the first zone of the object that takes it. The key splits into level
// and sub-object: 131077 is 2 x 65536 + 5, so level 2, object 5. It counts only while the world is
// on level 2 and the scene has more than 5 sub-objects; otherwise the item stays held.
bool CTooltipItems::UseHeldItemOn(DWORD nObject) {
  const DWORD held = (DWORD)m_nHeldItem;
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  CLevelScene* scene = CurrentScene();
  for (DWORD z = 0; z < m_nZones; ++z) {
    const TooltipItemsZone& zone = Zones()[z];
    if (zone.m_wZoneObject != nObject || !Accepts(zone, held)) continue;
    const DWORD level = held >> 16, sceneObject = held & 0xFFFF;
    if (!scene || !world || (int)level != world->m_nCurrentLevel || sceneObject >= scene->m_nSubObjects) continue;
    OnItemUsed(nObject, z, level, sceneObject, held);
    RequestClose();
    scene->MarkFound((int)sceneObject, false, 0xFFFF);
    ResetPickMatrix();
    m_nHeldItem = -1;
    return true;
  }
  return false;
}

HRESULT CTooltipItems::OnClick(float x, float y) {
  if (m_bLocked) return K_FAIL;
  if (m_nHeldItem == -1) return CTooltip::OnClick(x, y);
  PlacePickObject();
  int remembered = -1;
  // Tried from the last sub-object to the first until a hit decides: an accepting zone uses the
  // item, a button closes the panel, a blocker refuses the click. The first other hit is
  // remembered, and its wrong answer is given only when nothing decided. The item stays held after
  // a wrong click.
  for (DWORD i = m_nSubObjects; i-- > 0;) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (!(sub.m_nFlags & SUBOBJECT_VISIBLE) || !IsHit(i)) continue;
    if (sub.m_nParam == TOOLTIP_KIND_ZONE && UseHeldItemOn(i)) return K_OK;
    if (sub.m_nParam == TOOLTIP_KIND_BUTTON) {
      if (IsOpen()) RequestClose();
      return K_OK;
    }
    if (sub.m_nParam == TOOLTIP_KIND_BLOCKER) return K_FAIL;
    if (remembered < 0) remembered = (int)i;
  }
  for (DWORD z = 0; remembered >= 0 && z < m_nZones; ++z)
    if (Zones()[z].m_wZoneObject == (WORD)remembered) {
      RunEvent((DWORD)remembered, z);
      break;
    }
  ResetPickMatrix();
  if (IsOpen()) RequestClose();
  return K_FAIL;
}

void CTooltipItems::FireReadyEvents(CLevelScene* pScene) {
  for (DWORD e = 0; e < m_nEvents; ++e) {
    TooltipEvent& event = m_pEvents[e];
    if (!event.m_wArmed) continue;
    // Starts true, so an event with an empty zone list is ready at the first item used.
    bool used = true;
    for (WORD k = 0; k < event.m_nZones && used; ++k) used = Zones()[event.m_pZones[k]].m_wUses == 0;
    if (!used) continue;
    // Disarmed before the actions run, so that an action leading back here can't fire it again.
    event.m_wArmed = 0;
    if (event.m_nEventText != -1) pScene->QueueText(event.m_nEventText);
    RunActions(event.m_actions, -1);
    PlayIndexedSound(event.m_wEventSound);
  }
}

HRESULT CTooltipItems::OnItemUsed(DWORD nZoneObject, DWORD nZone, DWORD, DWORD, DWORD nKey) {
  CLevelScene* scene = CurrentScene();
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  if (!scene || !world) return K_FAIL;
  // Every items tooltip's zones that take the key count the use.
  for (DWORD t = 0; t < world->m_nTooltipCount; ++t) {
    CTooltipItems* tooltip = dynamic_cast<CTooltipItems*>(world->GetTooltip(t));
    for (DWORD z = 0; tooltip && z < tooltip->m_nZones; ++z) {
      TooltipItemsZone& zone = tooltip->Zones()[z];
      // Skipping a count of 0 keeps the WORD from wrapping to 65535.
      if (!tooltip->Accepts(zone, nKey) || zone.m_wUses == 0) continue;
      // A zone's object disappears with its last use. The fade flags go too, because RenderGroups
      // also draws groups that fade.
      if (--zone.m_wUses == 0 && zone.m_wZoneObject < tooltip->m_nSubObjects)
        tooltip->m_pSubObjects[zone.m_wZoneObject].m_nFlags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    }
  }
  if (nZone < m_nZones && Zones()[nZone].m_wZoneObject == nZoneObject) {
    const TooltipItemsZone& zone = Zones()[nZone];
    // With 2 uses, the first leaves 1 and gives m_nUseText; the second leaves 0 and gives
    // m_nLastUseText if one is set.
    const int text = zone.m_wUses == 0 && zone.m_nLastUseText != -1 ? zone.m_nLastUseText : zone.m_nUseText;
    if (text != -1) scene->QueueText(text);
    PlayIndexedSound(zone.m_wUseSound);
  }
  FireReadyEvents(scene);
  return K_OK;
}

HRESULT CTooltipItems::RunEvent(DWORD, DWORD nZone) {
  CLevelScene* scene = CurrentScene();
  if (!scene || nZone >= m_nZones) return K_FAIL;
  const TooltipItemsZone& zone = Zones()[nZone];
  if (zone.m_nWrongText != -1) scene->QueueText(zone.m_nWrongText);
  PlayIndexedSound(zone.m_wWrongSound);
  return K_OK;
}

void CTooltipItems::ShowZoneHint() {
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  if (!world || !world->m_pHint || m_nHeldItem == -1 || !m_p3DObject) return;
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    for (DWORD z = 0; z < m_nZones; ++z) {
      const TooltipItemsZone& zone = Zones()[z];
      if (zone.m_wZoneObject != i || !Accepts(zone, (DWORD)m_nHeldItem)) continue;
      const ScreenSubObject& sub = m_pSubObjects[i];
      const Matrix& m = *m_p3DObject->m_pMatrix;
      // The sub-object's own position plus the translation of the panel's matrix, with the menubar
      // width taken off x.
      const Vec3 at = {SubObjectValue(sub, 0) + m.m[12] - TooltipMenubarWidth(m_pSharedInfos),
                       SubObjectValue(sub, 1) + m.m[13], SubObjectValue(sub, 6) + m.m[14]};
      world->m_pHint->ShowHint(&at, 0.0f, 0.0f, 1);
      return;
    }
}

void CTooltipItems::RenderPanel() {
  if (m_bLocked) return;
  RenderGroups();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !data->m_bDeveloperMode || !data->m_bDebugOutlines) return;
  PlacePickObject();
  auto holdsItem = [&](DWORD i) {
    for (DWORD z = 0; m_nHeldItem != -1 && z < m_nZones; ++z)
      if (Zones()[z].m_wZoneObject == i && Accepts(Zones()[z], (DWORD)m_nHeldItem)) return true;
    return false;
  };
  // Zones that take the held item are left out here and drawn in a second pass, so their green
  // lies over the other colours.
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (!(sub.m_nFlags & SUBOBJECT_VISIBLE) || holdsItem(i)) continue;
    const DWORD color = sub.m_nParam == TOOLTIP_KIND_ZONE     ? 0xffc8c800u
                        : sub.m_nParam == TOOLTIP_KIND_BUTTON ? 0xffffffffu
                                                              : 0xff808080u;
    RenderPickGroup(i, color);
  }
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (holdsItem(i)) RenderPickGroup(i, 0xff00ff00u);
}

// ---- Profile ----

HRESULT CTooltipItems::SaveState(CStream* pStream) {
  // No counts are written for zones or events, so the state fits just the definition it was saved
  // with. LoadState must read in the same order.
  if (CTooltip::SaveState(pStream) != K_OK || !WriteValue(pStream, m_nHeldItem)) return K_FAIL;
  for (DWORD i = 0; i < m_nZones; ++i)
    if (!WriteValue(pStream, Zones()[i].m_wUses)) return K_FAIL;
  for (DWORD e = 0; e < m_nEvents; ++e)
    if (!WriteValue(pStream, m_pEvents[e].m_wArmed)) return K_FAIL;
  return K_OK;
}

HRESULT CTooltipItems::LoadState(CStream* pStream) {
  if (CTooltip::LoadState(pStream) != K_OK || !ReadValue(pStream, &m_nHeldItem)) return K_FAIL;
  for (DWORD i = 0; i < m_nZones; ++i)
    if (!ReadValue(pStream, &Zones()[i].m_wUses)) return K_FAIL;
  // The allocation leaves every event at 0, so none can fire until a value is read here.
  for (DWORD e = 0; e < m_nEvents; ++e)
    if (!ReadValue(pStream, &m_pEvents[e].m_wArmed)) return K_FAIL;
  return K_OK;
}
