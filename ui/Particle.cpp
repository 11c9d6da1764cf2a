/*
 * Ages and draws the single particles that a CParticleSystem owns. Setup checks the input and
 * fills the fields, Step takes time off the remaining life and works out angle, scale, alpha or
 * position from the share already lived, and Render draws that result. The sprite kinds share the
 * system's one quad object, while text goes out through the system's callback. Step returns true
 * when the life is used up, and the owner then unloads and deletes the particle.
 */
#include "Particle.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ParticleSystem.h"
#include "Random.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "mesh/3DObject.h"

namespace {

const float kPi = 3.14159265358979f;
// Rise end and fall start of curves 0 to 2, and the cubes' factors.
struct FadeCurve {
  float fRiseEnd, fRiseFactor, fFallStart, fFallFactor;
};
// Each factor is about 1 over the cube of its stretch of time, so the cube runs from 0 to about 1:
// 1 / 0.2^3 = 125 and 1 / 0.3^3 = 37.037.
const FadeCurve kCurves[3] = {
    {0.33f, 27.0f, 0.66f, 27.0f},
    {0.2f, 125.0f, 0.7f, 37.037033f},
    {0.1f, 1000.0f, 0.66f, 27.0f},
};

// Uniform in [0, 2 pi): one draw of the shared generator.
float RandomAngle(SharedInfos* si) { return (float)(RandomNext(si) * (2.0 * 3.14159265358979323846 / 4294967296.0)); }

float Clamp01(float a) { return a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a; }

// Replaces the alpha byte instead of multiplying it, so the alpha in the given colour has no
// effect. The product is cut, not rounded: 0.5 gives 127.
DWORD WithAlpha(DWORD dwColor, float fAlpha) {
  return ((DWORD)(Clamp01(fAlpha) * 255.0f) << 24) | (dwColor & 0x00FFFFFFu);
}

}  // namespace

float ParticleFade(int iType, float t, float fCurrent) {
  // Curve 3 has no level stretch: it reaches 1 at t = 0.5 and falls again at once. At 0.25 it
  // gives 0.125, at 0.75 it gives 1 - 8 x 0.015625 = 0.875.
  if (iType == 3) {
    if (t < 0.5f) return 8.0f * t * t * t;
    const float d = t - 0.5f;
    return 1.0f - 8.0f * d * d * d;
  }
  if (iType < 0 || iType > 2) return fCurrent;
  const FadeCurve& c = kCurves[iType];
  float a = 1.0f;
  if (t < c.fRiseEnd) {
    a = c.fRiseFactor * t * t * t;
  } else if (t >= c.fFallStart) {
    const float d = t - c.fFallStart;
    a = 1.0f - c.fFallFactor * d * d * d;
  }
  // Curve 0 needs the floor: at t = 1, d is 0.34 and 27 x 0.0393 = 1.06, which would leave about
  // -0.06.
  return a < 0.0f ? 0.0f : a;
}

// ---- the base ---------------------------------------------------------------------------

