// The layer the four mini-games share: the answers that make the world treat a mini-game as a
// fixed screen without toolbar, hint or stars; the hand-back to the level flow after a win;
// the solve and skip charges; the mini-games' button bar; the param sounds; and the param
// records, which all begin with the fields below. A game derives from CLevelMiniGameOf with
// its own param record, keeps its won flag and an array of bar flags (one per bar id, in id
// order), and calls the helpers from its own operations.
#pragma once

#include <windows.h>

#include <type_traits>

#include "Level.h"
#include "ResultCodes.h"

class CMenuDialog;
class CStream;

// The mini-games' bar buttons, ids of the menu's button bar.
enum MiniGameBarId {
  eBarRestart = 0,
  // Kept hidden by every game.
  eBarUnused = 1,
  eBarSolveReady = 2,
  // Shown while the solve charge runs; takes no click.
  eBarSolveCharging = 3,
  eBarSkipReady = 4,
  eBarSkipCharging = 5,
};
// Ids 0 to 20: the games' buttons, then the pictures of the tutorial pages.
#define MINIGAME_BAR_COUNT 21

// The fields of every mini-game's param tail that the shared layer reads.
struct MiniGameParam : LevelParam {
  int m_nNextParam;  // -1 none
  // -1 none; the level count ends the game.
  int m_nNextLevel;
  WORD m_wWinSound;  // 0xFFFF none
  WORD m_wHintsGiven;
};

// What the hand-back waits for besides the win.
enum HandBackGate {
  // Match-three, sliding and jigsaw: the world neither shows nor goes to the objective view.
  eGateObjectiveView,
  // Shooting: the level is not in its exits state.
  eGateExitsState,
};

// Where a click on a mini-game went.
enum MiniGameClick {
  // A star or an exit took it: OnClick answers 0.
  eClickTaken,
  // The exits state or a running animation: OnClick answers 0x80000001.
  eClickIgnored,
  // The game runs the bar button's action (BAR_NONE for none), then its board click.
  eClickBoard,
};

class CLevelMiniGame : public CLevel {
 public:
  ~CLevelMiniGame() override;

  // The level's streams, any failure answered 0x80000001.
  HRESULT SaveState(CStream* pStream) override;
  HRESULT LoadState(CStream* pStream) override;
  // The zoom fixed at fit.
  int GetZoomMode() override;
  bool IsMissClickPenaltyOff() override;
  // The world neither pans nor zooms, and passes the pointer to the level.
  bool IsCameraFixed() override;
  bool IsMenubarHidden() override;
  bool IsToolbarHidden() override;
  bool IsHintChargeStopped() override;
  bool IsHintDisabled() override;
  bool IsTutorialRepeated() override;
  bool HasNoStars() override;
  bool IsStarTimeBonusOff() override;
  bool IsHintEnabled() override;
  // While the param is not done: its leave text queued (once unless it repeats) and its
  // objective-on-leave given to the world.
  HRESULT PrepareLeave() override;
  // The developer's solve (the world's OnSolve in play): the game's won flag set, Jigsaw's
  // pieces put home first.
  virtual void Solve() = 0;

 protected:
  CLevelMiniGame(SharedInfos* pSharedInfos, WORD wIndex);

  // The common fields of the current param, or null without one.
  MiniGameParam* CurrentMiniGameParam();

  // After a win, once the world and the gate allow it: back to the bonus panel in bonus play,
  // else the param's next level (its level count finishing the game), else its next param,
  // else the exits state. A next level or param that names none is taken as none. It runs
  // every frame until the world changes state: the world's requests only record a wish.
  void HandBack(bool bWon, HandBackGate gate);

  // What every game's OnEnterLevel does around its board's reset: CLevel's entry, the param
  // not done, both charges full and the bar's pictures loaded. 0x80000001 when CLevel's
  // entry fails, and then nothing else is done.
  HRESULT EnterParam(int iReason, BYTE* pbBar);
  // Both countdowns full and both buttons in their charging form (entering a param).
  void ResetCharges(BYTE* pbBar);
  // One frame of both countdowns; a countdown that reaches 0 readies its button with a burst.
  // A full charge of 0 minutes never runs, so its button keeps charging.
  void UpdateCharges(BYTE* pbBar);
  // The solve button used: charging again from the full count.
  void RestartSolveCharge(BYTE* pbBar);
  // f32 solve countdown, f32 skip countdown: the end of every mini-game's progress record.
  HRESULT SaveCharges(CStream* pStream);
  // A short read answers 0x80000001; a countdown that is not a number or lies outside
  // 0 .. its full count is brought back into it.
  HRESULT LoadCharges(CStream* pStream);

  // Outside the exits state the bar buttons whose flags are set, in id order; in it the exits.
  void RenderBar(const BYTE* pbBar);
  // A click offered to the star, then the exits, then, unless the level shows its exits or
  // the game animates, the bar.
  MiniGameClick OfferClick(float x, float y, bool bAnimating, int* pnBarId);
  // The bar's pictures of the mini-games, loaded with the level and released after it.
  HRESULT LoadBarTexture();
  void ReleaseBarTexture();

  // Registered without loop; played only with audio, a volume and an index other than 0xFFFF
  // (one beyond the table plays the first sound).
  void AddParamSound(WORD wSound);
  void PlayParamSound(WORD wSound);

  CMenuDialog* Menu() const;

 private:
  // One countdown: true when it reached 0 in this frame.
  bool RunCountdown(float* pfLeft);
  void Burst(float fHeightRatio);
};

// The param records of a game: AllocParams makes the level's param count of zeroed records of
// the game's type (none for no param), GetParam answers record i.
template <typename Param>
class CLevelMiniGameOf : public CLevelMiniGame {
  static_assert(std::is_base_of<MiniGameParam, Param>::value, "a mini-game param record");

 public:
  HRESULT AllocParams() override { return m_nParams ? MakeParams<Param>() : K_OK; }
  LevelParam* GetParam(DWORD i) override { return ParamAt<Param>(i); }

 protected:
  CLevelMiniGameOf(SharedInfos* pSharedInfos, WORD wIndex) : CLevelMiniGame(pSharedInfos, wIndex) {}
  Param* CurrentGameParam() { return ParamAt<Param>(m_nCurrentParam); }
};
