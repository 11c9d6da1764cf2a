/*
 * Takes values out of two parameter sources, the game params and the external params, and puts
 * them into the game data and the small structs handed back to the world. ReadPlaySettings runs
 * the private readers in a fixed order and stops with K_FAIL when the mini-game step refuses its
 * index; the other readers depend on none of these steps. The misclick window and the charge times
 * are cut to whole units and become ticks here, at 30 to the second.
 */
#include "LoadSettings.h"

#include <cmath>

#include "GameData.h"
#include "Params.h"
#include "ResultCodes.h"
#include "WideText.h"

namespace {

const DWORD kQuestionTextColor = 0xFFFF9600u;
const DWORD kLegalsTextColor = 0xFFFFFFFFu;
const DWORD kLegalsLinkColor = 0xFFFF9600u;

// Seconds and minutes of the settings count whole: 2.5 is 2.
float Whole(float f) { return std::trunc(f); }

// Both keys come from one prefix: u"MENU_" gives MENU_FONT_SIZE_WIDTH, then MENU_FONT_SIZE_HEIGHT.
// They share one buffer, so the width has to be read before the second FormatW.
void ReadSize(const CParams& game, const WCHAR* szPrefix, float* pfWidth, float* pfHeight) {
  WCHAR key[64];
  FormatW(key, 64, u"%sFONT_SIZE_WIDTH", szPrefix);
  *pfWidth = game.GetFloat(u"MAIN_FONT", key, 30.0f);
  FormatW(key, 64, u"%sFONT_SIZE_HEIGHT", szPrefix);
  *pfHeight = game.GetFloat(u"MAIN_FONT", key, 30.0f);
}

void ReadWebAddresses(const CParams& external, GameData* d) {
  d->m_anModeVersion[0] = external.GetInt(u"WEB_SCORING", u"NORMAL_MODE_VERSION", 0);
  d->m_anModeVersion[1] = external.GetInt(u"WEB_SCORING", u"TIMED_MODE_VERSION", 0);
  // MAX_PATH is the capacity passed for each address, so the four address fields of the game data
  // must hold at least that many units.
  external.GetString(u"WEB_SCORING", u"MAIN_WEB_SITE_URL", DEFAULT_MAIN_WEB_SITE_URL, d->m_szMainWebSiteUrl,
                     MAX_PATH);
  external.GetString(u"WEB_SCORING", u"WEB_SCORING_SERVER_URL", DEFAULT_WEB_SCORING_SERVER_URL,
                     d->m_szWebScoringServerUrl, MAX_PATH);
  d->m_bEnableFacebook = external.GetBool(u"FACEBOOK", u"ENABLE_FACEBOOK", false);
  external.GetString(u"FACEBOOK", u"FACEBOOK_URL", DEFAULT_FACEBOOK_URL, d->m_szFacebookUrl, MAX_PATH);
  d->m_bEnableTwitter = external.GetBool(u"TWITTER", u"ENABLE_TWITTER", false);
  external.GetString(u"TWITTER", u"TWITTER_URL", DEFAULT_TWITTER_URL, d->m_szTwitterUrl, MAX_PATH);
}

// A bonus game is never saved: its records start empty at every load, as do the mini-games'
// charges.
void ClearPlayState(GameData* d) {
  d->m_nPlayMode = PLAY_MODE_NONE;
  // Assigning a fresh record would also overwrite the pointer to the level times, so the pointer
  // is kept aside and put back.
  for (SaveSlotRecord& record : d->m_saveSlots[PLAY_MODE_BONUS]) {
    LevelTime* times = record.m_pLevelTimes;
    record = SaveSlotRecord();
    record.m_pLevelTimes = times;
  }
  d->m_fSolveChargeLeft = 0.0f;
  d->m_fSkipChargeLeft = 0.0f;
}

void ReadSceneSettings(const CParams& game, GameData* d, PlaySettings* pWorld) {
  pWorld->fAutoCenterSpeed = game.GetFloat(u"CAMERA", u"AUTO_CENTER_SPEED", 0.005f);
  d->m_bEnableLegals = game.GetBool(u"LEGALS", u"ENABLE_LEGALS", false);
  const float ratio = game.GetFloat(u"CAMERA", u"MAX_ZOOM_REF_RATIO", 1.0f);
  // A ratio below 1 is raised to 1: 0.8 becomes 1, while 1.5 stays.
  d->m_fMaxZoomRefRatio = ratio < 1.0f ? 1.0f : ratio;
  // The borders are read as floats and lose their fraction: 50.7 gives 50. The step through int
  // gives a small negative value a defined result, as -1 wraps to 65535.
  d->m_wQuestionTextBorder = (WORD)(int)game.GetFloat(u"QUIZZ", u"QUIZZ_QUESTION_TEXT_BORDER", 50.0f);
  d->m_wAnswersTextBorder = (WORD)(int)game.GetFloat(u"QUIZZ", u"QUIZZ_ANSWERS_TEXT_BORDER", 25.0f);
  d->m_fObjectsFadeOutSpeed = game.GetFloat(u"TOOLBAR", u"OBJECTS_FADE_OUT_SPEED", 0.05f);
  d->m_fStarsFadeInSpeed = game.GetFloat(u"STARS", u"STARS_FADE_IN_SPEED", 0.01f);
  // The cast keeps the low 8 bits only, so 256 in the params would be stored as 0.
  d->m_nAddSecondsPerStar = (BYTE)game.GetInt(u"STARS", u"ADD_SECONDS_PER_STAR_IN_TIMED_MODE", 5);
}

void ReadAbuseSettings(const CParams& game, GameData* d, PlaySettings* pWorld) {
  d->m_fAbuseShown = Whole(game.GetFloat(u"ABUSE", u"ABUSE_SECONDS_SHOWED", 2.0f));
  d->m_fAbuseWindow = Whole(game.GetFloat(u"ABUSE", u"IS_ABUSING_UNDER_SECONDS", 2.0f));
  const BYTE overClick = (BYTE)game.GetInt(u"ABUSE", u"ABUSE_OVER_CLICK", 2);
  // The floor is applied after the cast to BYTE: 0 and 1 become 2, and 257, already cut to 1,
  // becomes 2 as well.
  d->m_nAbuseOverClick = overClick < 2 ? 2 : overClick;
  // The world's timer starts at the full window. A setting of 2.5 seconds has been cut to 2 and
  // gives 60 ticks.
  pWorld->fAbuseTimer = d->m_fAbuseWindow * 30.0f;
}

bool ReadMiniGameSettings(const CParams& game, GameData* d) {
  // 1800 is 60 seconds of 30 ticks. The cut to whole minutes comes first, so 1.5 minutes gives
  // 1800 ticks and 0.5 gives 0.
  d->m_fSolveChargeTicks = Whole(game.GetFloat(u"MINI_GAMES", u"SOLVE_CHARGE_MINUTES", 1.0f)) * 1800.0f;
  d->m_fSkipChargeTicks = Whole(game.GetFloat(u"MINI_GAMES", u"SKIP_CHARGE_MINUTES", 3.0f)) * 1800.0f;
  const int index = game.GetInt(u"MINI_GAMES", u"ON_BUTTON_PARTICULE_INDEX", 0);
  // The text counts from 1 and the game data from 0, so 4 is stored as 3. The default of 0 is
  // refused, which makes this key a required one. Both charge times are already stored by then.
  if (index < 1 || index > 4) return false;
  d->m_nChargeParticleIndex = (BYTE)(index - 1);
  return true;
}

void ReadTimeAttackSettings(const CParams& external, GameData* d) {
  d->m_bEnableTimeAttack = external.GetBool(u"TIME_ATTACK", u"ENABLE_TIME_ATTACK", false);
  // Entry i fills m_anSecondsPerObject[i], so the order of the keys fixes which kind of object
  // each number belongs to.
  static const WCHAR* const kKeys[OBJECT_KIND_COUNT] = {u"SECONDS_PER_EXTRA_OBJECT", u"SECONDS_PER_HIDDEN_OBJECT",
                                                       u"SECONDS_PER_COLLECTION_OBJECT", u"SECONDS_PER_BONUS_OBJECT"};
  for (int i = 0; i < OBJECT_KIND_COUNT; ++i)
    d->m_anSecondsPerObject[i] = (DWORD)external.GetInt(u"TIME_ATTACK", kKeys[i], 5);
}

}  // namespace

