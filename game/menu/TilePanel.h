// A full-screen panel of picture tiles cut from one texture atlas, each with its caption, laid
// out in pages of which one is shown. The more-games and bonus panels derive from it; they
// use the menu dialog's navigation row and button bar.
#pragma once

#include <windows.h>

#include "ScreenElement.h"

class C3DContainer;
class C3DObject;
class CBackground;
class CMenuDialog;
class CPopupText;
class CStream;
class CStringTable;
class CHiddenObjectsWorld;
class CManagedWorld;

// Units of the fixed text fields of the entries, terminators included.
#define TILE_CAPTION_SIZE 260
#define TILE_APP_NAME_SIZE 32
#define TILE_URL_SIZE 260

// The mesh's groups are indexed by 16-bit values: four vertices a tile.
#define TILE_PANEL_MAX_ENTRIES 16384

#define TILE_SHADOW_COLOR 0x7F000000u

// The common head of the panels' entries.
struct TileEntry {
  WCHAR m_szCaption[TILE_CAPTION_SIZE];
  int m_nColumn;  // cell of the atlas
  int m_nLine;
  BYTE m_bEnabled;
};

class CTilePanel : public CScreenElement {
 public:
  explicit CTilePanel(SharedInfos* pSharedInfos);
  ~CTilePanel() override;

  // A panel is loaded with a language.
  HRESULT Load() override;
  // The caption popup, the tiles, the pages, the strings.
  HRESULT Unload() override;
  void Update() override;
  // The panel's own part, then the base part (LoadTiles) and the layout.
  virtual HRESULT Load(int nLanguage) = 0;
  virtual TileEntry* GetEntry(DWORD nIndex) = 0;
  // One frame of the panel; the navigation button clicked (NAV_NONE for none).
  virtual int Advance() = 0;

  // The tiles of the n enabled entries, from an atlas of C columns and L lines, in pages as
  // many as the screen holds of cells that fit both the atlas cell and the widest and tallest
  // caption (tw, th). A cell wider or taller than the screen still makes one per page.
  void LayoutTiles(DWORD nShown, int nColumns, int nLines, float fCaptionWidth, float fCaptionHeight);
  // Page p shown, the others hidden.
  void ShowPage(DWORD nPage);

  C3DObject* m_pTiles;
  DWORD m_nEntries;
  DWORD m_nPage;
  DWORD m_nPages;
  CPopupText* m_pCaptionPopup;
  C3DContainer* m_pTileRoot;
  CStringTable* m_pStrings;
  // What LayoutTiles made of the screen: tiles a row and rows a page, and the cell's size.
  DWORD m_nColumnsPerPage;
  DWORD m_nRowsPerPage;
  float m_fCellWidth;
  float m_fCellHeight;

 protected:
  // The game's world, for the menu, the background and the requests; the managed world, for
  // the font and the strings.
  CHiddenObjectsWorld* World() const;
  CManagedWorld* ManagedWorld() const;
  CMenuDialog* Menu() const;
  CBackground* Background() const;
  // The panel's string table of that part (".moregames") in the language into m_pStrings:
  // 0x80000001 when it is missing (*pbMissing set, the name tried in m_szScratch) or damaged.
  HRESULT LoadStrings(int nLanguage, const WCHAR* szPart, bool* pbMissing);
  // Caption i of the strings into the entry, the strings' line-break symbol made a line feed.
  void TakeCaption(TileEntry* pEntry, DWORD nString);
  // Keeps the widest and the tallest caption at 0.75 of the menu font size.
  void MeasureCaption(const WCHAR* szCaption, float* pfWidth, float* pfHeight) const;
  // The base part of a load: the caption popup, the mesh of the entries' tiles and the page
  // root; then the atlas named by the key of the platform ("<key>_WIN32") on the tiles.
  HRESULT LoadTiles(const WCHAR* szSection, const WCHAR* szKeyPrefix, const WCHAR* szDefault);
  // The navigation row of the grid (previous, next, close), the pages turned by 996 and 998,
  // and the tile of a completed click (-1 for none). Answers the navigation id.
  int RunGrid(int* pnClickedTile);
  void PlayClickSound();
  // The black background and the shown page.
  void RenderTiles();

 private:
  void FillTileQuads(float hw, float hh, int nColumns, int nLines);
  HRESULT AddTile(C3DContainer* pPage, DWORD nEntry, DWORD nSlot, float hw, float hh, float fCaptionHeight);
  void ReleaseTiles();
};
