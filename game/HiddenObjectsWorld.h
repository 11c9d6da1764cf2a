// The hidden-object game's world.
#pragma once

#include "ManagedWorld.h"

class CBackground;
class CMenuDialog;

// Screen states the panels and the mini-games ask for.
enum PanelScreenState {
  eStateMainMenu = 10,
  eStateLoadMoreBonus = 14,
  eStateObjective = 34,
};

class CHiddenObjectsWorld : public CManagedWorld {
 public:
  CHiddenObjectsWorld();
  ~CHiddenObjectsWorld() override;

  HRESULT OnEvent(int event) override;
  HRESULT LoadOptions(const WCHAR* appName) override;
  HRESULT SaveOptions() override;

  HRESULT OnPointerDown(float x, float y, int id) override;
  HRESULT OnPointerMove(float x, float y, int id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, int id) override;
  HRESULT OnPinch() override;
  HRESULT OnZoomStep(float step) override;

  // A finished game whose time the score service has not had yet: the menu offers the upload.
  virtual bool HasScoresToUpload();

  // ---- Tile panels and mini-games ----
  // What the more-games and bonus panels and the mini-games ask of the world.
  // The state at once (defer 0, or in developer mode while Control is held) or at the end of
  // the frame's render; a click in progress is forgotten and the busy flags cleared.
  virtual void SetState(int nState, int bDefer);
  // An address is kept to open when the player confirms quitting, and the quit page is shown;
  // only web addresses are kept. Null opens the kept address now (the quit itself).
  virtual void OpenUrl(const WCHAR* szAddress);
  // The kept address opened, then the program ends.
  virtual void Quit();
  // The level replayed alone from the bonus panel.
  virtual HRESULT OnPlayBonus(int nLevel);
  // Back to the bonus panel after a replayed mini-game.
  virtual void OpenMoreBonus();

  int m_nState;
  int m_nPreviousState;
  int m_nNextState;
  int m_nLevelBusy;
  int m_nTooltipBusy;
  CMenuDialog* m_pMenuDialog;
  CBackground* m_pBackground;
};

// The game world behind a shared record, or null.
CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos);
// An address the shell may open: "http://" or "https://" and something after it.
bool IsWebAddress(const WCHAR* szAddress);
