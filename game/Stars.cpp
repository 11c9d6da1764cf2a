/*
 * Builds the star's textured quad and holds the measures and the sound index that go with it. Load
 * needs the 3D engine and derives the click radius from the configured width; ReadData fills in
 * the sound index that PlaySound later uses. Unload gives the quad back to the engine, and the
 * frame methods do nothing.
 */
#include "Stars.h"

#include <cmath>

#include "GameSounds.h"
#include "ManagedWorld.h"
#include "Params.h"
#include "ResultCodes.h"
#include "Screen.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

CStars::CStars(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_pStarObject(nullptr),
      m_fStarHalfWidth(0.0f),
      m_fStarRadius(0.0f),
      m_wStarSound(0xFFFF) {}

CStars::~CStars() {}

HRESULT CStars::Load() {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  if (!engine) return K_FAIL;
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(si->m_pWorld);
  // Without a managed world or its external parameters the width stays 32.
  CParams* external = world ? world->m_pExternalParams : nullptr;
  const float h = (external ? external->GetFloat(u"HINT", u"STARS_WIDTH", 32.0f) : 32.0f) / 2;
  m_fStarHalfWidth = h;
  // Half the diagonal of the square: width 32 gives h = 16 and a radius of about 22.6.
  m_fStarRadius = std::sqrt(2.0f * h * h);
  m_pStarObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  // On failure m_pStarObject may stay set; Unload is what releases it.
  if (!m_pStarObject || m_pStarObject->Create(1, 4, 4) != K_OK || m_pStarObject->Lock() != K_OK) return K_FAIL;
  // The lower-left quarter of the texture.
  m_pStarObject->SetVertex(0, -h, -h, 0, 0xFFFFFFFF, 0.0f, 0.5f, 0, 0, 0, 0);
  m_pStarObject->SetVertex(1, h, -h, 0, 0xFFFFFFFF, 0.5f, 0.5f, 0, 0, 0, 0);
  m_pStarObject->SetVertex(2, -h, h, 0, 0xFFFFFFFF, 0.0f, 1.0f, 0, 0, 0, 0);
  m_pStarObject->SetVertex(3, h, h, 0, 0xFFFFFFFF, 0.5f, 1.0f, 0, 0, 0, 0);
  m_pStarObject->SetSequentialIndices();
  m_pStarObject->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  m_pStarObject->Unlock(true);
  return AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pStarObject, 1, 0x52, 0, u"STARS",
                                          u"STARS_TEXTURE_FILE_NAME", u"stars.png", si->m_pGameParams, si) == K_OK
             ? K_OK
             : K_FAIL;
}

HRESULT CStars::Unload() {
  if (m_pStarObject && m_pSharedInfos->m_p3DEngine) m_pSharedInfos->m_p3DEngine->ReleaseObject(m_pStarObject);
  // Cleared so that a second Unload releases nothing.
  m_pStarObject = nullptr;
  return K_OK;
}

void CStars::Update() {}
void CStars::Render() {}

HRESULT CStars::ReadData(CStream* pStream) { return ReadSoundIndex(pStream, &m_wStarSound); }

void CStars::PlaySound() { PlayGameSound(m_pSharedInfos, m_wStarSound, true); }
