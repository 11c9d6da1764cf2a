// A plain frame around the scene picture, a quarter of the picture wide on every side, that
// follows the camera: a window shaped otherwise than the picture shows bars around it.
#pragma once

#include <windows.h>

#include "ScreenElement.h"

class C3DObject;

class CBorders : public CScreenElement {
 public:
  explicit CBorders(SharedInfos* pSharedInfos);
  ~CBorders() override;

  // The frame in the [BORDER] colour (white when the keys are missing) around the picture
  // size of the game data: 0, or 0x80000001 when the renderer refuses it.
  HRESULT Load() override;
  HRESULT Unload() override;
  // The frame takes the scene matrix.
  void Update() override;
  void Render() override;

  C3DObject* m_pBorderObject;
};
