// The bonus panel: a tile per mini-game level of the game, which replays that level alone.
#pragma once

#include <windows.h>

#include "TilePanel.h"

struct MoreBonusEntry : TileEntry {
  DWORD m_nLevel;
};

class CMoreBonus : public CTilePanel {
 public:
  explicit CMoreBonus(SharedInfos* pSharedInfos);
  ~CMoreBonus() override;

  // The ".morebonus" strings of the language, an entry per mini-game level in the order of
  // MORE_BONUS_INDEX_LIST, the tiles and their atlas. 0x80000001 at the first step that fails.
  HRESULT Load(int nLanguage) override;
  using CTilePanel::Load;
  HRESULT Unload() override;
  // The black background, the shown page and the navigation row.
  void Render() override;
  TileEntry* GetEntry(DWORD nIndex) override;
  // The pages, and a clicked tile's level started in bonus play.
  int Advance() override;

  // The levels in the panel's order: the mini-game levels in level order, those of
  // MORE_BONUS_INDEX_LIST (numbers counted from 1, separated by spaces) first. 0x80000001
  // when the list names something else than a mini-game level; the list stops at the
  // order's end.
  HRESULT ReadParam_ItemIndex(const WCHAR* szList, DWORD* pnOrder, DWORD nCount);

  MoreBonusEntry* m_pEntries;

 private:
  // The mini-game levels of the world in level order, into a new array (null when none).
  DWORD* MiniGameLevels(DWORD* pnCount) const;
  bool IsMiniGameLevel(DWORD nLevel) const;
};
