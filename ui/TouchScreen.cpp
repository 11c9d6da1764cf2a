/*
 * Keeps two touch marks that fade with the frame factor and draws them with a single textured
 * quad. The Load with parameters builds that quad through the engine, ShowMark starts a mark at
 * full strength, Update lowers its alpha until it hides, and Render places the quad at each mark
 * still showing. The marks live apart from the quad, so they fade even when there is none to draw.
 */
#include "TouchScreen.h"

#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

// Blended and textured; the marks fade through the object's alpha.
const DWORD kQuadRenderFlags = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_ALPHA_BLEND | OBJECT_RENDER_APPLY_STATE |
                                OBJECT_RENDER_TEXTURE0 | OBJECT_DYNAMIC;
const DWORD kTextureFlags = 1;
const DWORD kTextureFlags2 = 0x52;
const float kFadeStep = 0.075f;

}  // namespace

CTouchScreen::CTouchScreen(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos), m_bActive(0), m_pQuad(nullptr), m_aMarks() {}

CTouchScreen::~CTouchScreen() {}

HRESULT CTouchScreen::Load() { return K_OK; }

HRESULT CTouchScreen::Load(float fHalfSize, DWORD dwColor, const WCHAR* szSection, const WCHAR* szKey) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  // A repeated load first gives back the earlier quad, which would otherwise be lost when the
  // pointer is overwritten.
  Unload();
  m_pQuad = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, kQuadRenderFlags);
  if (!m_pQuad) return K_FAIL;
  if (m_pQuad->Create(1, 4, 4) != K_OK || m_pQuad->Lock() != K_OK) {
    Unload();
    return K_FAIL;
  }
  const float h = fHalfSize;
  m_pQuad->SetSequentialIndices();
  // Four corners in a strip make two triangles, 0-1-2 and 1-2-3. The vertices below therefore go
  // row by row; listing them around the outline would fold the quad.
  m_pQuad->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  // The picture is turned by a quarter, as the flashlight's is.
  m_pQuad->SetVertex(0, -h, -h, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
  m_pQuad->SetVertex(1, h, -h, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
  m_pQuad->SetVertex(2, -h, h, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m_pQuad->SetVertex(3, h, h, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
  m_pQuad->Unlock(true);
  if (AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pQuad, kTextureFlags, kTextureFlags2, 0, szSection,
                                       szKey, u"touch.png", m_pSharedInfos->m_pGameParams, m_pSharedInfos) != K_OK) {
    // A quad without its texture is not kept, so Render finds a null pointer and draws nothing.
    Unload();
    return K_FAIL;
  }
  m_pQuad->SetColor(dwColor);
  return K_OK;
}

HRESULT CTouchScreen::Unload() {
  if (m_pQuad) {
    // The quad was made by the engine and goes back to it instead of being deleted here.
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseObject(m_pQuad);
    m_pQuad = nullptr;
  }
  return K_OK;
}

void CTouchScreen::ShowMark(float x, float y, bool bSecond) {
  // Each slot holds one mark, so a new touch replaces a mark still fading there and starts it
  // again at full alpha.
  TouchMark& mark = m_aMarks[bSecond ? 1 : 0];
  mark.m_bVisible = 1;
  mark.m_fAlpha = 1.0f;
  mark.m_vPosition = {x, y, 0.0f};
}

void CTouchScreen::Update() {
  m_bActive = 0;
  // At one tick per frame a mark lasts 14 updates, since 13 steps of 0.075 take away only 0.975.
  const float step = (float)m_pSharedInfos->m_dFrameFactor * kFadeStep;
  for (TouchMark& mark : m_aMarks) {
    if (!mark.m_bVisible) continue;
    if (mark.m_fAlpha != 0.0f) {
      mark.m_fAlpha -= step;
      if (mark.m_fAlpha <= 0.0f) {
        mark.m_bVisible = 0;
        mark.m_fAlpha = 0.0f;
      }
      if (m_pQuad) m_pQuad->SetAlpha((int)(mark.m_fAlpha * 255.0f));
    }
    // This is also reached in the update that has just hidden the mark, so m_bActive drops to 0
    // one update later.
    m_bActive = 1;
  }
}

void CTouchScreen::Render() {
  if (!m_pQuad) return;
  for (const TouchMark& mark : m_aMarks) {
    if (!mark.m_bVisible || mark.m_fAlpha == 0.0f) continue;
    m_pQuad->UseOwnMatrix();
    // Both marks use the same quad, so its matrix is cleared before it is placed for the next one.
    m_pQuad->Identity();
    m_pQuad->SetPosition(&mark.m_vPosition);
    m_pQuad->Render();
  }
}
