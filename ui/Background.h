// The full-screen pictures around the changes of screen: the intro splash screens and logos,
// the loading screens over the level's loading background, black fades over the current
// screen and the red overlay of the misclick penalty.
#pragma once

#include <windows.h>

#include "ScreenElement.h"

class C3DObject;
class C3DTexture;

// The groups of the screen object, each a quad over the whole virtual screen.
enum BackgroundGroup {
  eBackgroundLogo = 0,         // the splash screen or logo shown
  eBackgroundAbuse = 1,        // the misclick overlay
  eBackgroundLevel = 2,        // the loading background of the level being loaded
  eBackgroundBlack = 3,        // fades and loading screens, always black
  eBackgroundGroupCount = 4,
};

// The groups of the loading object.
enum LoadingGroup {
  eLoadingSmall = 0,
  eLoadingBig = 1,
  eLoadingGroupCount = 2,
};

class CBackground : public CScreenElement {
 public:
  explicit CBackground(SharedInfos* pSharedInfos);
  // The meshes and textures are the renderer's: Unload gives them back.
  ~CBackground() override;

  // Both meshes and their textures, the logo names' check and the first intro picture.
  // 0x80000001 when a mesh or texture cannot be made or loaded, a named logo is missing from
  // the packer, or a splash screen that exists does not load.
  HRESULT Load() override;
  HRESULT Unload() override;

  // The intro pictures, in their places 0 to 3: a splash screen takes the place of the first or
  // second logo when its file exists. 0x80000001, loading nothing, when the place has no
  // picture or its picture is the one shown.
  HRESULT ShowFirstLogo();
  HRESULT ShowSecondLogo();
  HRESULT ShowThirdLogo();
  HRESULT ShowFourthLogo();
  // The place of the picture Load showed, or -1 when there was none to show.
  int GetFirstLogo() const;
  // Hands the logo texture back: the intro is over.
  void ReleaseLogo();
  void RenderLogo();

  // 1 once the logo was shown long enough, and the time starts again; else 0.
  int TickLogoTimer();
  // The same test without starting again; it also counts the frame.
  bool IsLogoTimeOver();
  // The next tick or test ends the logo. Answers 0x80000001, as it always has.
  HRESULT SkipLogo();

  // Mirrors each loading picture at random, half of the time, when its random flag is set.
  void ShuffleLoading();
  // The level's loading background; nothing is loaded when it already holds that name.
  HRESULT SetBackgroundTexture(const WCHAR* szName);

  void RenderAbuseOverlay();
  // The black quad at that alpha (0 to 255) over what is drawn.
  void RenderFade(int iAlpha);
  void RenderLoadingScreen();
  // In this order, each when asked: the level's loading background (when it has one), the
  // black quad, the small and the big loading picture.
  void RenderLayers(bool bSmall, bool bBig, bool bBlack, bool bBackground);

  float m_fLogoTime;
  C3DObject* m_pScreenObject;
  C3DObject* m_pLoadingObject;
  BYTE m_bSmallRandom, m_bBigRandom;
  DWORD m_nAbuseColor;
  C3DTexture* m_pBackgroundTexture;
  C3DTexture* m_pLevelBackground;
  int m_nLogo;
  C3DTexture* m_pLogoTexture;
  float m_fLogoTicks;
  BYTE m_bSplash1, m_bSplash2;

 private:
  HRESULT LoadScreenObject();
  HRESULT LoadLoadingObject();
  HRESULT LoadTextures();
  HRESULT CheckIntroPictures();
  HRESULT LoadFirstIntroPicture();
  // Whether splash file 1 or 2 exists in the data folder.
  bool SplashExists(int iNumber) const;
  HRESULT LoadSplash(int iNumber);
  HRESULT LoadLogo(int iPlace);
  // The shared half of the Show operations: splash 0 means the place has none.
  HRESULT ShowIntroPicture(int iPlace, int iSplash);
  // The logo name of a place, empty when there is none.
  const WCHAR* LogoName(int iPlace) const;
  // Group 0 or 1 of the loading object, its picture mirrored or not.
  void SetLoadingMirror(int iGroup, bool bMirrored);
};