CParticle::CParticle(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CScreenElement(pSharedInfos),
      m_nKind(0),
      m_pSystem(pSystem),
      m_nHandle(0),
      m_nTexture(1),
      m_nPart(PARTICLE_GROUP_COUNT),
      m_nFadeType(4),
      m_fLife(1.0f),
      m_fTotalLife(1.0f),
      m_vPosition{0.0f, 0.0f, 0.0f},
      m_nParticleColor(0xFFFFFFFF),
      m_pMatrix(nullptr) {}

CParticle::~CParticle() {}

HRESULT CParticle::Load() { return 0; }
HRESULT CParticle::Unload() { return 0; }
void CParticle::Update() {}
void CParticle::Render() {}
bool CParticle::Step(float) { return true; }
DWORD CParticle::GetKind() { return m_nKind; }
void CParticle::SetPosition(const Vec3* pPosition) {
  if (pPosition) m_vPosition = *pPosition;
}

bool CParticle::SetupLife(float fLife) {
  // A life of 0 would make every fade a division by zero.
  if (!(fLife > 0.0f)) return false;
  m_fLife = fLife;
  m_fTotalLife = fLife;
  return true;
}

// Every test comes before the first field is written, so a refused sprite leaves the particle
// unchanged.
bool CParticle::SetupSprite(const ParticleSprite& sprite) {
  if (sprite.iPart < 0 || sprite.iPart >= PARTICLE_GROUP_COUNT) return false;
  if (!m_pSystem || !m_pSystem->TextureOf(sprite.iTexture)) return false;
  if (!SetupLife(sprite.fLife)) return false;
  m_vPosition = sprite.vPosition;
  m_nTexture = sprite.iTexture;
  m_nPart = sprite.iPart;
  m_nFadeType = sprite.iFadeType;
  m_nParticleColor = sprite.dwColor;
  // Only the pointer is kept: the matrix must live as long as the particle is drawn.
  m_pMatrix = sprite.pMatrix;
  return true;
}

// Runs from 0 at birth to 1 when no life is left: total 2 with 0.5 left gives 0.75. SetupLife
// keeps the divisor above 0.
float CParticle::LifeTime() const { return (m_fTotalLife - m_fLife) / m_fTotalLife; }

// The quad object is shared by all sprites, so texture, matrix and colour are set anew for each
// draw; anything left out would carry over from the particle drawn before.
void CParticle::RenderSprite(float fAngle, float fScale, float fAlpha) {
  C3DObject* quad = m_pSystem ? m_pSystem->m_pQuadObject : nullptr;
  C3DTexture* texture = m_pSystem ? m_pSystem->TextureOf(m_nTexture) : nullptr;
  if (!quad || !texture) return;
  quad->SetGroupTexture(texture, m_nPart, 0);
  quad->UseOwnMatrix();
  if (m_pMatrix) {
    quad->SetMatrix(m_pMatrix);
    quad->Translate(&m_vPosition);
  } else {
    quad->Identity();
    quad->SetPosition(&m_vPosition);
  }
  if (fAngle != 0.0f) quad->RotateZ(fAngle);
  if (fScale != 1.0f) quad->ScaleUniform(fScale);
  quad->SetColor(WithAlpha(m_nParticleColor, fAlpha));
  quad->RenderGroup(m_nPart);
}

// ---- firework ---------------------------------------------------------------------------

CParticleFirework::CParticleFirework(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CParticle(pSharedInfos, pSystem), m_fAngle(0.0f), m_fAlpha(1.0f), m_fScale(0.0f) {
  m_nKind = PARTICLE_FIREWORK;
}

bool CParticleFirework::Setup(const ParticleSprite& sprite) {
  if (!SetupSprite(sprite)) return false;
  // Drawn after the sprite is accepted, so a refused one takes no number from the shared
  // generator. The spark keeps this angle for life.
  m_fAngle = RandomAngle(m_pSharedInfos);
  return true;
}

bool CParticleFirework::Step(float fSeconds) {
  m_fLife -= fSeconds;
  // A life of exactly 0 still counts as alive, which gives one step at t = 1.
  if (m_fLife < 0.0f) return true;
  const float t = LifeTime();
  // Grows slowly at first, then faster: 0 at birth, about 0.29 at half life, 1 at the end.
  m_fScale = 1.0f - std::cos(t * kPi / 2.0f);
  m_fAlpha = ParticleFade(m_nFadeType, t, m_fAlpha);
  return false;
}

void CParticleFirework::Render() { RenderSprite(m_fAngle, m_fScale, m_fAlpha); }

// ---- star -------------------------------------------------------------------------------

CParticleStar::CParticleStar(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CParticle(pSharedInfos, pSystem), m_fBaseAngle(0.0f), m_fRotation(0.0f), m_fAlpha(1.0f) {
  m_nKind = PARTICLE_STAR;
}

bool CParticleStar::Setup(const ParticleSprite& sprite) {
  if (!SetupSprite(sprite)) return false;
  m_fBaseAngle = RandomAngle(m_pSharedInfos);
  m_fRotation = m_fBaseAngle;
  return true;
}

bool CParticleStar::Step(float fSeconds) {
  m_fLife -= fSeconds;
  if (m_fLife < 0.0f) return true;
  const float t = LifeTime();
  // t times the total life is the age in seconds. Working from the base angle each time avoids
  // adding up rounding errors.
  m_fRotation = m_fBaseAngle + kPi * t * m_fTotalLife;
  m_fAlpha = ParticleFade(m_nFadeType, t, m_fAlpha);
  return false;
}

void CParticleStar::Render() { RenderSprite(m_fRotation, 1.0f, m_fAlpha); }

// ---- pulse ------------------------------------------------------------------------------

CParticlePulse::CParticlePulse(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CParticle(pSharedInfos, pSystem), m_fAlpha(1.0f) {
  m_nKind = PARTICLE_PULSE;
}

bool CParticlePulse::Setup(const ParticleSprite& sprite, bool bRandomPhase) {
  if (!SetupSprite(sprite)) return false;
  // Without a random phase the life starts at 0, so the first step with any time in it wraps to
  // the full life and the fade begins at t = 0. With one, a draw of half the 32-bit range and a
  // life of 2 start it at 1.
  m_fLife = bRandomPhase ? (float)(RandomNext(m_pSharedInfos) * (double)m_fTotalLife / 4294967296.0) : 0.0f;
  return true;
}

bool CParticlePulse::Step(float fSeconds) {
  m_fLife -= fSeconds;
  // The overshoot is dropped, so a period lasts up to one frame longer than the life given.
  if (m_fLife < 0.0f) m_fLife = m_fTotalLife;
  m_fAlpha = ParticleFade(m_nFadeType, LifeTime(), m_fAlpha);
  return false;
}

void CParticlePulse::Render() { RenderSprite(0.0f, 1.0f, m_fAlpha); }

// ---- moving star ------------------------------------------------------------------------

CParticleMovingStar::CParticleMovingStar(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CParticle(pSharedInfos, pSystem),
      m_fBaseAngle(0.0f),
      m_fRotation(0.0f),
      m_fAlpha(1.0f),
      m_vVelocity{0.0f, 0.0f, 0.0f},
      m_fGravity(0.0f) {
  m_nKind = PARTICLE_STAR;
}

bool CParticleMovingStar::Setup(const ParticleSprite& sprite, const Vec3* pVelocity, float fGravity) {
  if (!pVelocity || !SetupSprite(sprite)) return false;
  m_fBaseAngle = RandomAngle(m_pSharedInfos);
  m_fRotation = m_fBaseAngle;
  m_vVelocity = *pVelocity;
  m_fGravity = fGravity;
  return true;
}

bool CParticleMovingStar::Step(float fSeconds) {
  m_fLife -= fSeconds;
  if (m_fLife < 0.0f) return true;
  const float t = LifeTime();
  m_fRotation = m_fBaseAngle + kPi * t * m_fTotalLife;
  // The twinkle is negative part of the time: the packing clamps it to transparent.
  m_fAlpha = ParticleFade(m_nFadeType, t, m_fAlpha) * std::sin(50.0f * t);
  // Velocity and gravity count per tick of 1/30 s, not per second: a velocity of 2 covers 60 units
  // in a second.
  const float f = (float)m_pSharedInfos->m_dFrameFactor;
  m_vPosition.x += m_vVelocity.x * f;
  m_vPosition.y += m_vVelocity.y * f;
  m_vPosition.z += m_vVelocity.z * f;
  // Added after the move, so this frame still travels at the old speed.
  m_vVelocity.y += m_fGravity * 0.75f * f;
  return false;
}

void CParticleMovingStar::Render() { RenderSprite(m_fRotation, 1.0f, m_fAlpha); }

// ---- text -------------------------------------------------------------------------------

CParticleText::CParticleText(SharedInfos* pSharedInfos, CParticleSystem* pSystem)
    : CParticle(pSharedInfos, pSystem),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_wFlags(0),
      m_bOwnsText(0),
      m_szText(nullptr),
      m_vDrawPosition{0.0f, 0.0f, 0.0f} {
  m_nKind = PARTICLE_TEXT;
}

bool CParticleText::Setup(const Vec3* pPosition, const WCHAR* szText, bool bCopy, float fScaleX, float fScaleY,
                          WORD wFlags, float fLife, DWORD dwColor) {
  if (!pPosition || !szText || !SetupLife(fLife)) return false;
  if (bCopy) {
    // One more unit for the terminator, which the copy takes along.
    const size_t units = StrLenW(szText) + 1;
    WCHAR* copy = new (std::nothrow) WCHAR[units];
    if (!copy) return false;
    memcpy(copy, szText, units * sizeof(WCHAR));
    m_szText = copy;
    m_bOwnsText = 1;
  } else {
    // Without a copy the caller's text must stay valid until the particle is gone.
    m_szText = szText;
  }
  m_vPosition = *pPosition;
  m_vDrawPosition = *pPosition;
  m_fScaleX = fScaleX;
  m_fScaleY = fScaleY;
  m_wFlags = wFlags;
  m_nParticleColor = dwColor;
  return true;
}

// The only place that frees a copied text; the destructor does not, so Unload must run before the
// delete. A second call finds null and does nothing.
HRESULT CParticleText::Unload() {
  if (m_bOwnsText) delete[] m_szText;
  m_szText = nullptr;
  m_bOwnsText = 0;
  return 0;
}

bool CParticleText::Step(float fSeconds) {
  m_fLife -= fSeconds;
  if (m_fLife < 0.0f) return true;
  const float t = LifeTime();
  // Measured from the base position, so a SetPosition during the life carries on from the new
  // place. With scale y 20, half life draws it 10 units up.
  m_vDrawPosition = {m_vPosition.x, m_vPosition.y - t * m_fScaleY, m_vPosition.z};
  m_nParticleColor = WithAlpha(m_nParticleColor, ParticleFade(0, t, 1.0f));
  return false;
}

void CParticleText::Render() {
  if (!m_pSystem || !m_pSystem->m_pfnTextCallback || !m_szText) return;
  // A local array: the callback may read it only during the call.
  const float scale[2] = {m_fScaleX, m_fScaleY};
  m_pSystem->m_pfnTextCallback(&m_vDrawPosition, m_nParticleColor, scale, m_wFlags, m_szText,
                               m_pSystem->m_pTextCallbackData);
}
