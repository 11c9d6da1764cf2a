/*
 * Decides screen transitions from plain values alone and keeps no state, so each answer depends
 * only on the arguments. The logo functions pick where the intro starts and continues, and both
 * fall back to the fade to the menu. The rest answer yes-or-no and routing questions for the
 * caller, which makes the change itself.
 */
#include "ScreenState.h"

#include "GameData.h"

int FirstScreenState(int iFirstLogo) {
  if (iFirstLogo < 0 || iFirstLogo > 3) return eStateFadeToMenu;
  return eStateLogo1 + iFirstLogo;
}

int NextLogoState(int iState, const bool abLogo[4], bool bSplash2) {
  // Missing pictures are skipped: from logo 1 with just abLogo[3] set, the result is eStateLogo4.
  if (iState == eStateLogo1 && (abLogo[1] || bSplash2)) return eStateLogo2;
  if (iState <= eStateLogo2 && abLogo[2]) return eStateLogo3;
  if (iState <= eStateLogo3 && abLogo[3]) return eStateLogo4;
  return eStateFadeToMenu;
}

bool CountsPlayTime(int iState) {
  switch (iState) {
    case eStateLevelIntroText:
    case eStateIngameText:
    case eStateLevelText:
    case eStatePlay:
    case eStateAbusePenalty:
      return true;
    default:
      return false;
  }
}

bool LevelStartRuleApplies(int iSelectedLevel, int iNextState, int iState, bool bFadeOver) {
  if (iSelectedLevel == -1 || iNextState != eStateNone || !bFadeOver) return false;
  // States 26 to 32 are refused.
  return iState < eStateStartLevel || iState > eStateLevelText;
}

WebScoreRoad WebScoreRoadFor(const WebScoreSituation& s) {
  if (!s.bNetwork || !s.bEnabled || s.bNoPrompt) return eWebRoadMenuClosed;
  if (!s.bRegistered || s.nPlayMode == PLAY_MODE_NONE) return eWebRoadWebAccount;
  // A replayed mini-game has no score the service keeps: there is nothing to send.
  if (s.bUploaded || s.nPlayMode == PLAY_MODE_BONUS) return eWebRoadMenuClosed;
  return eWebRoadUploadScores;
}
