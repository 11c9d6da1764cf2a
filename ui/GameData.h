// The game's one shared record of settings, per-frame matrices, text buffers, save slots, the
// web-score account and addresses, reached by every screen through SharedInfos m_pGameData.
// It stays a plain record: the world allocates it zeroed and never writes it whole, so its
// size and layout are nobody's contract (the options and profile files store chosen fields).
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "SaveSlotRecord.h"

class CParams;

#define PLAY_MODE_STORY 0
#define PLAY_MODE_TIME_ATTACK 1
// A mini-game replayed from the bonus panel; never saved.
#define PLAY_MODE_BONUS 2
#define PLAY_MODE_NONE 3

// Save-slot records exist for the three playing modes.
#define SAVE_MODE_COUNT 3
#define SAVE_SLOT_COUNT 3

#define PROFILE_NAME_LENGTH 32
#define TUTORIAL_TABLE_SIZE 50
#define QUESTION_TEXT_SIZE 4096
#define ANSWER_COUNT 4
#define OBJECT_KIND_COUNT 4
#define LOGO_COUNT 4

// The tutorial page shown before any level has set one.
#define TUTO_STEP_NONE 47

struct GameData {
  BYTE m_bDeveloperMode;
  BYTE m_bNoScorePrompt;
  BYTE m_bDebugOverlay;
  BYTE m_bDebugOutlines;
  BYTE m_bDebugText;
  BYTE m_bWebScoringEnabled;
  BYTE m_bLinksEnabled;
  BYTE m_bEnableMoreGames;
  // "_raw.full.<platform>/", the prefix of every ".raw" data file name.
  WCHAR m_szRawFolder[MAX_PATH];
  CParams* m_pMoreGamesParams;
  // Sub-objects of every screen definition and params of every level read since the load:
  // a profile written for other level data is refused by them.
  DWORD m_nSubObjectTotal;
  DWORD m_nParamTotal;
  DWORD m_nConstructNumber;
  float m_fTimerFontWidth, m_fTimerFontHeight;
  float m_fToolbarFontWidth, m_fToolbarFontHeight;
  float m_fMoreGamesFontWidth, m_fMoreGamesFontHeight;
  DWORD m_nQuestionTextColor;
  float m_fLegalsFontWidth, m_fLegalsFontHeight;
  DWORD m_nLegalsTextColor;
  DWORD m_nLegalsLinkColor;
  WORD m_wPopupTextFlags;
  // The level picture through the camera.
  Matrix m_matSceneCamera;
  // The picture at fit zoom: the timer's matrix.
  Matrix m_matFitView;
  // A uniform scale from the background texture to the design size: the labels' matrix.
  Matrix m_matBackgroundScale;
  // Screen-fixed objects and mini-game boards.
  Matrix m_matScreenFixed;
  // Each coordinate in [-1, 1], z 0.
  Vec3 m_vParallax;
  float m_fMaxZoomRefRatio;
  float m_fBackgroundObjectWidth, m_fBackgroundObjectHeight;
  float m_fBackgroundTextureWidth, m_fBackgroundTextureHeight;
  DWORD m_nTutoStep;
  BYTE m_abConstructSwitch[2];
  DWORD m_anTutoTable[TUTORIAL_TABLE_SIZE];
  float m_fAbuseShown;
  float m_fAbuseWindow;
  BYTE m_nAbuseOverClick;
  float m_fSolveChargeTicks;
  float m_fSolveChargeLeft;
  float m_fSkipChargeTicks;
  float m_fSkipChargeLeft;
  BYTE m_nChargeParticleIndex;
  float m_fObjectsFadeOutSpeed;
  float m_fStarsFadeInSpeed;
  DWORD m_nAddSecondsPerStar;
  WORD m_wQuestionTextBorder, m_wAnswersTextBorder;
  WCHAR m_szQuestionText[QUESTION_TEXT_SIZE];
  WCHAR m_aszAnswerText[ANSWER_COUNT][QUESTION_TEXT_SIZE];
  // [mode][slot]; the current record is [m_nPlayMode][m_nSaveSlot], never with PLAY_MODE_NONE.
  SaveSlotRecord m_saveSlots[SAVE_MODE_COUNT][SAVE_SLOT_COUNT];
  WCHAR m_szProfileName[SAVE_SLOT_COUNT][PROFILE_NAME_LENGTH];
  BYTE m_nSaveSlot;
  DWORD m_nPlayMode;
  BYTE m_bEnableLegals;
  BYTE m_bEnableTimeAttack;
  // Extra, hidden, collection and bonus objects.
  DWORD m_anSecondsPerObject[OBJECT_KIND_COUNT];
  WCHAR m_szMainWebSiteUrl[MAX_PATH];
  WCHAR m_szWebScoringServerUrl[MAX_PATH];
  BYTE m_bEnableFacebook;
  WCHAR m_szFacebookUrl[MAX_PATH];
  BYTE m_bEnableTwitter;
  WCHAR m_szTwitterUrl[MAX_PATH];
  BYTE m_bWebRegistered;
  WCHAR m_szWebLogin[13];
  // Held in memory for the world's life; never logged or shown.
  WCHAR m_szWebPassword[13];
  WCHAR m_szWebEmail[33];
  // Normal and timed mode.
  int m_anModeVersion[2];
  WCHAR m_szOpenAtExit[MAX_PATH];
  WCHAR m_aszLogoTexture[LOGO_COUNT][32];
};

// The record as the world constructs it: every field zero, then tutorial page 47, both
// construction switches on and a maximum zoom ratio of 1.
void ResetGameData(GameData* pGameData);

// The save-slot record of the current mode and slot, or null when there is none
// (PLAY_MODE_NONE, or values out of range).
SaveSlotRecord* CurrentSaveSlot(GameData* pGameData);
