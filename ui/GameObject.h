// Root of everything built from the level data: levels, tooltips, layered menus and the
// head-up objects. Pointer operations answer 0 when they handled the event and 0x80000001 when
// they did not; the world saves and reloads each persistent object's state and progress.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "RootObject.h"

struct SharedInfos;
class C3DObject;
class C3DObjectRaw;
class CStream;

// Type codes, also those of "%s_construct.raw". The high bits name the family: a test of
// eTypeTooltip, eTypeLevel or eTypeScreen tells tooltips, levels and plain screens apart.
enum GameObjectType : DWORD {
  eTypeGameObject = 0,
  eTypeTooltip = 0x2000,
  eTypeTooltipAction = 0x2001,
  eTypeTooltipItems = 0x2002,
  eTypeLevel = 0x4000,
  eTypeLevelScene = 0x4001,
  eTypeLevelJigsaw = 0x4002,
  eTypeLevelShoot = 0x4003,
  eTypeLevelSliding = 0x4004,
  eTypeLevelMatch3 = 0x4005,
  eTypeScreen = 0x8000,
  eTypeScreenLayeredMenu = 0x8001,
  eTypeTimer = 0x8002,
  eTypeLabels = 0x8003,
};

// Zoom modes of GetZoomMode.
enum {
  eZoomFree = 0,  // between fit and maximum
  eZoomFit = 1,
  eZoomMax = 2,
};

class CGameObject : public CRootObject {
 public:
  // wIndex is the object's number within its family, the %d of its file names.
  CGameObject(SharedInfos* pSharedInfos, WORD wIndex);
  ~CGameObject() override;

  // Makes the engine objects, right after the constructor; Release gives them back.
  virtual HRESULT Create();
  virtual HRESULT Release();
  virtual void Update();
  virtual void Render();
  virtual HRESULT OnPointerDown(float x, float y);
  virtual HRESULT OnPointerMove(float x, float y, const Vec3* pDelta);
  virtual HRESULT OnPointerUp(float x, float y);
  // 0 when something was hit; the world counts misses on 0x80000001.
  virtual HRESULT OnClick(float x, float y);
  // The object's 3D files, before its level is entered; here only the loaded flag.
  virtual HRESULT LoadObjects();
  virtual HRESULT UnloadObjects();
  // A model from the main packer into the mesh, its texture names localised when the mesh is
  // textured: 0, or 0x80000001 when the entry is missing or the model does not build.
  virtual HRESULT Load3DObjectFromPacker(C3DObject* pObject, const WCHAR* szName);
  virtual HRESULT SaveState(CStream* pStream);
  virtual HRESULT SaveProgress(CStream* pStream);
  virtual HRESULT LoadState(CStream* pStream);
  virtual HRESULT LoadProgress(CStream* pStream);
  // The object's ".raw" definition, from the stream positioned after the header.
  virtual HRESULT ReadDefinition(CStream* pStream);
  // What the camera and the frame ask of the current level.
  virtual int GetZoomMode();
  virtual bool IsZoomLocked();
  // 0 means the game default.
  virtual float GetMaxZoom();
  virtual float GetScaleFactor();
  virtual bool IsMissClickPenaltyOff();
  virtual bool IsCameraFixed();
  virtual bool IsPanReversed();
  virtual bool IsMenubarHidden();
  virtual bool IsToolbarHidden();
  virtual bool IsHintChargeStopped();
  virtual bool IsHintDisabled();
  // Every texture name "name.ext" of the model becomes "name.<language>.ext" when the main
  // packer holds that entry for the strings manager's current language.
  virtual void LocalizeTextureNames(C3DObjectRaw* pRaw);

  SharedInfos* m_pSharedInfos;
  BYTE m_bObjectsLoaded;
  WORD m_nIndex;
  DWORD m_nType;
  // The world's game save writes this object's state.
  BYTE m_bPersistent;
};
