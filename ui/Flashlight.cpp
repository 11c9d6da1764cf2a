/*
 * Draws a black frame with a textured hole at the spot, and a black cover whose alpha hides or
 * shows that hole. Load makes both objects and must succeed before anything is drawn. The pointer
 * handlers only change the spot, the timer and the light's state and level; Update steps these
 * once a frame and turns them into a matrix and an alpha, which Render then uses.
 */
#include "Flashlight.h"

#include <initializer_list>

#include "GameData.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

const WCHAR kSection[] = u"FLASHLIGHT";
// The mask draws its vertex colours, the cover its object colour.
const DWORD kMaskCreateFlags = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
const DWORD kMaskRenderFlags = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_ALPHA_BLEND | OBJECT_RENDER_MATERIAL |
                               OBJECT_RENDER_APPLY_STATE | OBJECT_RENDER_TEXTURE0;
const DWORD kCoverCreateFlags = OBJECT_QUAD_CREATE_FLAGS;
const DWORD kCoverRenderFlags = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_ALPHA_BLEND | OBJECT_RENDER_MATERIAL |
                                OBJECT_RENDER_APPLY_STATE | OBJECT_DYNAMIC;
const DWORD kBlack = 0xFF000000u;
const int kFrameVertices = 10;
const int kMaskVertices = kFrameVertices + 4;
// The dark frame reaches this many half pictures from the spot, so it covers the screen
// wherever the spot goes.
const float kFrameReach = 2.5f;
// The cover overlaps the hole's edges.
const float kCoverMargin = 1.1f;
const float kRisePerTick = 0.1f;
const float kFallPerTick = 0.01f;

}  // namespace

