// The main-menu backdrop: parallax layers of one mesh, which zoom in when the menu comes on
// screen, slide towards the pointer, and zoom out when a game starts. The world keeps the
// intro menu (index 0) and the outro menu (index 1).
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "Screen.h"

// Bytes of one layer record in "%s_menu_%d.raw".
#define MENU_LAYER_RECORD_SIZE 20u

struct MenuLayer {
  // The display-mesh group this layer draws.
  DWORD m_nGroup;
  // Left out when the caller skips A, or B.
  BYTE m_bFlagA;
  BYTE m_bFlagB;
  BYTE m_abReserved[2];
  // The layer grows by 1 + x * scale factor as the transition's x runs.
  float m_fScaleFactor;
  // How far the layer follows the offset it is drawn with.
  float m_fFactorX;
  float m_fFactorY;
};

class CScreenLayeredMenu : public CScreen {
 public:
  // Type eTypeScreenLayeredMenu; wIndex 0 is the intro menu, 1 the outro.
  CScreenLayeredMenu(SharedInfos* pSharedInfos, WORD wIndex);
  ~CScreenLayeredMenu() override;

  // Also frees the layers.
  HRESULT Release() override;
  // "<raw folder>_menu_<index>.obj.3dx" from the packer into the display mesh.
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  // The screen definition, then u32 L, L layer records, f32 offset x, f32 offset y and u32 the
  // menu value. A count the stream cannot hold is refused before anything is allocated.
  HRESULT ReadDefinition(CStream* pStream) override;

  void ResetTransition();
  // Every layer in order, unless skipped by a flag: the display mesh through the camera
  // matrix, moved by the layer offsets plus its share of pOffset, grown by 1 + x * its scale
  // factor, draws the layer's group. A layer whose group the mesh lacks is not drawn.
  void RenderLayers(const Vec3* pOffset, float x, bool bSkipA, bool bSkipB);
  // 1 when the zoom (100 ticks) or the slide (2 ticks) has run its course; the time then
  // starts again from 0.
  int AdvanceZoom();
  int AdvanceSlide();
  void RenderZoomIn();
  void RenderZoomOut();
  void RenderSlide();
  // At rest, following the pointer parallax of the game data.
  void RenderAtCamera(bool bSkipA, bool bSkipB);

  MenuLayer* m_pLayers;
  DWORD m_nLayers;
  // Set by the world at the end of the zoom-in.
  Vec3 m_vSlide;
  float m_fLayerOffsetX;
  float m_fLayerOffsetY;
  // The file's last field, kept.
  DWORD m_nMenuValue;

 private:
  // Adds the step to the transition time: 1 and the time back at 0 once it reaches 1.
  int AdvanceTransition(float fStep);
  void FreeLayers();
};
