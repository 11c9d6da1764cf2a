/*
 * Draws a single-coloured frame around the scene picture as one closed strip of triangles. Load
 * builds the strip from the picture size in the game data, Update gives it the scene camera's
 * matrix so that it moves with the picture, and Render draws it. Update and Render do nothing
 * until Load has succeeded.
 */
#include "Borders.h"

#include "GameData.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

const WCHAR kSection[] = u"BORDER";
// Screen vertices with 16-bit indices, opaque and untextured.
const DWORD kCreateFlags = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
const DWORD kRenderFlags = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_MATERIAL | OBJECT_RENDER_APPLY_STATE;
const int kVertices = 10;

BYTE ReadColour(const CParams* params, const WCHAR* key) {
  // The cast keeps the low byte, so 256 reads as 0.
  return (BYTE)(params ? params->GetInt(kSection, key, 255) : 255);
}

}  // namespace

CBorders::CBorders(SharedInfos* pSharedInfos) : CScreenElement(pSharedInfos), m_pBorderObject(nullptr) {}

CBorders::~CBorders() {}

HRESULT CBorders::Load() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!engine || !data) return K_FAIL;
  // A repeated Load hands back the earlier frame first, so the mesh is not lost when its pointer
  // is overwritten.
  Unload();
  const CParams* params = m_pSharedInfos->m_pGameParams;
  // The alpha is fixed at 255, and each channel is widened before its shift.
  const DWORD colour = 0xFF000000u | (DWORD)ReadColour(params, u"BORDER_COLOR_R") << 16 |
                       (DWORD)ReadColour(params, u"BORDER_COLOR_G") << 8 | ReadColour(params, u"BORDER_COLOR_B");
  m_pBorderObject = engine->CreateObject(kCreateFlags, kRenderFlags);
  if (!m_pBorderObject) return K_FAIL;
  if (m_pBorderObject->Create(1, kVertices, kVertices) != K_OK || m_pBorderObject->Lock() != K_OK) {
    Unload();
    return K_FAIL;
  }
  // For a picture of 1000 by 800 the inner corners are the picture's own, and the outer ones run
  // from (-250, -200) to (1250, 1000).
  const float P = data->m_fBackgroundTextureWidth, Q = data->m_fBackgroundTextureHeight;
  // Inner corner then outer corner, around the picture and back to the start.
  const float ring[kVertices][2] = {{0, 0}, {-P / 4, -Q / 4}, {P, 0},           {5 * P / 4, -Q / 4}, {P, Q},
                                    {5 * P / 4, 5 * Q / 4}, {0, Q}, {-P / 4, 5 * Q / 4}, {0, 0},   {-P / 4, -Q / 4}};
  m_pBorderObject->SetSequentialIndices();
  // Ten strip vertices give eight triangles, two for each side; the last pair repeats the first to
  // close the ring.
  m_pBorderObject->SetGroup(0, 0, kVertices, 0, kVertices, kVertices - 2, ePrimitiveTriangleStrip, eCullNone, 0);
  for (int i = 0; i < kVertices; ++i) m_pBorderObject->SetVertex(i, ring[i][0], ring[i][1], 0, colour, 0, 0, 0, 0, 0, 0);
  m_pBorderObject->Unlock(true);
  return K_OK;
}

HRESULT CBorders::Unload() {
  if (m_pBorderObject) {
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseObject(m_pBorderObject);
    m_pBorderObject = nullptr;
  }
  return K_OK;
}

void CBorders::Update() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!m_pBorderObject || !data) return;
  // The object is switched to its own matrix before that matrix is set.
  m_pBorderObject->UseOwnMatrix();
  m_pBorderObject->SetMatrix(&data->m_matSceneCamera);
}

void CBorders::Render() {
  if (m_pBorderObject) m_pBorderObject->Render();
}
