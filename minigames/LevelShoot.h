// The shooting gallery as a level: targets of the level model appear at random, stay a while
// and leave; a click on one shown hits it. Points float up and count when they expire; the
// param is won at its target score and starts again at its lose threshold. The rules are
// CShootGallery's; this class reads the level file's tails, places the grid and the targets'
// texture, draws the targets and scores, runs the clicks, the bar, the repeated tutorial with
// a page per kind, and the profile record.
#pragma once

#include <windows.h>

#include <vector>

#include "LevelMiniGame.h"
#include "ShootGallery.h"

class C3DTexture;

struct ShootParam : MiniGameParam {};

class CLevelShoot : public CLevelMiniGameOf<ShootParam> {
 public:
  CLevelShoot(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevelShoot() override;

  // CLevel's, then the targets texture.
  HRESULT Create() override;
  HRESULT Release() override;
  void Update() override;
  void Render() override;
  // The star, the exits, the bar (restart, solve points, skip), then the hit test at the same
  // point whatever the bar did.
  HRESULT OnClick(float x, float y) override;
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  // After CLevel's record: the slots, the score, won, the retry text, the six bar flags and
  // both countdowns.
  HRESULT SaveProgress(CStream* pStream) override;
  // Refuses slots that name a position, state or phase the param cannot have.
  HRESULT LoadProgress(CStream* pStream) override;
  // CLevel's, then the positions and every param's tail.
  HRESULT ReadDefinition(CStream* pStream) override;
  void OnStartLevel() override;
  HRESULT OnEnterLevel(int iReason) override;
  bool IsTutorialRepeated() override;
  // The hand-back, then the gallery's frame and what it decided.
  int UpdateGameFlow() override;
  int GetTutorialIndex() override;
  int GetFirstTutorialPage() override;
  int GetLastTutorialPage() override;
  bool IsTutorialPageSkipped(int nPage) override;
  // Past page 30 one page for each kind with a text, and one more.
  bool HasNextTutorialPage() override;
  HRESULT NextTutorialPage() override;
  void ShowTutorialPage() override;
  void RenderTutorialPage() override;
  bool IsViewScrollable() override;
  // The developer's solve: won, handed back on the next frame.
  void Solve() override;

  // The grid's slots of every param and the targets texture on every position's group.
  // 0x80000001 when the texture cannot be loaded or a position's group is not the model's.
  HRESULT BuildTargets();
  // A fresh gallery for the current param; the full reset also recharges both buttons' forms.
  void ResetTargets(bool bFull);
  const ShootDefinition* CurrentDefinition() const;

  C3DTexture* m_pTargetsTexture;
  ShootLevel m_shootLevel;
  // One per param, in param order.
  std::vector<ShootDefinition> m_definitions;
  CShootGallery m_gallery;
  int m_nTutorialKind;
  BYTE m_abBar[MINIGAME_BAR_COUNT];

 private:
  Vec3 CameraShift() const;
  // The pick shapes of the positions' sub-objects.
  void TakeShapes();
  void ClickBar(int nId);
  bool HitTarget(float x, float y);
  void OnWon();
  void OnLost();
  int LastTutorialPage() const;
  void RenderModelKinds();
  void RenderTargets();
  void RenderScores();
  void RenderOutlines();
  void RenderKindPicture(int nKind);
};
