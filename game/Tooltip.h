// The base of the close-up panels over the hidden-object scene: a small screen of its own that
// slides in when its zone is clicked and slides out again. The action and items kinds derive
// from it; the base is never created. The levels and their actions lock, open, close and reveal
// tooltips through it.
#pragma once

#include <windows.h>

#include "Screen.h"
#include "SubObjectFades.h"

class CLevelAction;

enum TooltipState {
  eTooltipOpen = 0,
  eTooltipClosed = 1,
  eTooltipOpening = 2,
  eTooltipClosing = 3,
};

// Sub-object numbers in a tooltip.
#define TOOLTIP_KIND_ZONE 2u
#define TOOLTIP_KIND_BUTTON 4u
#define TOOLTIP_KIND_BLOCKER 11u
#define TOOLTIP_NO_OBJECT 0xFFFFu

// The completion and event actions in their stored order.
enum {
  eTooltipSetLevelParam,
  eTooltipShow,
  eTooltipHide,
  eTooltipClearToFind,
  eTooltipSetToFind,
  eTooltipActionCount,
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

  // The screen's meshes, reset and scaled to the virtual screen.
  HRESULT Create() override;
  HRESULT Release() override;
  // Closes the tooltip when its zone button is clicked while it is open.
  HRESULT OnClick(float x, float y) override;
  HRESULT SaveState(CStream* pStream) override;
  // Counts are bounded by the stream and the tooltip's own zones.
  HRESULT LoadState(CStream* pStream) override;
  // The screen definition, then the common head of the tooltip file; zone objects are checked
  // against the sub-objects.
  HRESULT ReadDefinition(CStream* pStream) override;
  // Every sub-object but the skipped one takes its snapshot flags back at once.
  bool ApplyFlagsSnapshot(DWORD nState, int iSkip) override;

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
  // 3 while the panel slides or a sub-object fades, else 0.
  virtual int UpdateFade();
  virtual void RenderPanel();
  virtual HRESULT OnClickZone(float x, float y);

  // Open or opening becomes closing (0); otherwise nothing changes and the answer is not 0.
  HRESULT RequestClose();
  // Closed, panel fade 0.
  void Reset();
  void PlaySound();
  int PeekQueued() const;
  void PopQueued();
  DWORD QueueText(int nId);
  // The panel drawn into a tutorial page, slid in place or not.
  void RenderInMenu(bool bSlide);
  WORD OpenSound();
  // The scale of the panel to the virtual screen, and the x its display object is moved by.
  float PanelScale() const;
  float PanelOffset(float fFactor) const;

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
  // 0 closed ... 1 open.
  float m_fPanelFade;

 protected:
  // The hit test of sub-object i at the pointer and at the press, the pick mesh placed first.
  bool IsHit(DWORD i);
  void PlacePickObject();
  // The sub-objects' own fades; true when one ran.
  bool StepObjectFades();
  // Draws every display group that fades or is visible, white at its alpha.
  void RenderGroups();
  void RenderPickGroup(DWORD i, DWORD dwColor);
  // The first zone object that is to find, not found, of number kind, and hit; -1 none.
  int FindHitButton();
  bool IsZoneObject(WORD wObject) const;
  // The kinds' reading helpers: the five completion or event lists.
  HRESULT ReadActions(CStream* pStream, CLevelAction** ppActions);
  // SetLevelParam takes iLevelArgument, the others -1.
  void RunActions(CLevelAction** ppActions, int iLevelArgument);
  static void FreeActions(CLevelAction** ppActions);
  void PlayIndexedSound(WORD wSound);
  // The scene the tooltip's zones stand for when it is the current level and a scene.
  class CLevelScene* CurrentScene() const;
  void FreeQueue();
  // "%s_tooltip_%d.obj.3dx" and ".col.3dx" into the display and pick meshes.
  HRESULT LoadPanelModels();
};

// Where the scene's sub-objects show through the current level's menubar and the panel's slide.
float TooltipMenubarWidth(SharedInfos* pSharedInfos);
