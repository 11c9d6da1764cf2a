// Up to two fading marks where the screen was touched, drawn with one quad.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"

class C3DObject;

#define TOUCH_MARK_COUNT 2

struct TouchMark {
  BYTE m_bVisible;
  float m_fAlpha;
  Vec3 m_vPosition;
};

class CTouchScreen : public CScreenElement {
 public:
  explicit CTouchScreen(SharedInfos* pSharedInfos);
  ~CTouchScreen() override;

  // Nothing to load without a size: 0.
  HRESULT Load() override;
  // Releases the quad.
  HRESULT Unload() override;
  // Every visible mark fades by 0.075 per tick and hides at 0.
  void Update() override;
  // Each visible mark with some alpha draws the quad at its place.
  void Render() override;
  // A quad of half size fHalfSize in that colour, its texture named by [szSection] szKey
  // ("touch.png" by default) in the packer: 0, or 0x80000001 when the renderer refuses the
  // quad or the texture is missing.
  virtual HRESULT Load(float fHalfSize, DWORD dwColor, const WCHAR* szSection, const WCHAR* szKey);

  // Mark 0, or mark 1 when bSecond, shows fully at (x, y).
  void ShowMark(float x, float y, bool bSecond);

  // A mark was visible at the last Update.
  BYTE m_bActive;
  C3DObject* m_pQuad;
  TouchMark m_aMarks[TOUCH_MARK_COUNT];
};
