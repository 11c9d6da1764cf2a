// The one shared record of the running world, reached by every object through m_pSharedInfos.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "Modules.h"
#include "Packer.h"

class C3DEngine;
class C3DMath;
class CFrameTimer;
class CParams;
class CWorld;
struct GameData;

#define KEY_CODE_COUNT 101

// Screen orientations (m_iOrientation, the view's modes), by the angle the picture is turned.
#define ORIENTATION_LANDSCAPE 1              // 0
#define ORIENTATION_LANDSCAPE_UPSIDE_DOWN 2  // pi
#define ORIENTATION_PORTRAIT 3               // -pi/2
#define ORIENTATION_PORTRAIT_UPSIDE_DOWN 4   // +pi/2
// The two orientations that exchange the width and the height.
inline bool IsPortraitOrientation(int iOrientation) {
  return iOrientation == ORIENTATION_PORTRAIT || iOrientation == ORIENTATION_PORTRAIT_UPSIDE_DOWN;
}

// Current and configured value of a render switch; renderers change only the current one.
struct RenderSwitch {
  BYTE byCurrent;
  BYTE byConfigured;
};

struct LightSettings {
  BYTE bEnable;
  BYTE bConfiguredEnable;
  int iType;  // 0 directional, 1 point
  float fPosX, fPosY, fPosZ;
  float fDirX, fDirY, fDirZ;
  float fDiffuse, fSpecular, fAmbient;
  float fMaterialDiffuse, fMaterialSpecular, fMaterialAmbient;
};

struct FogSettings {
  BYTE bEnable;
  BYTE bConfiguredEnable;
  DWORD dwColor;
  float fStart, fEnd, fDensity;
  BYTE bTableFog;
  DWORD dwTableMode;
  BYTE bLast;
};

// Out record of the static-resource finder.
struct StaticResource {
  DWORD dwSize;
  const BYTE* pAddress;
  DWORD dwExtra;
};

typedef HRESULT (*PFN_GETRESSTATIC)(const WCHAR* name, StaticResource* resource);

struct SharedInfos {
  Matrix m_matProjection;
  Matrix m_matOrtho;
  float m_fScaleX, m_fScaleY;
  float m_fScaleZ;  // always 1.0
  Matrix m_matCamera;
  Matrix m_matView;
  Matrix m_matView2D;
  C3DMath* m_p3DMath;
  CFrameTimer* m_pTimerFactor;
  CParams* m_pEngineParams;
  CParams* m_pGameParams;
  CWorld* m_pWorld;
  // The renderer the world created, so engine objects reach it without knowing the world.
  C3DEngine* m_p3DEngine;
  int m_iLastError;
  WCHAR m_szError[MAX_PATH];
  WCHAR m_szLogPath[MAX_PATH];
  int m_iNameCut;
  WCHAR m_szDataPath[MAX_PATH];
  WCHAR m_szScratch[4096];
  StaticResource m_staticResource;
  PFN_GETRESSTATIC pfGetResStatic;
  PackerRecord m_mainPacker;
  PFN_GETRESPACKER pfGetResPacker;
  BYTE m_keyDown[KEY_CODE_COUNT];
  BYTE m_keyReleased[KEY_CODE_COUNT];
  BYTE m_byKeyUpCount;
  BYTE m_keyPressed[KEY_CODE_COUNT];
  BYTE m_byKeyDownCount;
  WORD m_wLastChar;
  BYTE m_mouseDown[3];
  BYTE m_mouseClicked[3];
  BYTE m_mousePressed[3];
  float m_fMousePressX, m_fMousePressY;
  float m_fMouseX, m_fMouseY;
  WORD m_wVirtualWidth, m_wVirtualHeight;
  BYTE m_byDepth;
  WORD m_wRealWidth, m_wRealHeight;
  WORD m_wDesktopWidth, m_wDesktopHeight;
  int m_iOrientation;  // ORIENTATION_*
  BYTE m_bVSync;
  BYTE m_bResizable;
  BYTE m_bFullscreen;
  BYTE m_bToggling;
  BYTE m_bMinimized;
  BYTE m_bFocused;
  int m_iRenderReady;
  HWND m_hWnd;
  int m_iGammaInitial, m_iGammaCorrectRed, m_iGammaCorrectGreen, m_iGammaCorrectBlue;
  float m_fPointSpriteMinSize, m_fPointSpriteMaxSize;
  float m_fPointSpriteAttenuation[3];
  DWORD m_dwMaxTextureWidth, m_dwMaxTextureHeight;
  DWORD m_dwCurrentMaxTextureWidth, m_dwCurrentMaxTextureHeight;
  BYTE m_bPowerOfTwoOnly;
  RenderSwitch m_lightingSwitch, m_specularSwitch, m_alphaSwitch, m_stencilShadowSwitch,
      m_depthWriteSwitch;
  BYTE m_bWireframe;
  BYTE m_bTextEnabled;
  DWORD m_dwTextColor, m_dwClearColor, m_dwAmbientColor, m_dwWireframeColor;
  float m_fViewNear, m_fViewFar, m_fViewNearScreen, m_fViewFarScreen, m_fViewFieldDeg;
  float m_fAspect;
  LightSettings m_light[2];
  LightSettings m_savedLight[2];
  FogSettings m_fog;
  FogSettings m_savedFog;
  BYTE m_abyUnused[8];
  double m_dFramesPerSecond;
  double m_dFrameFactor;
  SelectedModule m_selectedRenderer, m_selectedAudio, m_selectedInput, m_selectedNetwork;
  ModuleEntry** m_apModuleRows[MODULE_KIND_COUNT];
  void* m_p3DDeviceInfos;
  void* m_pAudioDeviceInfos;
  void* m_pInputDeviceInfos;
  void* m_pNetworkDeviceInfos;
  DWORD m_adwRandomState[624];
  WORD m_wRandomIndex;
  GameData* m_pGameData;
};
