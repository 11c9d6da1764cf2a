// The action tooltip: its zones are revealed one by one, usually as the scene's collection
// objects are found, and once every zone is revealed it runs its completion outcome.
#pragma once

#include <windows.h>

#include "Tooltip.h"

struct TooltipActionZone : TooltipZone {
  int m_nRevealText;
};

struct TooltipActionRecord {
  WORD m_wOpenSound;
  int m_nCompletionText;
  CLevelAction* m_actions[eTooltipActionCount];
  WORD m_wCompletionSound;
};

class CTooltipAction : public CTooltip {
 public:
  CTooltipAction(SharedInfos* pSharedInfos, WORD wIndex);
  ~CTooltipAction() override;

  HRESULT Release() override;
  HRESULT SaveState(CStream* pStream) override;
  HRESULT LoadState(CStream* pStream) override;
  // The common head, the reveal texts and the completion outcome, then the two models.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT AllocRecord() override;
  HRESULT AllocZones(DWORD nZones) override;
  TooltipZone* GetZone(DWORD i) override;
  // The base reveal, then the zone's reveal text queued.
  int RevealObject(int nKey, int nKey2, int bFade) override;
  bool CheckCompleted() override;
  void RenderPanel() override;

  TooltipActionRecord* Record() { return static_cast<TooltipActionRecord*>(m_pRecord); }

 private:
  void FreeRecord();
};