// Indexed by the kind number and put at the end of the EXTRA_SECONDS_ON keys: a new order would
// make each moved kind read another kind's seconds.
const WCHAR* const g_aszTimeAttackKindNames[TIME_ATTACK_KIND_COUNT] = {u"XO", u"HO", u"CO", u"BO"};

void ReadBackgroundSizes(const CParams& game, GameData* d) {
  d->m_fBackgroundObjectWidth = game.GetFloat(u"CAMERA", u"BACKGROUND_OBJECT_WIDTH", 1024.0f);
  d->m_fBackgroundObjectHeight = game.GetFloat(u"CAMERA", u"BACKGROUND_OBJECT_HEIGHT", 1024.0f);
  d->m_fBackgroundTextureWidth = game.GetFloat(u"CAMERA", u"BACKGROUND_TEXTURE_WIDTH", 1024.0f);
  d->m_fBackgroundTextureHeight = game.GetFloat(u"CAMERA", u"BACKGROUND_TEXTURE_HEIGHT", 768.0f);
}

void ReadFontSettings(const CParams& game, FontSettings* pWorld, GameData* d) {
  pWorld->wPopupTextBorder = (WORD)game.GetInt(u"MAIN_FONT", u"POPUP_TEXT_SIZE_BORDER", 100);
  ReadSize(game, u"MENU_", &pWorld->menuFontSize.fWidth, &pWorld->menuFontSize.fHeight);
  pWorld->menuFontSize.dwExtra = 0xFFFFFFFFu;
  ReadSize(game, u"GAME_", &pWorld->gameFontSize.fWidth, &pWorld->gameFontSize.fHeight);
  pWorld->gameFontSize.dwExtra = 0xFFFFFFFFu;
  ReadSize(game, u"TIMER_", &d->m_fTimerFontWidth, &d->m_fTimerFontHeight);
  ReadSize(game, u"TOOLBAR_", &d->m_fToolbarFontWidth, &d->m_fToolbarFontHeight);
  ReadSize(game, u"MOREGAMES_", &d->m_fMoreGamesFontWidth, &d->m_fMoreGamesFontHeight);
  ReadSize(game, u"LEGALS_", &d->m_fLegalsFontWidth, &d->m_fLegalsFontHeight);
  d->m_nQuestionTextColor = kQuestionTextColor;
  d->m_nLegalsTextColor = kLegalsTextColor;
  d->m_nLegalsLinkColor = kLegalsLinkColor;
}