CFlashlight::CFlashlight(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_pMaskObject(nullptr),
      m_pCoverObject(nullptr),
      m_fSpotRadius(0.0f),
      m_fTimerRate(0.0f),
      m_nLightState(eLightOff),
      m_fLight(0.0f),
      m_fTimer(0.0f),
      m_vSpot{0.0f, 0.0f, 0.0f},
      m_sceneArea{0.0f, 0.0f} {}

CFlashlight::~CFlashlight() {}

// On failure the object stays in m_pMaskObject, and Load gives it back through Unload.
HRESULT CFlashlight::MakeMask(float w, float h, float P, float Q) {
  m_pMaskObject = m_pSharedInfos->m_p3DEngine->CreateObject(kMaskCreateFlags, kMaskRenderFlags);
  if (!m_pMaskObject || m_pMaskObject->Create(2, kMaskVertices, kMaskVertices) != K_OK ||
      m_pMaskObject->Lock() != K_OK)
    return K_FAIL;
  // With a picture 1000 wide, X is 1250, so a spot at the left edge still has black 250 past the
  // right one.
  const float x = w / 2, y = h / 2, X = kFrameReach * P / 2, Y = kFrameReach * Q / 2;
  // Inner corner then outer corner, once round the hole.
  const float frame[kFrameVertices][2] = {{-x, -y}, {-X, -Y}, {x, -y}, {X, -Y}, {x, y},
                                          {X, Y},   {-x, y},  {-X, Y}, {-x, -y}, {-X, -Y}};
  m_pMaskObject->SetSequentialIndices();
  // The first pair is repeated at the end to close the ring: ten vertices give eight triangles,
  // two for each side.
  m_pMaskObject->SetGroup(0, 0, kMaskVertices, 0, kFrameVertices, kFrameVertices - 2, ePrimitiveTriangleStrip,
                          eCullNone, 0);
  m_pMaskObject->SetGroup(1, 0, kMaskVertices, kFrameVertices, 4, 2, ePrimitiveTriangleStrip, eCullNone, 1);
  for (int i = 0; i < kFrameVertices; ++i)
    m_pMaskObject->SetVertex(i, frame[i][0], frame[i][1], 0, kBlack, 0, 0, 0, 0, 0, 0);
  // The hole's picture is turned by a quarter.
  const int hole = kFrameVertices;
  m_pMaskObject->SetVertex(hole, -x, -y, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
  m_pMaskObject->SetVertex(hole + 1, x, -y, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
  m_pMaskObject->SetVertex(hole + 2, -x, y, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m_pMaskObject->SetVertex(hole + 3, x, y, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
  m_pMaskObject->Unlock(true);
  return AutoLoad3DObjectOneTextureFromParam(eLoadTextureFromPacker, m_pMaskObject, 1, 0x52, 1, 0, kSection,
                                             u"FLASHLIGHT_TEXTURE_FILE_NAME", u"flashlight.png",
                                             m_pSharedInfos->m_pGameParams, m_pSharedInfos);
}

HRESULT CFlashlight::MakeCover(float w, float h) {
  m_pCoverObject = m_pSharedInfos->m_p3DEngine->CreateObject(kCoverCreateFlags, kCoverRenderFlags);
  if (!m_pCoverObject || m_pCoverObject->Create(1, 4, 4) != K_OK || m_pCoverObject->Lock() != K_OK) return K_FAIL;
  // At a width of 128 the cover reaches 70.4 from the centre against the hole's 64.
  const float x = kCoverMargin * w / 2, y = kCoverMargin * h / 2;
  m_pCoverObject->SetSequentialIndices();
  m_pCoverObject->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  m_pCoverObject->SetVertex(0, -x, -y, 0, kBlack, 0, 0, 0, 0, 0, 0);
  m_pCoverObject->SetVertex(1, x, -y, 0, kBlack, 0, 0, 0, 0, 0, 0);
  m_pCoverObject->SetVertex(2, -x, y, 0, kBlack, 0, 0, 0, 0, 0, 0);
  m_pCoverObject->SetVertex(3, x, y, 0, kBlack, 0, 0, 0, 0, 0, 0);
  m_pCoverObject->Unlock(true);
  return K_OK;
}

HRESULT CFlashlight::Load() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!m_pSharedInfos->m_p3DEngine || !data) return K_FAIL;
  // A repeated Load would otherwise overwrite the pointers and lose the earlier objects. The light
  // state and the timer are left as they are.
  Unload();
  const CParams* params = m_pSharedInfos->m_pGameParams;
  const float w = (WORD)(params ? params->GetInt(kSection, u"FLASHLIGHT_SIZE_WIDTH", 128) : 128);
  const float h = (WORD)(params ? params->GetInt(kSection, u"FLASHLIGHT_SIZE_HEIGHT", 128) : 128);
  const float seconds = params ? params->GetFloat(kSection, u"FLASHLIGHT_SECONDS_SHOWED", 3.0f) : 3.0f;
  m_fSpotRadius = (w > h ? w : h) / 4;
  // No time shown: the light goes off as soon as the button is up, without dividing by 0.
  m_fTimerRate = seconds > 0.0f ? 1.0f / (seconds * 30.0f) : 0.0f;
  const float P = data->m_fBackgroundTextureWidth, Q = data->m_fBackgroundTextureHeight;
  // The cover is not tried when the mask fails. Unload drops whatever was made, so both objects
  // exist or neither does.
  if (MakeMask(w, h, P, Q) != K_OK || MakeCover(w, h) != K_OK) {
    Unload();
    return K_FAIL;
  }
  m_vSpot = {P / 2, Q / 2, 0.0f};
  return K_OK;
}

HRESULT CFlashlight::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // Goes through the addresses of the members, so that each is nulled as well as released and a
  // second call finds nothing to release.
  for (C3DObject** object : {&m_pMaskObject, &m_pCoverObject}) {
    if (*object && engine) engine->ReleaseObject(*object);
    *object = nullptr;
  }
  return K_OK;
}

void CFlashlight::PlaceAt(const Vec3& position) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!m_pMaskObject || !m_pCoverObject || !data) return;
  // The mask takes its own matrix before the translation is written through m_pMatrix; the cover
  // then follows through the same pointer.
  m_pMaskObject->UseOwnMatrix();
  m_pMaskObject->SetMatrix(&data->m_matSceneCamera);
  m_pSharedInfos->m_p3DMath->MatrixSetTranslation(m_pMaskObject->m_pMatrix, &position);
  m_pCoverObject->SetMatrixPointer(m_pMaskObject->m_pMatrix);
}

void CFlashlight::StepLight(float f) {
  // A rising light passes into lit in the same frame, a fading one into dark.
  if (m_nLightState == eLightRising) {
    m_fLight += kRisePerTick * f;
    if (m_fLight > 1.0f) m_nLightState = eLightOn;
  }
  if (m_nLightState == eLightOn) m_fLight = 1.0f;
  if (m_nLightState == eLightFading) {
    m_fLight -= kFallPerTick * f;
    if (m_fLight < 0.0f) m_nLightState = eLightOff;
  }
  if (m_nLightState == eLightOff) m_fLight = 0.0f;
}

