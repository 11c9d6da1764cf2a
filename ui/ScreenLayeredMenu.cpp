/*
 * Draws a stack of layers, each a group of one display mesh, at a place and size taken from a
 * running transition. ReadDefinition fills the layer table; the Advance methods move m_fTime from
 * 0 to 1 by the frame factor, and the Render methods turn that time into an offset and a growth
 * value x for RenderLayers. Zoom and slide share the one time, so they cannot overlap, and
 * ResetTransition clears what an interrupted one left.
 */
#include "ScreenLayeredMenu.h"

#include <cmath>
#include <new>

#include "GameData.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "mesh/3DObject.h"

namespace {

const float kHalfPi = 1.5707963267948966f;
const float kZoomStep = 0.01f;
const float kSlideStep = 0.5f;
// A sum of float steps falls a hair short of the whole: 100 steps of 0.01 give 0.9999993.
const float kTransitionEnd = 1.0f - 1e-4f;
// The two offsets and the menu value after the layers.
const DWORD kTrailerSize = 12;

// The reads follow the file's field order: 4 + 1 + 1 + 2 + 4 + 4 + 4 bytes make up
// MENU_LAYER_RECORD_SIZE, on which the size check in ReadDefinition relies.
bool ReadLayer(CStream* pStream, MenuLayer* pLayer) {
  return ReadValue(pStream, &pLayer->m_nGroup) && ReadValue(pStream, &pLayer->m_bFlagA) &&
         ReadValue(pStream, &pLayer->m_bFlagB) && pStream->Read(pLayer->m_abReserved, 1, 2) &&
         ReadValue(pStream, &pLayer->m_fScaleFactor) && ReadValue(pStream, &pLayer->m_fFactorX) &&
         ReadValue(pStream, &pLayer->m_fFactorY);
}

}  // namespace

CScreenLayeredMenu::CScreenLayeredMenu(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex),
      m_pLayers(nullptr),
      m_nLayers(0),
      m_vSlide{0.0f, 0.0f, 0.0f},
      m_fLayerOffsetX(0.0f),
      m_fLayerOffsetY(0.0f),
      m_nMenuValue(0) {
  m_nType = eTypeScreenLayeredMenu;
}

CScreenLayeredMenu::~CScreenLayeredMenu() { FreeLayers(); }

void CScreenLayeredMenu::FreeLayers() {
  delete[] m_pLayers;
  m_pLayers = nullptr;
  m_nLayers = 0;
}

HRESULT CScreenLayeredMenu::Release() {
  FreeLayers();
  return CScreen::Release();
}

HRESULT CScreenLayeredMenu::LoadObjects() {
  if (LoadModel(m_p3DObject, u"menu", u"obj") != K_OK) return K_FAIL;
  return CScreen::LoadObjects();
}

HRESULT CScreenLayeredMenu::UnloadObjects() {
  CScreen::UnloadObjects();
  if (m_p3DObject) m_p3DObject->Release();
  return K_OK;
}

HRESULT CScreenLayeredMenu::ReadDefinition(CStream* pStream) {
  // Without this a second read would leak the first table, and a failing base read would leave the
  // old layers in place.
  FreeLayers();
  if (CScreen::ReadDefinition(pStream) != K_OK) return K_FAIL;
  DWORD count = 0;
  if (!ReadValue(pStream, &count) || !StreamHolds(pStream, count, MENU_LAYER_RECORD_SIZE)) return K_FAIL;
  if (count) {
    m_pLayers = new (std::nothrow) MenuLayer[count]();
    if (!m_pLayers) return K_OUT_OF_MEMORY;
    m_nLayers = count;
  }
  for (DWORD i = 0; i < count; ++i)
    if (!ReadLayer(pStream, &m_pLayers[i])) {
      FreeLayers();
      return K_FAIL;
    }
  // A packer stream reads on into the next entry: the trailer must lie within this one.
  if (!StreamHolds(pStream, 1, kTrailerSize) || !ReadValue(pStream, &m_fLayerOffsetX) ||
      !ReadValue(pStream, &m_fLayerOffsetY) || !ReadValue(pStream, &m_nMenuValue)) {
    FreeLayers();
    return K_FAIL;
  }
  return K_OK;
}

void CScreenLayeredMenu::ResetTransition() {
  m_fTime = 0.0f;
  m_nTimeAux = 0;
}

void CScreenLayeredMenu::RenderLayers(const Vec3* pOffset, float x, bool bSkipA, bool bSkipB) {
  C3DObject* mesh = m_p3DObject;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!mesh || !data || !pOffset || !m_pSharedInfos->m_p3DMath) return;
  for (DWORD i = 0; i < m_nLayers; ++i) {
    const MenuLayer& layer = m_pLayers[i];
    if ((bSkipA && layer.m_bFlagA) || (bSkipB && layer.m_bFlagB)) continue;
    // The file names groups before the model is loaded: checked where they are drawn.
    if (layer.m_nGroup >= mesh->m_nGroupCount) continue;
    // With a layer offset of 2, a pOffset x of 10 and a factor of 0.5, the layer moves by 7 in x.
    const Vec3 move = {m_fLayerOffsetX + pOffset->x * layer.m_fFactorX,
                       pOffset->y * layer.m_fFactorY + m_fLayerOffsetY, 0.0f};
    // The layers share one mesh matrix, so each starts again from the camera; otherwise the
    // previous layer's move and growth would carry over.
    mesh->UseOwnMatrix();
    mesh->SetMatrix(&data->m_matSceneCamera);
    mesh->Translate(&move);
    mesh->ScaleUniform(1.0f + x * layer.m_fScaleFactor);
    mesh->RenderGroup((int)layer.m_nGroup);
  }
}

int CScreenLayeredMenu::AdvanceTransition(float fStep) {
  m_fTime += fStep;
  if (m_fTime < kTransitionEnd) return 0;
  // Any surplus over 1 is dropped. The time is already 0 when 1 is returned, so drawing the same
  // transition after that would show its beginning again.
  m_fTime = 0.0f;
  return 1;
}

int CScreenLayeredMenu::AdvanceZoom() { return AdvanceTransition((float)(m_pSharedInfos->m_dFrameFactor * kZoomStep)); }

int CScreenLayeredMenu::AdvanceSlide() {
  return AdvanceTransition((float)(m_pSharedInfos->m_dFrameFactor * kSlideStep));
}

void CScreenLayeredMenu::RenderZoomIn() {
  const Vec3 none = {0.0f, 0.0f, 0.0f};
  // The sine starts fast and eases out: at time 0.5, x is about 0.707, and a scale factor of 0.5
  // gives a size of about 1.35. It ends at x = 1, which the slide and the resting menu also use,
  // so the size does not jump.
  RenderLayers(&none, std::sin(m_fTime * kHalfPi), true, false);
}

void CScreenLayeredMenu::RenderZoomOut() {
  const Vec3 none = {0.0f, 0.0f, 0.0f};
  // Here x falls from 2 to 1, so a scale factor of 0.5 takes the layer from size 2 to 1.5.
  RenderLayers(&none, 2.0f - std::sin(m_fTime * kHalfPi), true, false);
}

void CScreenLayeredMenu::RenderSlide() {
  const Vec3 offset = {m_fTime * m_vSlide.x, m_fTime * m_vSlide.y, m_fTime * m_vSlide.z};
  RenderLayers(&offset, 1.0f, true, false);
}

void CScreenLayeredMenu::RenderAtCamera(bool bSkipA, bool bSkipB) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return;
  RenderLayers(&data->m_vParallax, 1.0f, bSkipA, bSkipB);
}
