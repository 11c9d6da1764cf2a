// The star the levels hide in their scenes: its quad, its click radius and its sound. The
// level draws and tests the star itself.
#pragma once

#include <windows.h>

#include "ScreenElement.h"

class C3DObject;
class CStream;

class CStars : public CScreenElement {
 public:
  explicit CStars(SharedInfos* pSharedInfos);
  ~CStars() override;

  HRESULT Load() override;
  HRESULT Unload() override;
  void Update() override;
  void Render() override;
  // "%s_menu_stars.raw" after its header: the sound index in the low 16 bits of 4 bytes.
  virtual HRESULT ReadData(CStream* pStream);
  // The star sound, when a level found the star.
  void PlaySound();

  C3DObject* m_pStarObject;
  float m_fStarHalfWidth;
  // A click within the half diagonal of the star finds it.
  float m_fStarRadius;
  WORD m_wStarSound;
};
