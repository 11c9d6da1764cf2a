/*
 * Owns a list of particles and the quad mesh and textures they are drawn with. Load builds these
 * for the enabled kinds; the Add methods create a particle, set it up and pass it to Adopt, which
 * lists it or deletes it. Update then ages each particle once per frame and deletes the dead ones,
 * and Render draws the rest. A pointer returned by an Add method is therefore good only until the
 * particle dies; the handle can be looked up at any later time.
 */
#include "ParticleSystem.h"

#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const WCHAR kSection[] = u"PARTICULES";
const DWORD kQuadVertices = 4;
const DWORD kTextureFlags = 1;
// Linear filters with alpha and additive blending: the sparks glow where they overlap.
const DWORD kTextureFlags2 = 210;

// Texture coordinates of a cell: left, top, right, bottom.
struct CellUV {
  float u0, v0, u1, v1;
};
// Cell 0 is the whole texture, 1 to 4 its quarters: upper left, upper right, lower left, lower
// right.
const CellUV kCells[5] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f},
    {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f},
};

// Unload comes first because a text particle frees its own copy there and not in its destructor.
void DeleteParticle(CParticle* pParticle) {
  pParticle->Unload();
  delete pParticle;
}

}  // namespace

// Handles start at 1 because 0 stands for no particle.
CParticleSystem::CParticleSystem(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_nEnabledKinds(0xFFFFFFFFu),
      m_pQuadObject(nullptr),
      m_pTextures(),
      m_pfnTextCallback(nullptr),
      m_pTextCallbackData(nullptr),
      m_nNextHandle(1) {}

// Frees the particles only: the quad mesh and the textures go back to the engine in Unload.
CParticleSystem::~CParticleSystem() {
  // Unload empties the list; a system deleted without it still frees its particles.
  for (void* p = m_listParticles.GetFirst(); p; p = m_listParticles.RemoveCurrent())
    DeleteParticle(static_cast<CParticle*>(p));
}

// Loads nothing; the overload that takes the quads does the work.
HRESULT CParticleSystem::Load() { return K_OK; }

// A frame factor of 1 is 1/30 s, so a frame of factor 2 ages the particles by about 0.067 s.
float CParticleSystem::FrameSeconds() const { return (float)(m_pSharedInfos->m_dFrameFactor / 30.0); }

// Null both for a number out of range and for a texture that was not loaded, so SetupSprite
// refuses either with one test.
C3DTexture* CParticleSystem::TextureOf(int iTexture) const {
  return iTexture >= 0 && iTexture < PARTICLE_TEXTURE_COUNT ? m_pTextures[iTexture] : nullptr;
}

// On failure a mesh already created stays in m_pQuadObject; Load gives it back through Unload.
HRESULT CParticleSystem::MakeQuadObject(const ParticleQuad* pQuads) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine || !pQuads) return K_FAIL;
  m_pQuadObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  if (!m_pQuadObject) return K_FAIL;
  const DWORD vertices = PARTICLE_GROUP_COUNT * kQuadVertices;
  if (m_pQuadObject->Create(PARTICLE_GROUP_COUNT, vertices, vertices) != K_OK || m_pQuadObject->Lock() != K_OK)
    return K_FAIL;
  m_pQuadObject->SetSequentialIndices();
  for (int g = 0; g < PARTICLE_GROUP_COUNT; ++g) {
    // Centred on the origin, so a particle turns and grows about its own position: size 16 spans
    // -8 to 8.
    const float h = pQuads[g].fSize / 2.0f;
    // A cell the table does not know shows the whole texture.
    const CellUV& c = kCells[pQuads[g].nCell < 5 ? pQuads[g].nCell : 0];
    const int first = g * (int)kQuadVertices;
    m_pQuadObject->SetGroup(g, 0, (int)vertices, first, (int)kQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone, g);
    m_pQuadObject->SetVertex(first, -h, -h, 0, 0xFFFFFFFF, c.u0, c.v0, 0, 0, 0, 0);
    m_pQuadObject->SetVertex(first + 1, h, -h, 0, 0xFFFFFFFF, c.u1, c.v0, 0, 0, 0, 0);
    m_pQuadObject->SetVertex(first + 2, -h, h, 0, 0xFFFFFFFF, c.u0, c.v1, 0, 0, 0, 0);
    m_pQuadObject->SetVertex(first + 3, h, h, 0, 0xFFFFFFFF, c.u1, c.v1, 0, 0, 0, 0);
  }
  m_pQuadObject->Unlock(true);
  return K_OK;
}