// A timer of 0 means that none is running; the pointer handlers set it to 1.
void CFlashlight::StepTimer(float f) {
  // The wait starts when the button is let go.
  if (m_pSharedInfos->m_mouseDown[0] || m_fTimer == 0.0f) return;
  // With 3 seconds the rate is 1/90, so at a frame factor of 1 the timer lasts about 90 updates.
  m_fTimer = m_fTimerRate > 0.0f ? m_fTimer - f * m_fTimerRate : 0.0f;
  // Run out exactly at 0 counts too, or the spot would stay lit for ever.
  if (m_fTimer > 0.0f) return;
  m_fTimer = 0.0f;
  // The fade shows from the next frame, as StepLight has already run in this one. A spot still
  // rising fades from the level it has reached.
  if (m_nLightState == eLightRising || m_nLightState == eLightOn) m_nLightState = eLightFading;
}

void CFlashlight::Update() {
  const float f = (float)m_pSharedInfos->m_dFrameFactor;
  PlaceAt(m_vSpot);
  StepLight(f);
  StepTimer(f);
  // Level 0 gives alpha 255, 0.5 gives 127 and 1 gives 0; the colour bits stay 0, which is black.
  if (m_pCoverObject) m_pCoverObject->SetColor((DWORD)((1.0f - m_fLight) * 255.0f) << 24);
}

void CFlashlight::Render() {
  if (!m_pMaskObject || !m_pCoverObject) return;
  m_pMaskObject->Render();
  m_pCoverObject->Render();
}

void CFlashlight::SetSceneArea(const SceneArea& area) { m_sceneArea = area; }

// Both borders count as inside; the top and right are not tested. With a menubar of 100, a toolbar
// of 80 and a height of 768, x from 100 and y up to 688 pass.
bool CFlashlight::IsInSceneArea(float x, float y) const {
  return x >= m_sceneArea.fMenubarWidth && y <= m_pSharedInfos->m_wVirtualHeight - m_sceneArea.fToolbarHeight;
}

HRESULT CFlashlight::OnPointerDown(float x, float y) {
  if (!IsInSceneArea(x, y)) return K_FAIL;
  m_fTimer = 1.0f;
  switch (m_nLightState) {
    // The gap is measured from the old spot, so m_vSpot may be written only after the switch. With
    // a radius of 32, a touch exactly 32 away moves the spot without a flash.
    case eLightOn: {
      // A touch away from the lit spot makes it flash at the new place.
      const Vec3 gap = {x - m_vSpot.x, y - m_vSpot.y, 0.0f - m_vSpot.z};
      if (m_pSharedInfos->m_p3DMath->Vec3Length(&gap) > m_fSpotRadius) {
        m_fLight = 0.0f;
        m_nLightState = eLightRising;
      }
      break;
    }
    // The level is kept: a spot faded to 0.6 rises again from 0.6.
    case eLightFading:
      m_nLightState = eLightRising;
      break;
    case eLightOff:
      m_nLightState = eLightRising;
      m_fLight = 0.0f;
      break;
    default:
      break;
  }
  m_vSpot = {x, y, 0.0f};
  return K_FAIL;
}

HRESULT CFlashlight::OnPointerMove(float x, float y) {
  if (!IsInSceneArea(x, y)) return K_FAIL;
  // The state is not touched: a move keeps a lit spot alive and takes it along, but cannot light a
  // dark one or halt a fade.
  m_fTimer = 1.0f;
  m_vSpot = {x, y, 0.0f};
  return K_FAIL;
}

// Nothing to do here, since StepTimer reads the button itself.
HRESULT CFlashlight::OnPointerUp(float, float) { return K_FAIL; }

void CFlashlight::RenderAt(const Vec3* pPosition) {
  if (!pPosition || !m_pMaskObject || !m_pCoverObject) return;
  PlaceAt(*pPosition);
  // Alpha 0 clears the cover whatever the light level. This colour and the matrix stay until the
  // next Update sets them from m_fLight and m_vSpot.
  m_pCoverObject->SetColor(0);
  m_pMaskObject->Render();
  m_pCoverObject->Render();
}

void CFlashlight::Centre() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  m_nLightState = eLightOff;
  if (data) m_vSpot = {data->m_fBackgroundTextureWidth / 2, data->m_fBackgroundTextureHeight / 2, 0.0f};
  m_fLight = 0.0f;
  m_fTimer = 0.0f;
}
