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