void ReadLogoNames(const CParams& game, const WCHAR* szPlatformKey, GameData* d) {
  // Slot i takes the key numbered i + 1, in three digits: slot 2 reads LOGO_TEXTURE_003 and the
  // platform key. Each slot is read with a capacity of 32 units.
  for (int i = 0; i < LOGO_COUNT; ++i) {
    WCHAR key[64];
    FormatW(key, 64, u"LOGO_TEXTURE_%03d_%s", i + 1, szPlatformKey);
    game.GetString(u"LOGOS_INTRO", key, u"", d->m_aszLogoTexture[i], 32);
  }
}

HRESULT ReadPlaySettings(const CParams& game, const CParams& external, GameData* d, PlaySettings* pWorld) {
  ReadWebAddresses(external, d);
  ClearPlayState(d);
  ReadSceneSettings(game, d, pWorld);
  ReadAbuseSettings(game, d, pWorld);
  // On this failure the time-attack fields keep what they held, but pWorld is complete, since both
  // readers that write to it have already run.
  if (!ReadMiniGameSettings(game, d)) return K_FAIL;
  ReadTimeAttackSettings(external, d);
  return K_OK;
}

void ReadTimeAttackExtras(const CParams& external, int nLevel, int nParam, const TimeAttackChain& chain,
                          float* pfExtraZoom) {
  WCHAR key[96];
  DWORD kind = chain.nFirstKind;
  // Two limits end the walk: a kind of 4 or more names no key, and the visit count stops a chain
  // that leads back into itself. With first kind 1, a link from 1 to 0 and one from 0 to 7, it
  // reads HO, then XO, and ends.
  for (int visit = 0; visit < TIME_ATTACK_KIND_COUNT && kind < TIME_ATTACK_KIND_COUNT; ++visit) {
    FormatW(key, 96, u"LEVEL_%d_PARAM_%d_EXTRA_SECONDS_ON_%s", nLevel + 1, nParam + 1, g_aszTimeAttackKindNames[kind]);
    const int seconds = external.GetInt(u"TIME_ATTACK", key, 0);
    // A state without a target still has its key read and its link followed, so the states after
    // it are reached.
    if (chain.apExtraSeconds[kind]) *chain.apExtraSeconds[kind] = (DWORD)seconds;
    kind = chain.anNextKind[kind];
  }
  // The first kind is tested here, not kind, which by now has often left the range simply because
  // the chain ended.
  if (chain.nFirstKind >= TIME_ATTACK_KIND_COUNT || !pfExtraZoom) return;
  FormatW(key, 96, u"LEVEL_%d_PARAM_%d_EXTRA_ZOOM", nLevel + 1, nParam + 1);
  *pfExtraZoom = external.GetFloat(u"ZOOM_RATIO", key, 0.0f);
}
