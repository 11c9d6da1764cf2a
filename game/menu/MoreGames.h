// The panel presenting the maker's other games: a tile per game named by the more-games
// params, its description paged in a popup, and a button to the game's web page.
#pragma once

#include <windows.h>

#include "PopupText.h"
#include "TilePanel.h"

struct MoreGamesEntry : TileEntry {
  WCHAR m_szAppName[TILE_APP_NAME_SIZE];
  WCHAR m_szUrl[TILE_URL_SIZE];
};

class CMoreGames : public CTilePanel {
 public:
  explicit CMoreGames(SharedInfos* pSharedInfos);
  ~CMoreGames() override;

  // The ".moregames" strings of the language, the entries of the game and more-games params,
  // the description popup, the tiles and their atlas. 0x80000001 at the first step that fails.
  HRESULT Load(int nLanguage) override;
  using CTilePanel::Load;
  HRESULT Unload() override;
  // The black background, the grid or the description, the navigation row and the bar.
  void Render() override;
  TileEntry* GetEntry(DWORD nIndex) override;
  // The grid, or the description while a game is selected; 997 when the description was
  // closed by its last page.
  int Advance() override;
  // The selected game's description again, after a change of language.
  void ReloadText();
  // nCount entries from the game params (atlas cell, application name), the more-games
  // params (enabled, web address) and the strings (caption); the running game's own entry
  // disabled. Keeps the widest and tallest caption and counts the enabled entries.
  HRESULT ReadEntries(DWORD nCount, float* pfCaptionWidth, float* pfCaptionHeight, DWORD* pnShown);

  MoreGamesEntry* m_pEntries;
  // The game whose description is shown, -1 while the grid is shown.
  int m_nSelected;
  CPopupText* m_pDetail;

 private:
  // The popup's click is the menu's.
  class CDetailDialog : public IPopupDialog {
   public:
    explicit CDetailDialog(CMoreGames* pPanel) : m_pPanel(pPanel) {}
    float GetPageTextWidth() override { return 0.0f; }
    void PlayClickSound() override;
    CMoreGames* m_pPanel;
  };

  HRESULT LoadDetail();
  int RunGridStep();
  void Select(int nEntry);
  void ShowDescription();
  void ShowDetailButtons();
  int RunDetail(int nNav, int nBar);
  // The selected entry, or null.
  MoreGamesEntry* Selected();

  CDetailDialog m_detailDialog;
};
