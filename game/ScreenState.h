// The game's screens as one state machine: the values of the world's m_nState, and the
// decisions of its transitions that need nothing but plain values, so they can be checked
// without a renderer.
#pragma once

#include <windows.h>

enum ScreenState {
  eStateNone = 0,  // no state work; also "no change pending" in m_nNextState
  eStateLogo1 = 1,
  eStateLogo2 = 2,
  eStateLogo3 = 3,
  eStateLogo4 = 4,
  eStateFadeToMenu = 5,
  eStateLoadMenu = 6,
  eStateReloadMenu = 7,
  eStateMenuZoom = 8,
  eStateMenuSlide = 9,
  eStateMainMenu = 10,
  eStateChangeLanguage = 11,
  eStateLoadMoreGames = 12,
  eStateMoreGames = 13,
  eStateLoadMoreBonus = 14,
  eStateMoreBonus = 15,
  eStateLoadCredits = 16,
  eStateCredits = 17,
  eStateLoadLegals = 18,
  eStateLegals = 19,
  eStateLeaveLevel = 20,
  eStateLoadMenuFromLevel = 21,
  eStateMenuText = 22,
  eStateMenuReturnZoom = 23,
  eStateMenuReturnSlide = 24,
  eStateLevelEndMenu = 25,
  eStateStartLevel = 26,
  eStateWaitingText = 27,
  eStateLoadLevelWithText = 28,
  eStateLevelIntroText = 29,
  eStateLoadLevel = 30,
  eStateIngameText = 31,
  eStateLevelText = 32,
  eStatePlay = 33,
  eStateObjective = 34,
  eStateAbusePenalty = 35,
  eStatePause = 36,
  eStateTutorial = 37,
};
#define SCREEN_STATE_COUNT 37
// Above it the current level is on screen.
#define SCREEN_STATE_LAST_MENU 30

// The state the game starts in: the logo state of the first intro picture the background
// shows (its place 0 to 3), or the fade to the menu when it shows none.
int FirstScreenState(int iFirstLogo);

// The logo state that follows a logo state, by which later pictures exist: the logo names of
// places 2 to 4 (bLogo[1] to bLogo[3]) and the second splash screen, which takes the second
// place. The fade to the menu when no later picture exists.
int NextLogoState(int iState, const bool abLogo[4], bool bSplash2);

// Play time counts in the text states over a level, in play and during the misclick penalty.
bool CountsPlayTime(int iState);

// The level start rule of every frame: a level was selected, no change is pending, the game
// is not already on its way into a level, and the screen change has faded out.
bool LevelStartRuleApplies(int iSelectedLevel, int iNextState, int iState, bool bFadeOver);

// Where the level-end menu's close button leads.
enum WebScoreRoad {
  eWebRoadUploadScores,  // the upload prompt, then the fade to the menu
  eWebRoadWebAccount,    // the account prompt, then the fade to the menu
  eWebRoadMenuClosed,    // straight back to the play page
};
struct WebScoreSituation {
  bool bNetwork;     // a network engine exists
  bool bEnabled;     // web scoring is offered
  bool bNoPrompt;    // the score prompt is switched off
  bool bRegistered;  // the account is registered
  DWORD nPlayMode;
  bool bUploaded;    // the current record's scores were accepted already
};
WebScoreRoad WebScoreRoadFor(const WebScoreSituation& s);
