// The match-three mini-game: a board of items cut from the level's picture, lined up in threes
// by dragging rows and columns or by exchanging neighbours, removed, refilled and scored until
// the param's target is reached. The rules are the board's; the level adds the param data,
// the bar, the sounds, the hint star, the score entries, the progress record and the drawing.
#pragma once

#include <windows.h>

#include "LevelMiniGame.h"
#include "Match3Board.h"
#include "Match3Definition.h"
#include "Match3Scores.h"
#include "MathTypes.h"

class C3DObject;
class C3DTexture;

// The bar ids of the two modes.
enum Match3BarId {
  eBarDragActive = 6,
  eBarDragOffer = 7,
  eBarSwapActive = 8,
  eBarSwapOffer = 9,
};

// Tutorial pages and the tutorial table entries of their texts.
#define MATCH3_FIRST_TUTORIAL_PAGE 38
#define MATCH3_LAST_TUTORIAL_PAGE 46
#define MATCH3_TUTORIAL_NO_MOVE 49

struct Match3Param : MiniGameParam {
  Match3Tail m_tail;
};

// The world's shared generator, reseeded from the tick count for each deal.
class CMatch3SharedRandom : public CMatch3Random {
 public:
  explicit CMatch3SharedRandom(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}
  void Reseed() override;
  DWORD Next() override;

 private:
  SharedInfos* m_pSharedInfos;
};

class CLevelMatch3 : public CLevelMiniGameOf<Match3Param> {
 public:
  CLevelMatch3(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevelMatch3() override;

  // The items, surround and board objects and the items texture; 0x80000001 when the engine
  // makes any of them not.
  HRESULT Create() override;
  HRESULT Release() override;
  // The re-deal, the charges, the hint and one frame of the animation.
  void Update() override;
  void Render() override;
  // Drag mode; they always answer 0x80000001.
  HRESULT OnPointerDown(float x, float y) override;
  HRESULT OnPointerMove(float x, float y, const Vec3* pDelta) override;
  HRESULT OnPointerUp(float x, float y) override;
  // Stars, exits, the bar, then an exchange.
  HRESULT OnClick(float x, float y) override;
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  HRESULT SaveProgress(CStream* pStream) override;
  // Refuses a board, a score entry or a selection the current param cannot hold.
  HRESULT LoadProgress(CStream* pStream) override;
  // The level's head, then the match-three head and one tail per param.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT OnEnterLevel(int iReason) override;
  int GetTutorialIndex() override;
  // The hand-back, then the score entries.
  int UpdateGameFlow() override;
  int GetFirstTutorialPage() override;
  int GetLastTutorialPage() override;
  bool IsTutorialPageSkipped(int nPage) override;
  void ShowTutorialPage() override;
  void RenderTutorialPage() override;
  // The finished picture.
  void RenderObjective() override;
  bool IsViewScrollable() override;
  void Solve() override;

  // A new board; a full one also restarts the score and the charges and clears the win.
  void ResetBoard(bool bFull);
  // The board's geometry from the level model: fails when the items texture cannot be loaded.
  HRESULT BuildBoard();
  bool IsWon() const { return m_bWon != 0; }
  int Score() const { return m_scores.m_nScore; }

  // Where an item is drawn in each animation state, before the camera: the centre of its
  // cell, moved as the animation moves it (t the animation's progress).
  Vec3 CellCentre(int nColumn, int nRow) const;
  // The out-bounce curve of the falls.
  static float OutBounce(float t);
  // One quad of a cell per tile of the items texture, cut from the texture bounds; then the
  // texture the param names, from the packer.
  HRESULT BuildItemsObject(const Vec2& uvMin, const Vec2& uvMax);
  HRESULT LoadItemsTexture();
  // The items where the animation state puts them, through the camera's translation.
  void RenderItems();
  // The fall's progress of a cell: later for cells further down and right.
  static float StaggeredTime(float fProgress, int nColumn, int nRow, int nColumns, int nRows);

  CMatch3SharedRandom m_random;
  CMatch3Board m_board;
  CMatch3Scores m_scores;
  Match3Head m_head;
  C3DObject* m_pItemsObject;
  C3DObject* m_pSurroundObject;
  C3DObject* m_pBoardObject;
  C3DTexture* m_pItemsTexture;
  BYTE m_bWon;
  BYTE m_bRedeal;
  BYTE m_abBar[MINIGAME_BAR_COUNT];
  // The hint star, by the particle system's handle: 0 none.
  DWORD m_dwHintEffect;
  // The board of this param came from a profile and is not dealt again on entry.
  BYTE m_bRestored;

 private:
  const Match3Tail* Tail();
  DWORD MoveFlags();
  // The board takes the current param's size, kinds and moves.
  void ApplyParamRules();
  Vec3 CameraTranslation() const;
  void ResetBar(bool bFull);
  void PlayMoveSound();
  void AddScore(int nPoints);
  // Scores the marked items, then the win and the match sound.
  void ScoreMarked(int nMarked);
  HRESULT CheckWin();
  void UpdateHint();
  void ShowHintAt(int nCell);
  void RemoveHintEffect();
  // The bar button's action; false for an id the game has no action for.
  bool RunBarButton(int nId);
  void SwitchMode(bool bDrag);
  HRESULT ClickBoard(float x, float y);
  void RenderTutorialHintsPage();
  // Drawing.
  void RenderItem(int nColumn, int nRow, float x, float y, float fAlpha);
  void RenderDraggedLine();
  bool IsDrawnByAnimation(int nColumn, int nRow) const;
  void RenderLevelGroups(bool bKind11);
  void RenderScore();
  void PrintText(const WCHAR* szText, const Vec3& at, DWORD dwFlags, DWORD dwColor, float fScale);
  HRESULT BuildSurround(const Vec3& boxMin, const Vec3& boxMax, const Vec2& uvMin, const Vec2& uvMax);
  void ClearObjects();
};
