// Darkens the scene but for a lit spot that follows the pointer: a touch lights the spot in
// 10 ticks, and some seconds after the last touch or move (counted while the button is up)
// it goes dark over 100 ticks.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"

class C3DObject;

// Light states.
enum {
  eLightRising = 0,
  eLightOn = 1,
  eLightFading = 2,
  eLightOff = 3,
};

// Where the scene lies on the virtual screen: right of the menubar column and above the
// toolbar. The owner knows both bars and whether the current level shows them.
struct SceneArea {
  float fMenubarWidth;
  float fToolbarHeight;
};

class CFlashlight : public CScreenElement {
 public:
  explicit CFlashlight(SharedInfos* pSharedInfos);
  ~CFlashlight() override;

  // The mask with its hole textured by [FLASHLIGHT] FLASHLIGHT_TEXTURE_FILE_NAME from the
  // packer, and the cover over the hole; the spot at the picture's centre. 0, or 0x80000001
  // when an object or the texture cannot be made.
  HRESULT Load() override;
  HRESULT Unload() override;
  // The light state, the timer, and the mask and cover at the spot through the scene matrix.
  void Update() override;
  void Render() override;
  // Each answers 0x80000001, so the pointer goes on to the scene. Outside the scene area
  // nothing changes.
  virtual HRESULT OnPointerDown(float x, float y);
  virtual HRESULT OnPointerMove(float x, float y);
  virtual HRESULT OnPointerUp(float x, float y);

  // The area the pointer handlers take: the whole virtual screen until the owner says.
  void SetSceneArea(const SceneArea& area);
  bool IsInSceneArea(float x, float y) const;
  // Fully lit at that position, through the scene matrix.
  void RenderAt(const Vec3* pPosition);
  // Dark, the spot back at the picture's centre.
  void Centre();

  C3DObject* m_pMaskObject;
  C3DObject* m_pCoverObject;
  float m_fSpotRadius;
  // The timer's fall per tick; 0 when the light is to go off as soon as the button is up.
  float m_fTimerRate;
  int m_nLightState;
  float m_fLight;
  float m_fTimer;
  // In virtual-screen units, as the pointer gives them.
  Vec3 m_vSpot;
  SceneArea m_sceneArea;

 private:
  HRESULT MakeMask(float w, float h, float P, float Q);
  HRESULT MakeCover(float w, float h);
  void StepLight(float f);
  void StepTimer(float f);
  // The mask at that place through the scene matrix; the cover shares its matrix.
  void PlaceAt(const Vec3& position);
};
