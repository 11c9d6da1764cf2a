// The game's one menu object: every menu page is a dialog id of it, built from one static item
// table. It also carries the button bar that the world, the panels and the mini-games show on
// their own, and the credits logos with the version line.
#pragma once

#include <windows.h>

#include "Dialog.h"

class C3DTexture;
struct SaveSlotRecord;

enum MenuDialogId {
  eDialogMain = 0,
  eDialogPause = 1,
  eDialogPlay = 2,
  eDialogQuit = 3,
  eDialogOptions = 4,
  eDialogOptionsInGame = 5,
  eDialogProfiles = 6,
  eDialogEraseProfile = 7,
  eDialogEraseNormal = 8,
  eDialogEraseTimed = 9,
  eDialogRestartNormal = 10,
  eDialogRestartTimed = 11,
  eDialogNotice = 12,
  eDialogProfileName = 13,
  eDialogLogin = 14,
  eDialogPassword = 15,
  eDialogEmail = 16,
  eDialogWebAccount = 17,
  eDialogUploadScores = 18,
  eDialogForgetAccount = 19,
  eDialogWebRegistered = 20,
  eDialogUploading = 21,
  eDialogRegistering = 22,
  eDialogUploadDone = 23,
  eDialogUploadRefused = 24,
  eDialogAccountAccepted = 25,
  eDialogAccountAccepted2 = 26,
  eDialogLoginRefused = 27,
  eDialogEmailRefused = 28,
  eDialogWebError = 29,
  eDialogLanguages = 34,
  eDialogCount = 35
};

// Slots of m_apTextures; the others stay null.
enum MenuTexture {
  eMenuTextureNav = 0,
  eMenuTextureCollection,
  eMenuTextureExtended,
  eMenuTextureProfiles,
  eMenuTextureModes,
  eMenuTextureLanguages,
  eMenuTextureCreditsEditor,
  eMenuTextureCreditsGraph,
  eMenuTextureCreditsDev,
  eMenuTexturePlatform,
  eMenuTextureGames,
  eMenuTextureSocial,
  eMenuTextureSlots = 43
};

#define MENU_ITEM_COUNT 101
#define MENU_QUAD_SHAPES 43
// Bar ids: 0 to 20 the mini-games' buttons, 21 to 28 the menus' own.
#define BAR_BUTTON_COUNT 29
// GetClickedBarButton and GetClickedCreditsLogo when nothing was clicked.
#define BAR_NONE 30
#define CREDITS_LOGO_NONE 101

// A text-entry page: its cap and the characters it takes.
struct MenuEntryField {
  int nDialogId;
  int nMaxLength;
  const WCHAR* szCharset;
};

class CMenuDialog : public CDialog {
 public:
  explicit CMenuDialog(SharedInfos* pSharedInfos);
  ~CMenuDialog() override;

  // The configuration, the frames, the slider quad, the menu's textures, the 43 quad shapes
  // and the button bar; 0x80000001 at the first texture or mesh that is missing.
  HRESULT Load() override;
  // The textures, the bar and the credits logos, then the dialog's own objects.
  HRESULT Unload() override;
  // The border size and click sound, then the string id of every item; 0x80000001 at a short
  // read, with nothing changed.
  HRESULT Read(CStream* pStream) override;

  void OnClose() override;
  void OnValidate() override;
  void OnNext() override;
  void OnPrev() override;
  MenuItem* BuildItems(int* pnCount) override;
  void SetNavButtonsForDialog(C3DContainer* pRoot) override;
  HRESULT GetItemText(const MenuItem* pItem, WCHAR* szOut, int nMax, bool bMeasuring) override;
  // The prompts and the entry field wrap within the navigation row's inner width.
  WORD GetItemWrapWidth(const MenuItem* pItem) override;
  WORD GetItemLineCount(const MenuItem* pItem) override;
  float GetTextScale() override;
  Vec3* GetIconOffset(Vec3* pOut, int nShadow) override;
  float GetSliderValue(const MenuItem* pItem) override;
  void SetIconFrame(int nIconBit, const MenuItem* pItem, C3DContainerObject* pNode) override;
  void SetNavIconFrame(int nNavId, C3DContainerObject* pNode) override;
  // The password page shows a mask character for each one typed.
  bool IsEntryMasked() const override;

  // The page, then what the frame's held sliders, completed click, typed character and web
  // step do.
  void Render() override;

  // Writes the record's play time into its text buffer: "(hh:mm:ss)".
  virtual void FormatPlayTime(SaveSlotRecord* pRecord);

