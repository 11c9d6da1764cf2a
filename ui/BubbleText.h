// The speech bubble of the popup texts: a nine-part frame sized to the text, and an arrow
// under it that points to the speaker on the left or on the right.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "NinePartFrame.h"
#include "ScreenElement.h"

class C3DObject;

class CBubbleText : public CScreenElement {
 public:
  explicit CBubbleText(SharedInfos* pSharedInfos);
  // The renderer's meshes go back with Unload.
  ~CBubbleText() override;

  // The [BUBBLE_TEXT] keys, the nine frame textures and the arrow; 0x80000001 at the first
  // texture or mesh that is missing.
  HRESULT Load() override;
  HRESULT Unload() override;
  using CScreenElement::Render;
  // Relative to the centre of the virtual screen; the arrow moves with the frame.
  virtual void SetPosition(const Vec2* pOffset);
  // Arrow first, then the frame, both at that alpha (0 to 255).
  virtual void Render(int iAlpha);

  // Sizes the bubble to a text; flipped bubbles point to the left.
  void SetSize(float fTextWidth, float fTextHeight, bool bFlipped);
  void Layout(float fTextWidth, float fTextHeight, bool bFlipped);

  float m_fBubbleBorder;
  CNinePartFrame* m_pBubbleFrame;
  float m_fArrowWidth, m_fArrowHeight;
  DWORD m_dwReserved;
  C3DObject* m_pArrowObject;
  float m_fMinWidth, m_fMinHeight;

 private:
  HRESULT LoadFrame();
  HRESULT LoadArrow();
};
