// The base of the close-up panels over the hidden-object scene: a small screen of its own that
// opens over its zone and closes again. The action and items kinds derive from it; the base is
// never created. The levels and their actions lock, open, close and reveal tooltips through it.
#pragma once

#include <windows.h>

#include "Screen.h"

enum TooltipState {
  eTooltipOpen = 0,
  eTooltipClosed = 1,
  eTooltipOpening = 2,
  eTooltipClosing = 3,
};

// The head every kind's zone begins with.
struct TooltipZone {
  WORD m_wZoneObject;  // sub-object of the tooltip, 0xFFFF none
  WORD m_wKey;
  // The scene sub-object the zone stands for.
  WORD m_wKey2;
};

class CTooltip : public CScreen {
 public:
  // Type eTypeTooltip, closed, unlocked.
  CTooltip(SharedInfos* pSharedInfos, WORD wIndex);
  ~CTooltip() override;

  // Open or opening.
  virtual bool IsOpen();
  // The kinds make their own record and zones; the base has none.
  virtual HRESULT AllocRecord();
  virtual void* GetRecord();
  virtual HRESULT AllocZones(DWORD nZones);
  virtual TooltipZone* GetZone(DWORD i);
  // The zone object of the first zone whose object exists and whose keys match, else -1.
  virtual int FindZoneObject(int nKey, int nKey2);
  // Reveals the zone of those keys: the zone object's index, or -1 when none.
  virtual int RevealObject(int nKey, int nKey2, int bFade);
  // The action kind runs its outcome once every zone is revealed; true when it did.
  virtual bool CheckCompleted();
  virtual bool Open(int nKey);
  virtual void ShowZoneHint();
  // Non-zero while the panel slides.
  virtual int UpdateFade();
  virtual void RenderPanel();
  virtual HRESULT OnClickZone(float x, float y);

  // Takes no click, draws no panel and keeps its zone closed.
  BYTE m_bLocked;
  BYTE m_bCompleted;
  DWORD m_nTooltipState;
  float m_fSlide;
  int* m_pTextQueue;
  DWORD m_nTextQueue;
  // The kind's record (its first WORD is the open sound) and its zones.
  void* m_pRecord;
  void* m_pZones;
  DWORD m_nZones;
};
