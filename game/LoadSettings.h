// The settings the world's load takes from the parameter texts into the game data and into
// itself: plain reads of the game params (the built-in game text) and of the external params,
// with the clamps and conversions the game relies on.
#pragma once

#include <windows.h>

#include "ManagedWorld.h"

class CParams;
struct GameData;

// Defaults of the addresses in the external params: a build that names none talks to no one.
#define DEFAULT_MAIN_WEB_SITE_URL u"https://www.tarn.invalid/"
#define DEFAULT_WEB_SCORING_SERVER_URL u"https://scores.tarn.invalid/"
#define DEFAULT_FACEBOOK_URL u"https://facebook.tarn.invalid/"
#define DEFAULT_TWITTER_URL u"https://twitter.tarn.invalid/"

// The world's own share of the font settings.
struct FontSettings {
  WORD wPopupTextBorder;
  FontSizeSettings menuFontSize;
  FontSizeSettings gameFontSize;
};

// [CAMERA] BACKGROUND_OBJECT_WIDTH, _HEIGHT and BACKGROUND_TEXTURE_WIDTH, _HEIGHT.
void ReadBackgroundSizes(const CParams& game, GameData* pData);

// [MAIN_FONT]: the popup border and the menu and game font sizes for the world, the timer,
// toolbar, more-games and legals sizes and the question and legals colours for the game data.
void ReadFontSettings(const CParams& game, FontSettings* pWorld, GameData* pData);

// [LOGOS_INTRO] LOGO_TEXTURE_001_<key> to LOGO_TEXTURE_004_<key>.
void ReadLogoNames(const CParams& game, const WCHAR* szPlatformKey, GameData* pData);

// What the play settings give the world itself.
struct PlaySettings {
  float fAutoCenterSpeed;
  // IS_ABUSING_UNDER_SECONDS x 30: the misclick window in ticks.
  float fAbuseTimer;
};

// The web and social addresses, no game chosen, the bonus records and the mini-game charges
// cleared, the camera, legals, quiz, toolbar, stars, misclick and mini-game settings, then the
// time-attack settings. 0x80000001 when [MINI_GAMES] ON_BUTTON_PARTICULE_INDEX is not 1 to 4;
// what came before it is kept.
HRESULT ReadPlaySettings(const CParams& game, const CParams& external, GameData* pData, PlaySettings* pWorld);

// The extra-object kinds of the time-attack keys (extra, hidden, collection and bonus
// objects), by their number, and their names in the keys.
#define TIME_ATTACK_KIND_COUNT 4
extern const WCHAR* const g_aszTimeAttackKindNames[TIME_ATTACK_KIND_COUNT];

// The search states of a scene param that the time-attack keys name: the first state, the
// state each one leads to, and where each one's extra seconds go (null for a state without).
struct TimeAttackChain {
  DWORD nFirstKind;
  DWORD anNextKind[TIME_ATTACK_KIND_COUNT];
  DWORD* apExtraSeconds[TIME_ATTACK_KIND_COUNT];
};

// [TIME_ATTACK] "LEVEL_%d_PARAM_%d_EXTRA_SECONDS_ON_%s" for each state of the chain, from its
// first state along the links while the state is an extra-object kind (below 4), at most four
// links, so a link back never loops; then, when the first state is such a kind,
// [ZOOM_RATIO] "LEVEL_%d_PARAM_%d_EXTRA_ZOOM" into the extra zoom. Level and param count from 0
// here and from 1 in the keys.
void ReadTimeAttackExtras(const CParams& external, int nLevel, int nParam, const TimeAttackChain& chain,
                          float* pfExtraZoom);
