// The screen change cross-fade: the frame on screen is copied into a texture when the screen
// changes, and drawn over the next screen while it fades out. The managed world owns it; it
// needs only the renderer, so it lives beside the managers.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class C3DObject;
class C3DTexture;

class CScreenshot : public CRootObject {
 public:
  explicit CScreenshot(SharedInfos* pSharedInfos);
  // The texture and the mesh are the renderer's: Unload gives them back.
  ~CScreenshot() override;

  // 0: the texture is made by Load(size).
  virtual HRESULT Load();
  virtual HRESULT Unload();
  // The fade: the alpha falls by the frame factor times the fade speed, to 0.
  virtual void Update();
  // The picture at the fade's alpha while the fade runs.
  virtual void Render();
  // A texture of the window's client size (raised to powers of two where the renderer needs
  // them) and its four oriented quads. 0x80000001, logged, when the texture cannot be made.
  virtual HRESULT Load(int iTextureSize);

  // The picture at that alpha (0 to 255), in the quad of the view's orientation.
  void RenderAlpha(int iAlpha);
  // Copies the frame on screen and starts the fade at 1. A window whose client size changed
  // since the last Load gets a texture of its new size first. 0x80000001 when there is no
  // texture or the copy failed.
  HRESULT Capture(int x, int y, int w, int h);

  SharedInfos* m_pSharedInfos;
  int m_nTextureSize;
  WORD m_wShotWidth, m_wShotHeight;
  float m_fAlpha;
  float m_fFadeSpeed;
  C3DObject* m_pShotObject;
  C3DTexture* m_pShotTexture;

 private:
  HRESULT MakeShotTexture(WORD wWidth, WORD wHeight);
  HRESULT MakeShotObject(float fRight, float fTop);
};

// Whether the renderer's module needs power-of-two texture sides for the screen copy (the
// GL family).
bool ScreenCopyNeedsPowerOfTwo(const SharedInfos* pSharedInfos);