HRESULT CParticleSystem::LoadTexture(int iSlot, const WCHAR* szKey, const WCHAR* szDefault) {
  m_pTextures[iSlot] = AutoLoadTextureFromParamEx(WorldResourceRoad(m_pSharedInfos), kTextureFlags, kTextureFlags2,
                                                  kSection, szKey, szDefault, m_pSharedInfos->m_pGameParams,
                                                  m_pSharedInfos);
  return m_pTextures[iSlot] ? K_OK : K_FAIL;
}

// Unloads first, so it can be called again, and that also removes the living particles. The chain
// stops at the first failure, and a texture is asked for only when its kind is enabled.
HRESULT CParticleSystem::Load(const ParticleQuad* pQuads) {
  Unload();
  const DWORD kinds = m_nEnabledKinds;
  // The key's spelling is the data's.
  const bool loaded =
      MakeQuadObject(pQuads) == K_OK &&
      (!(kinds & PARTICLE_FIREWORK) ||
       LoadTexture(PARTICLE_TEXTURE_FIREWORK, u"FIREMORK_TEXTURE_FILE_NAME", u"firework.png") == K_OK) &&
      (!(kinds & (PARTICLE_STAR | PARTICLE_MOVING_STAR)) ||
       LoadTexture(PARTICLE_TEXTURE_STAR, u"STAR_TEXTURE_FILE_NAME", u"star.png") == K_OK) &&
      (!(kinds & PARTICLE_PULSE) || LoadTexture(PARTICLE_TEXTURE_PULSE, u"PULSE_TEXTURE_FILE_NAME", u"pulse.png") == K_OK);
  if (loaded) return K_OK;
  // Gives back whatever was loaded before the failure, so no half-loaded state remains.
  Unload();
  return K_FAIL;
}

HRESULT CParticleSystem::Unload() {
  // Particles go first, as they draw through the mesh and textures released below. The qualified
  // name runs this class's own version even for a derived object.
  CParticleSystem::RemoveAll();
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (m_pQuadObject && engine) engine->ReleaseObject(m_pQuadObject);
  m_pQuadObject = nullptr;
  // By reference, so that the slot itself is cleared.
  for (C3DTexture*& texture : m_pTextures) {
    if (texture && engine) engine->ReleaseTexture(texture);
    texture = nullptr;
  }
  return K_OK;
}

void CParticleSystem::Update() {
  const float seconds = FrameSeconds();
  void* p = m_listParticles.GetFirst();
  while (p) {
    CParticle* particle = static_cast<CParticle*>(p);
    if (particle->Step(seconds)) {
      DeleteParticle(particle);
      // RemoveCurrent already yields the next entry; a GetNext on top of it would skip a particle
      // for this frame.
      p = m_listParticles.RemoveCurrent();
    } else {
      p = m_listParticles.GetNext();
    }
  }
}

void CParticleSystem::Render() { RenderKinds(0xFFFFFFFFu); }

void CParticleSystem::RenderKinds(DWORD dwMask) {
  // The walk uses the list's own cursor, so code reached from a particle's Render, the text
  // callback included, must not walk or change this list.
  for (void* p = m_listParticles.GetFirst(); p; p = m_listParticles.GetNext()) {
    CParticle* particle = static_cast<CParticle*>(p);
    if (particle->GetKind() & dwMask) particle->Render();
  }
}

// Set this before Load: a kind enabled later passes the mask test, but its sprites are refused
// while their texture slot is empty.
void CParticleSystem::SetEnabledKinds(DWORD dwMask) { m_nEnabledKinds = dwMask; }
void CParticleSystem::SetTextCallback(PFN_CONTAINERTEXTDRAW pfnCallback) { m_pfnTextCallback = pfnCallback; }
void CParticleSystem::SetTextCallbackData(void* pData) { m_pTextCallbackData = pData; }

// Takes ownership in every case: the particle ends up listed or deleted, so callers need no
// cleanup of their own.
CParticle* CParticleSystem::Adopt(CParticle* pParticle, bool bSetUp) {
  if (!pParticle) return nullptr;
  // The first step is taken here, so a new particle has its alpha and scale before it is drawn. A
  // life shorter than the current frame, such as 0.02 s at factor 1, ends at once and yields null.
  if (!bSetUp || pParticle->Step(FrameSeconds()) || m_listParticles.AddTail(pParticle) != K_OK) {
    DeleteParticle(pParticle);
    return nullptr;
  }
  pParticle->m_nHandle = m_nNextHandle++;
  // After the counter wraps, 0 is skipped, since it means no particle.
  if (!m_nNextHandle) m_nNextHandle = 1;
  return pParticle;
}

