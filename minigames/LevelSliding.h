// The sliding-block puzzle as a level: picture tiles grouped into blocks on a grid, dragged
// along the axes their shapes allow until the target blocks cover the goals; then the targets
// slide out of the board and the param is won. The rules are CSlidingBoard's; this class reads
// the level file's tails, builds and draws the board, runs the pointer, the bar, the tutorial
// pages and the profile record.
#pragma once

#include <windows.h>

#include <vector>

#include "LevelMiniGame.h"
#include "SlidingBoard.h"

class C3DObject;
class C3DTexture;

struct SlidingParam : MiniGameParam {};

class CLevelSliding : public CLevelMiniGameOf<SlidingParam> {
 public:
  CLevelSliding(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevelSliding() override;

  // CLevel's, then the tiles and board objects and the tiles texture.
  HRESULT Create() override;
  HRESULT Release() override;
  void Update() override;
  void Render() override;
  // The drag of a block; never handled, so the world goes on with its own handling.
  HRESULT OnPointerDown(float x, float y) override;
  HRESULT OnPointerMove(float x, float y, const Vec3* pDelta) override;
  HRESULT OnPointerUp(float x, float y) override;
  // The star, the exits, then the bar: restart, solve (the second layout) and skip.
  HRESULT OnClick(float x, float y) override;
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  // After CLevel's record: the cells, the solution layout, won (written as won and solved, which
  // the running game takes too), the six bar flags and both countdowns.
  HRESULT SaveProgress(CStream* pStream) override;
  // Refuses cells that do not make whole blocks of the current param.
  HRESULT LoadProgress(CStream* pStream) override;
  // CLevel's, then the picture and board groups and every param's tail.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT OnEnterLevel(int iReason) override;
  int UpdateGameFlow() override;
  int GetTutorialIndex() override;
  int GetFirstTutorialPage() override;
  int GetLastTutorialPage() override;
  bool IsTutorialPageSkipped(int nPage) override;
  void ShowTutorialPage() override;
  void RenderTutorialPage() override;
  // The whole picture, through the scene camera.
  void RenderObjective() override;
  bool IsViewScrollable() override;
  // The developer's solve: won, handed back on the next frame.
  void Solve() override;

  // The level's board geometry from its model: cell sizes at the fit zoom, the tiles' quads,
  // the tiles texture and the board quad. 0x80000001 when the texture cannot be loaded or the
  // level's groups are not the model's.
  HRESULT BuildBoard();
  // A fresh board from the active layout; the full reset also recharges both buttons' forms.
  void ResetBoard(bool bFull);
  // The board cell under a virtual-screen point, or -1.
  int CellAt(float x, float y) const;
  void OnSolved(bool bGiveHints);
  void PlayMoveSound();
  void PlayWinSound();
  const SlidingDefinition* CurrentDefinition() const;

  C3DObject* m_pTilesObject;
  C3DObject* m_pBoardObject;
  C3DTexture* m_pTilesTexture;
  int m_nPictureGroup;
  int m_nBoardGroup;
  // One per param, in param order.
  std::vector<SlidingDefinition> m_definitions;
  CSlidingBoard m_board;
  float m_fCellWidth;
  float m_fCellHeight;
  float m_fBoardX;
  float m_fBoardY;
  BYTE m_bWon;
  Vec3 m_vLastPointer;
  BYTE m_abBar[MINIGAME_BAR_COUNT];

 private:
  // The translation of the scene camera, by which board places reach the screen.
  Vec3 CameraShift() const;
  Vec3 CellCentre(int nCell) const;
  void RenderTiles();
  HRESULT BuildTiles(const SlidingDefinition& d, const Vec2& uvMin, const Vec2& uvMax);
  HRESULT BuildBoardQuad(const Vec3& boxMin, const Vec3& boxMax);
  HRESULT LoadTilesTexture(const SlidingDefinition& d);
  void ClickBar(int nId);
};
