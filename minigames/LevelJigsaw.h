// The picture puzzle: the board picture cut into a grid of pieces, one of which may be a hole,
// scrambled by the moves the param allows and put back by slides into the hole, line drags,
// exchanges, quarter turns and flips. The rules are CJigsawBoard's; this level reads the params,
// builds and draws the board, runs the bar and hands back to the level flow once solved and the
// finished picture has been shown.
#pragma once

#include <windows.h>

#include "JigsawBoard.h"
#include "JigsawTail.h"
#include "LevelMiniGame.h"

class C3DObject;
class C3DTexture;

struct JigsawParam : MiniGameParam {
  JigsawTail m_tail;
};

// The bar flags the progress record keeps: ids 0 to 13.
#define JIGSAW_SAVED_BAR_COUNT 14

class CLevelJigsaw : public CLevelMiniGameOf<JigsawParam> {
 public:
  CLevelJigsaw(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevelJigsaw() override;

  // The level's, then the pieces, surround and board objects and both textures.
  HRESULT Create() override;
  HRESULT Release() override;
  // The charges, then the animation.
  void Update() override;
  void Render() override;
  // Slides and line drags; always 0x80000001, as the world goes on to the click.
  HRESULT OnPointerDown(float x, float y) override;
  HRESULT OnPointerMove(float x, float y, const Vec3* pDelta) override;
  HRESULT OnPointerUp(float x, float y) override;
  // The star, the exits, the bar, then the board: 0 after a move.
  HRESULT OnClick(float x, float y) override;
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  HRESULT SaveProgress(CStream* pStream) override;
  // Refuses pieces that are not each piece once, turns above 3 and a selection off the board.
  HRESULT LoadProgress(CStream* pStream) override;
  // The level's part, the two groups, then one tail per param.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT OnEnterLevel(int iReason) override;
  int GetTutorialIndex() override;
  int UpdateGameFlow() override;
  int GetFirstTutorialPage() override;
  int GetLastTutorialPage() override;
  bool IsTutorialPageSkipped(int nPage) override;
  void ShowTutorialPage() override;
  void RenderTutorialPage() override;
  // The finished picture, without the columns and rows the param leaves out.
  void RenderObjective() override;
  bool IsViewScrollable() override;

  // The developer's solve: every piece home and solved as the board says, without the
  // finished picture, the hints or the sound.
  void Solve() override;

  CJigsawBoard m_board;
  C3DObject* m_pPiecesObject;
  C3DObject* m_pSurroundObject;
  C3DObject* m_pBoardObject;
  JigsawLevelGroups m_groups;
  C3DTexture* m_pFrontTexture;
  C3DTexture* m_pBackTexture;
  // Where the board's top-left corner lies on the screen, before the camera.
  float m_fBoardX;
  float m_fBoardY;
  BYTE m_abBar[MINIGAME_BAR_COUNT];

 protected:
  // The cells, piece quads, textures, surround and board quad from the level model.
  HRESULT BuildBoard();

 private:
  // The board of the current param, every piece home.
  void SetupBoard();
  // A full shuffle also restarts both charges.
  void Shuffle(bool bFull);
  // What the board asked for in its last call.
  void RunBoardEvents();
  void OnSolved(bool bGiveHints);
  void ShowObjective();
  bool IsPointerBlocked() const;
  // A virtual-screen point in the board's own space.
  void ToBoard(float x, float y, float* pX, float* pY) const;
  Vec3 CameraTranslation() const;

  HRESULT LoadTexture(C3DTexture* pTexture, const char* szName);
  HRESULT BuildPieces(const Vec2& uvMin, const Vec2& uvMax);
  HRESULT BuildSurround(const Vec3& boxMin, const Vec3& boxMax, C3DTexture* pPicture);
  HRESULT BuildBoardQuad(const Vec3& boxMin, const Vec3& boxMax, C3DTexture* pPicture);
  void RenderModelGroups(bool bBackground);
  void RenderPieces();
  void RenderPiece(int nPlace, float x, float y, float fExtraAngle);
  void RenderAnimatedPieces();
  // The place's centre on the screen.
  void PlaceCentre(int nPlace, float* pX, float* pY) const;
  void RenderTutorialButton(int nId);
  void RenderFirstTutorialPage();
};
