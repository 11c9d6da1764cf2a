// The hint button: a charge sprite in a corner of the screen that fills over time with the
// number of hints left written over it, and the hint glow, a rotating picture shown over the
// object a hint points at. Clicking the charged button spends one hint.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"

class C3DObject;
class C3DContainerText;
class CStream;

// Frames of the charge sprite: 0 to 14 charge, 14 charged, 15 the disabled button.
#define HINT_FRAME_CHARGED 14
#define HINT_FRAME_DISABLED 15
#define HINT_FRAME_COUNT 16
// The count before a profile is read.
#define HINT_COUNT_UNSET 0xFFFF

enum HintGlowState {
  eGlowHidden = 0,
  eGlowFadingIn = 1,
  eGlowShowing = 2,
  eGlowFadingOut = 3,
};

class CHint : public CScreenElement {
 public:
  explicit CHint(SharedInfos* pSharedInfos);
  ~CHint() override;

  // The counts and the charge time, the charge sprite, the glow and the count text.
  HRESULT Load() override;
  HRESULT Unload() override;
  void Update() override;
  void Render() override;
  // "%s_menu_hint.raw" after its header: the sound index in the low 16 bits of 4 bytes.
  virtual HRESULT ReadData(CStream* pStream);
  // Registers the hint sound with the sounds manager.
  virtual void PlaySound();

  // One frame of charge; the current level hears every frame the charge stays full.
  void UpdateCharge();
  // At height y (0: the configured place), the frame of the charge or the disabled one.
  void RenderChargeTimer(float y);
  // Frames 6, 10 and 14 across the screen at height y, as the tutorial shows them.
  void RenderChargeSteps(float y);
  void UpdateCountText();
  void AddHints(WORD wCount);
  void FillCharge();
  void ResetCharge();
  void SetButtonEnabled(BYTE bEnabled);
  // 0 when the click spent a hint (or developer mode let it through), else 0x80000001.
  HRESULT Click();
  // The glow over a scene point, following the pointer parallax by those factors.
  void ShowHint(const Vec3* pPosition, float fParallaxX, float fParallaxY, BYTE bOnTop);
  void UpdateGlow();
  void RenderGlow();
  void HideHint();
  void ClearHint();
  // Button flag, charge and count for the profile.
  HRESULT Write(CStream* pStream);
  HRESULT Read(CStream* pStream);

  BYTE m_bButtonEnabled;
  BYTE m_byChargeFrame;
  // Ticks of 1/30 s.
  float m_fChargeTime;
  float m_fCharge;
  float m_fTimerHalfWidth;
  Vec3 m_vTimerPos;
  C3DObject* m_pTimerObject;
  C3DObject* m_pGlowObject;
  int m_nGlowState;
  float m_fGlowAngle;
  float m_fGlowPhase;
  float m_fGlowFadeInSpeed;
  float m_fGlowShowSpeed;
  float m_fGlowFadeOutSpeed;
  Vec3 m_vGlowPos;
  float m_fGlowParallaxX, m_fGlowParallaxY;
  BYTE m_bGlowOnTop;
  WORD m_wMaxCount;
  // A star is hidden in the scene while the count is at most this.
  WORD m_wMinStar;
  WORD m_wStartCount;
  WORD m_wCount;
  WORD m_wSound;  // 0xFFFF none
  C3DContainerText* m_pCountText;

 private:
  // The frame that shows the charge, the charge time 0 meaning always charged.
  BYTE ChargeFrame() const;
  void ReadCounts();
  HRESULT CreateTimerSprite();
  HRESULT CreateGlow();
  HRESULT CreateCountText();
};