  // The entry commits.
  void SetProfileName(const WCHAR* szText);
  void SetLogin(const WCHAR* szText);
  void SetPassword(const WCHAR* szText);
  void SetEmail(const WCHAR* szText);
  // Every finished game not sent yet, one request a frame from the next one on.
  void StartScoreUpload();
  // What a click of that id does this frame; false for an id that does nothing (and plays no
  // sound).
  bool OnClickedId(DWORD nId);

  // The button bar.
  void HideButtonBar();
  // 1 the web site (or 2 the one of the more-games page), 4 the extended edition, and in the
  // main menu 0x40 and 0x80 the social pages: none of them while an entry field is on screen.
  // 8 the corner button and 0x10 the platform logo always.
  void ShowBarButtons(DWORD dwFlags);
  void ShowBarButtonList(const int* pnIds, int nCount);
  void UpdateButtonBar();
  void RenderButtonBar();
  // The bar button of a completed click, or BAR_NONE.
  int GetClickedBarButton();
  // Loads the mini-games' buttons into the games texture unless they are there; 0 then.
  HRESULT LoadGamesTexture();
  // Frees its pixels; the texture stays for a later load.
  void ReleaseGamesTexture();

  // The credits logos and the version line; 0 when they exist already, 0x80000001 when a logo
  // is missing.
  HRESULT LoadCreditsLogos();
  void ReleaseCreditsLogos();
  // The logo of a completed click, or CREDITS_LOGO_NONE.
  int GetClickedCreditsLogo();
  void RenderCreditsLogos();
  // The version line as the credits show it.
  void FormatVersionLine(WCHAR* szOut, int nMax) const;

  // A picture's size from its file name: ".WxH" before the extension ("logo.windows.128x128.png"
  // is 128 x 128); {-1, -1} when the name carries none.
  static void GetSizeFromFileName(int anOut[2], const WCHAR* szName);
  // The key of the platform the world runs on ("WIN32"), Win32's when it names none: the
  // suffix of the keys of per-platform pictures.
  static const WCHAR* PlatformKey(SharedInfos* pSharedInfos);
  // The entry page's cap and characters, or null for a page without an entry field.
  static const MenuEntryField* GetEntryField(int nDialogId);

  C3DTexture* m_apTextures[eMenuTextureSlots];
  C3DContainer* m_pButtonBar;
  float m_fBigHalf;
  C3DContainer* m_pCreditsLogos;
  int m_nWebStep;
  float m_fCreditsHalf;
  // Half sizes of the collection, extended-edition and platform pictures.
  float m_fCollectionHalfWidth, m_fCollectionHalfHeight;
  float m_fExtendedHalfWidth, m_fExtendedHalfHeight;
  float m_fPlatformHalfWidth, m_fPlatformHalfHeight;
  C3DContainerObject* m_apBarButtons[BAR_BUTTON_COUNT];
  // Each slider's value at its last click sound; -1 before the first.
  float m_afSliderSoundValue[3];

 private:
  void ReadConfiguration();
  HRESULT LoadFrames();
  HRESULT LoadMenuTextures();
  HRESULT LoadPlatformLogo();
  void FillQuadShapes();
  HRESULT BuildButtonBar();
  C3DContainerObject* AddBarButton(int nId, int nTexture, int nGroup, float x, float y, float hw, float hh);
  void ReleaseTextureSlot(int nSlot);

  // The per-frame steps of Render; each true when it asks for the click sound.
  void RunSliders();
  bool RunClick();
  bool RunTextEntry();
  void RunWebStep();
  void CommitEntry();
  // The answers of the yes, no and now buttons by page.
  void OnYes();
  void OnNo();
  void OnNow();
  void OnLanguage(int nLanguage);
  void OnSlot(DWORD nId);
  void ToggleFullscreen();
  // The web-score object reset to idle, when a network module exists.
  void ResetWebScoring();

  // The row of the item table, with its patches for the page.
  MenuItem* AddRow(int nItemId);
  void AddMainItems();
  void AddPauseItems();
  void AddPlayItems();
  void AddOptionsItems(bool bInGame);
  void AddProfilesItems();
  void AddWebRegisteredItems();
  void AddLanguagesItems();
  // The row of one mode of the play page: continue, or new game (a restart when finished).
  void AddPlayModeRow(const SaveSlotRecord& record, int nNewRow, int nContinueRow, int nRestartId);
  // The current save slot, within the three slots.
  int CurrentSlot() const;
  // The item's string, or "MISSING STRING !!!".
  const WCHAR* ItemString(int nItemId) const;
  HRESULT GetEntryText(WCHAR* szOut, int nMax, bool bMeasuring);

  MenuItem m_aBuilt[MENU_ITEM_COUNT];
  int m_nBuilt;
};