DWORD CParticleSystem::HandleOf(const CParticle* pParticle) const { return pParticle ? pParticle->m_nHandle : 0; }

// Lets a caller keep a handle instead of a pointer that may dangle: once the particle is deleted,
// its handle is no longer found. Walks the nodes directly and so leaves the list's cursor alone.
CParticle* CParticleSystem::FindParticle(DWORD dwHandle) const {
  if (!dwHandle) return nullptr;
  for (const ListNode* node = m_listParticles.m_pFirst; node; node = node->pNext) {
    CParticle* particle = static_cast<CParticle*>(node->pValue);
    if (particle->m_nHandle == dwHandle) return particle;
  }
  return nullptr;
}

CParticle* CParticleSystem::AddFirework(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                        DWORD dwColor, const Matrix* pMatrix) {
  // The position is tested here because it is dereferenced to build the sprite, before Setup could
  // look at it.
  if (!(m_nEnabledKinds & PARTICLE_FIREWORK) || !pPosition) return nullptr;
  CParticleFirework* p = new (std::nothrow) CParticleFirework(m_pSharedInfos, this);
  // A failed allocation skips Setup, and Adopt answers null for it.
  return Adopt(p, p && p->Setup({*pPosition, iTexture, iPart, iFadeType, fLife, dwColor, pMatrix}));
}

CParticle* CParticleSystem::AddStar(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                    DWORD dwColor, const Matrix* pMatrix) {
  if (!(m_nEnabledKinds & PARTICLE_STAR) || !pPosition) return nullptr;
  CParticleStar* p = new (std::nothrow) CParticleStar(m_pSharedInfos, this);
  return Adopt(p, p && p->Setup({*pPosition, iTexture, iPart, iFadeType, fLife, dwColor, pMatrix}));
}

// A pulse does not die by itself: it stays until RemoveParticle, RemoveAll or Unload takes it
// away.
CParticle* CParticleSystem::AddPulse(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                     bool bRandomPhase, DWORD dwColor, const Matrix* pMatrix) {
  if (!(m_nEnabledKinds & PARTICLE_PULSE) || !pPosition) return nullptr;
  CParticlePulse* p = new (std::nothrow) CParticlePulse(m_pSharedInfos, this);
  return Adopt(p, p && p->Setup({*pPosition, iTexture, iPart, iFadeType, fLife, dwColor, pMatrix}, bRandomPhase));
}

CParticle* CParticleSystem::AddMovingStar(const Vec3* pPosition, int iTexture, int iPart, int iFadeType,
                                          const Vec3* pVelocity, float fGravity, float fLife, DWORD dwColor,
                                          const Matrix* pMatrix) {
  // The moving star's own bit counts only here and in Load; once made, it is drawn under
  // PARTICLE_STAR in RenderKinds.
  if (!(m_nEnabledKinds & PARTICLE_MOVING_STAR) || !pPosition) return nullptr;
  CParticleMovingStar* p = new (std::nothrow) CParticleMovingStar(m_pSharedInfos, this);
  return Adopt(p, p && p->Setup({*pPosition, iTexture, iPart, iFadeType, fLife, dwColor, pMatrix}, pVelocity,
                                fGravity));
}

CParticle* CParticleSystem::AddText(const Vec3* pPosition, const WCHAR* szText, bool bCopy, float fScaleX,
                                    float fScaleY, WORD wFlags, float fLife, DWORD dwColor) {
  if (!(m_nEnabledKinds & PARTICLE_TEXT)) return nullptr;
  CParticleText* p = new (std::nothrow) CParticleText(m_pSharedInfos, this);
  // Position and text go to Setup as pointers, and Setup refuses null for either.
  return Adopt(p, p && p->Setup(pPosition, szText, bCopy, fScaleX, fScaleY, wFlags, fLife, dwColor));
}

void CParticleSystem::MoveParticle(CParticle* pParticle, const Vec3* pPosition) {
  if (pParticle) pParticle->SetPosition(pPosition);
}

void CParticleSystem::RemoveAll() {
  for (void* p = m_listParticles.GetFirst(); p; p = m_listParticles.RemoveCurrent())
    DeleteParticle(static_cast<CParticle*>(p));
}

void CParticleSystem::RemoveParticle(CParticle* pParticle) {
  // Only a particle that the list gave up is deleted, so a pointer Remove turns down is not freed
  // here.
  if (!pParticle || m_listParticles.Remove(pParticle) != K_OK) return;
  DeleteParticle(pParticle);
}

int CParticleSystem::Reserved18() { return 0; }
