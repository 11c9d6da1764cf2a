// The items tooltip: its zones accept scene objects the player selected in the scene and uses
// them, each zone with a count of uses, and its events fire once a set of zones is used up.
#pragma once

#include <windows.h>

#include "Tooltip.h"

struct TooltipItemsZone : TooltipZone {
  // Level index x 65536 + scene sub-object index.
  DWORD* m_pKeys;
  WORD m_nKeys;
  WORD m_wUses;
  int m_nUseText;
  WORD m_wUseSound;
  int m_nWrongText;
  WORD m_wWrongSound;
  int m_nLastUseText;
};

struct TooltipEvent {
  WORD* m_pZones;
  WORD m_nZones;
  // Not 0 while the event has not fired; the profile gives it.
  WORD m_wArmed;
  int m_nEventText;
  CLevelAction* m_actions[eTooltipActionCount];
  WORD m_wEventSound;
};

struct TooltipItemsRecord {
  WORD m_wOpenSound;
};

class CTooltipItems : public CTooltip {
 public:
  CTooltipItems(SharedInfos* pSharedInfos, WORD wIndex);
  ~CTooltipItems() override;

  HRESULT Release() override;
  // Uses a held item on the zone it belongs to, or answers a wrong click on a zone.
  HRESULT OnClick(float x, float y) override;
  HRESULT SaveState(CStream* pStream) override;
  HRESULT LoadState(CStream* pStream) override;
  // The common head, the zones' items and the events, then the two models.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT AllocRecord() override;
  HRESULT AllocZones(DWORD nZones) override;
  TooltipZone* GetZone(DWORD i) override;
  // With a key other than -1 the key is held and the answer is true.
  bool Open(int nKey) override;
  void ShowZoneHint() override;
  void RenderPanel() override;
  virtual HRESULT OnItemUsed(DWORD nZoneObject, DWORD nZone, DWORD nLevel, DWORD nSceneObject, DWORD nKey);
  virtual HRESULT RunEvent(DWORD nZoneObject, DWORD nZone);

  bool Accepts(const TooltipItemsZone& zone, DWORD nKey) const;
  TooltipItemsZone* Zones() { return static_cast<TooltipItemsZone*>(m_pZones); }

  int m_nHeldItem;
  TooltipEvent* m_pEvents;
  DWORD m_nEvents;

 private:
  HRESULT ReadZoneItems(CStream* pStream, TooltipItemsZone* pZone);
  HRESULT ReadEvent(CStream* pStream, TooltipEvent* pEvent);
  void FreeZonesAndEvents();
  void FireReadyEvents(class CLevelScene* pScene);
  bool UseHeldItemOn(DWORD nObject);
  void ResetPickMatrix();
};
