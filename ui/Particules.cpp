/*
 * Turns effect requests into moving stars of the base particle system: two kinds of burst, and
 * flights that drop a trail on a swinging path and end in a burst. Load reads the ranges the
 * bursts draw from; before it they are all zero and a burst makes no star. A flight stays in
 * m_listFlights from AddParticle until StepFlight reports its end, while its stars go into the
 * base class's list. Update ages the particles first and then steps the flights.
 */
#include "Particules.h"

#include <cmath>
#include <new>

#include "Params.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "math/3DMath.h"

namespace {

const WCHAR kSection[] = u"PARTICULES";
const DWORD kWhite = 0xFFFFFFFFu;
const double kTwoPi = 6.283185307179586;
// A flight lasts 40 ticks: 0.025 of its path per tick.
const float kFlightStep = 0.025f;
// A sum of float steps falls a hair short of the whole: 40 steps of 0.025 give 0.9999999.
const float kFlightEnd = 1.0f - 1e-4f;

// Without params the default is used, so the effects also work when no game params are set.
BYTE ReadCount(const CParams* params, const WCHAR* key, int iDefault) {
  // The low 8 bits are kept: 300 acts as 44.
  return (BYTE)(params ? params->GetInt(kSection, key, iDefault) : iDefault);
}

float ReadFloat(const CParams* params, const WCHAR* key, float fDefault) {
  return params ? params->GetFloat(kSection, key, fDefault) : fDefault;
}

}  // namespace

CParticules::CParticules(SharedInfos* pSharedInfos)
    : CParticleSystem(pSharedInfos),
      m_byUpMinCount(0),
      m_byUpMaxCount(0),
      m_fUpMinGravity(0.0f),
      m_fUpMaxGravity(0.0f),
      m_fUpMinVelocity(0.0f),
      m_fUpMaxVelocity(0.0f),
      m_byAroundMinCount(0),
      m_byAroundMaxCount(0),
      m_fAroundMinVelocity(0.0f),
      m_fAroundMaxVelocity(0.0f) {}

// Once the base destructor runs, a virtual call no longer reaches this class, so the flights have
// to be freed here.
CParticules::~CParticules() { FreeFlights(); }

HRESULT CParticules::Load(const ParticleQuad* pQuads) {
  if (CParticleSystem::Load(pQuads) != K_OK) return K_FAIL;
  const CParams* params = m_pSharedInfos->m_pGameParams;
  m_byUpMinCount = ReadCount(params, u"EXPLOSION_UP_MIN_COUNT", 30);
  m_byUpMaxCount = ReadCount(params, u"EXPLOSION_UP_MAX_COUNT", 60);
  m_fUpMinGravity = ReadFloat(params, u"EXPLOSION_UP_MIN_GRAVITY", 0.5f);
  m_fUpMaxGravity = ReadFloat(params, u"EXPLOSION_UP_MAX_GRAVITY", 0.8f);
  m_fUpMinVelocity = ReadFloat(params, u"EXPLOSION_UP_MIN_VELOCITY", 5.0f);
  m_fUpMaxVelocity = ReadFloat(params, u"EXPLOSION_UP_MAX_VELOCITY", 10.0f);
  m_byAroundMinCount = ReadCount(params, u"EXPLOSION_AROUND_MIN_COUNT", 15);
  m_byAroundMaxCount = ReadCount(params, u"EXPLOSION_AROUND_MAX_COUNT", 30);
  m_fAroundMinVelocity = ReadFloat(params, u"EXPLOSION_AROUND_MIN_VELOCITY", 3.0f);
  m_fAroundMaxVelocity = ReadFloat(params, u"EXPLOSION_AROUND_MAX_VELOCITY", 8.0f);
  return K_OK;
}

void CParticules::FreeFlights() {
  // The list holds plain pointers: the flight is deleted first, then RemoveCurrent drops its entry
  // and answers the next one to free.
  for (void* f = m_listFlights.GetFirst(); f; f = m_listFlights.RemoveCurrent()) delete static_cast<ParticleFlight*>(f);
}

HRESULT CParticules::Unload() {
  CParticleSystem::Unload();
  FreeFlights();
  return K_OK;
}

void CParticules::RemoveAll() {
  CParticleSystem::RemoveAll();
  FreeFlights();
}

// The result stays below 1 even for the largest 32-bit draw, so a cast such as (int)(3.0 *
// Random()) gives 0, 1 or 2 but not 3.
double CParticules::Random() { return RandomNext(m_pSharedInfos) / 4294967296.0; }

// Part 2 with a draw of 0.5: 3.0 * 0.5 is cut to 1, which gives group 2 + 4 = 6.
int CParticules::DrawGroup(int iPart) { return iPart + 4 * (int)(3.0 * Random()); }

// Between half of the given life and just under the whole: a life of 2 with a draw of 0.5 gives
// 1.5.
float CParticules::DrawLife(float fLife) { return (float)((0.5 + Random() / 2.0) * fLife); }

HRESULT CParticules::ExplosionUp(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife, DWORD,
                                 const Matrix* pMatrix) {
  if (!pPosition) return K_FAIL;
  // The cast cuts the fraction, so a larger maximum is not reached: 30 and 60 give 30 to 59 stars,
  // and a draw of 0.5 gives 45.
  const int n = (int)(m_byUpMinCount + Random() * (m_byUpMaxCount - m_byUpMinCount));
  for (int i = 0; i < n; ++i) {
    const float gravity = (float)(m_fUpMinGravity + Random() * (m_fUpMaxGravity - m_fUpMinGravity));
    // Up is negative y: dx lies within half a unit to either side and dy between -0.5 and -1, so
    // each star starts upwards. With dx 0.25, dy -0.75 and a speed of 8 it leaves at (2, -6).
    const double dx = Random() - 0.5;
    const double dy = -0.5 - Random() / 2.0;
    const double speed = m_fUpMinVelocity + Random() * (m_fUpMaxVelocity - m_fUpMinVelocity);
    const int group = DrawGroup(iPart);
    const float life = DrawLife(fLife);
    const Vec3 velocity = {(float)(speed * dx), (float)(speed * dy), 0.0f};
    // The answer is not looked at: a star that is refused is left out and the burst goes on, still
    // ending in K_OK.
    AddMovingStar(pPosition, iTexture, group, iFadeType, &velocity, gravity, life, kWhite, pMatrix);
  }
  return K_OK;
}

HRESULT CParticules::ExplosionAround(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                     DWORD, const Matrix* pMatrix) {
  if (!pPosition) return K_FAIL;
  const int n = (int)(m_byAroundMinCount + Random() * (m_byAroundMaxCount - m_byAroundMinCount));
  for (int i = 0; i < n; ++i) {
    // Each axis drawn apart and not normalised: the burst fills a square.
    const double dx = 2.0 * Random() - 1.0;
    const double dy = 2.0 * Random() - 1.0;
    // One speed scales both axes: dx 0.5, dy -1 and speed 4 give (2, -4). Near a corner of the
    // square a star moves up to about 1.4 times the drawn speed.
    const double speed = m_fAroundMinVelocity + Random() * (m_fAroundMaxVelocity - m_fAroundMinVelocity);
    const int group = DrawGroup(iPart);
    const float life = DrawLife(fLife);
    const Vec3 velocity = {(float)(speed * dx), (float)(speed * dy), 0.0f};
    AddMovingStar(pPosition, iTexture, group, iFadeType, &velocity, 0.0f, life, kWhite, pMatrix);
  }
  return K_OK;
}

// Only queues the flight; it first moves in the next Update. The points are copied, but the matrix
// is kept as a pointer and must stay valid until the flight ends.
HRESULT CParticules::AddParticle(const Vec3* pStart, const Vec3* pEnd, int iTexture, int iPart, int iFadeType,
                                 float fLife, DWORD dwColor, const Matrix* pMatrix) {
  if (!pStart || !pEnd) return K_FAIL;
  ParticleFlight* flight = new (std::nothrow) ParticleFlight();
  if (!flight) return K_OUT_OF_MEMORY;
  flight->m_fProgress = 0.0f;
  // The first gap is measured from the far end, so a long flight normally drops its first star on
  // its first step.
  flight->m_vLastEmit = *pEnd;
  flight->m_vStart = *pStart;
  flight->m_vEnd = *pEnd;
  flight->m_fNextDistance = (float)(1.0 + 4.0 * Random());
  // The swing starts to the left by 150 to 200 units, while the vertical one of 50 to 100 may
  // start either way. A quarter of the way along, a swing of -150 puts the flight 150 units left
  // of the straight line.
  flight->m_fSwingX = (float)(-150.0 - 50.0 * Random());
  const double sign = Random() > 0.5 ? 1.0 : -1.0;
  flight->m_fSwingY = (float)(sign * (50.0 + 50.0 * Random()));
  flight->m_nTexture = iTexture;
  flight->m_nPart = iPart;
  flight->m_nFadeType = iFadeType;
  flight->m_fStarLife = fLife;
  flight->m_nColor = dwColor;
  flight->m_pMatrix = pMatrix;
  // The list owns the flight only once AddTail has succeeded; until then it must be deleted here.
  if (m_listFlights.AddTail(flight) != K_OK) {
    delete flight;
    return K_OUT_OF_MEMORY;
  }
  return K_OK;
}

void CParticules::EmitTrailStar(ParticleFlight* pFlight, const Vec3& q, float p) {
  const double k1 = 0.9 + 0.2 * Random();
  const double k2 = 0.9 + 0.2 * Random();
  // The star drifts the way the flight is bent at this point, at a hundredth of the swing: -150 at
  // a quarter of the path gives about -1.5. k1 and k2 shift the phase by up to a tenth so that
  // neighbouring stars spread.
  const Vec3 velocity = {(float)(0.01 * pFlight->m_fSwingX * std::sin(kTwoPi * k2 * p)),
                         (float)(0.01 * pFlight->m_fSwingY * std::sin(2.0 * kTwoPi * k1 * p)), 0.0f};
  // The trail draws its life before its group.
  const float life = DrawLife(pFlight->m_fStarLife);
  const int group = DrawGroup(pFlight->m_nPart);
  AddMovingStar(&q, pFlight->m_nTexture, group, pFlight->m_nFadeType, &velocity, 0.0f, life, kWhite,
                pFlight->m_pMatrix);
  pFlight->m_fNextDistance = (float)(1.0 + 4.0 * Random());
  pFlight->m_vLastEmit = q;
}

// At most one trail star is made per call, however long the frame. The flight is not freed here;
// the caller does that on true.
bool CParticules::StepFlight(ParticleFlight* pFlight) {
  float p = pFlight->m_fProgress + kFlightStep * (float)m_pSharedInfos->m_dFrameFactor;
  // A long frame may step past the end: at factor 3 the 14th step would reach 1.05. Setting
  // exactly 1 puts the burst on the end point and ends the flight.
  if (p >= kFlightEnd) p = 1.0f;
  pFlight->m_fProgress = p;
  // One sideways swing and two vertical ones, back on the straight line at both ends.
  const Vec3& a = pFlight->m_vStart;
  const Vec3& b = pFlight->m_vEnd;
  const Vec3 q = {(float)(a.x + (b.x - a.x) * p + pFlight->m_fSwingX * std::sin(kTwoPi * p)),
                  (float)(a.y + (b.y - a.y) * p + pFlight->m_fSwingY * std::sin(2.0 * kTwoPi * p)),
                  a.z + (b.z - a.z) * p};
  const Vec3 gap = {q.x - pFlight->m_vLastEmit.x, q.y - pFlight->m_vLastEmit.y, q.z - pFlight->m_vLastEmit.z};
  if (m_pSharedInfos->m_p3DMath->Vec3Length(&gap) > pFlight->m_fNextDistance) EmitTrailStar(pFlight, q, p);
  if (p < 1.0f) return false;
  // The burst is made in screen space, whatever the trail's matrix.
  ExplosionAround(&q, pFlight->m_nTexture, pFlight->m_nPart, pFlight->m_nFadeType, pFlight->m_fStarLife, kWhite,
                  nullptr);
  return true;
}

void CParticules::Update() {
  // Ageing comes first, so a star made by a flight below is not aged again in the same Update.
  CParticleSystem::Update();
  void* f = m_listFlights.GetFirst();
  while (f) {
    ParticleFlight* flight = static_cast<ParticleFlight*>(f);
    if (StepFlight(flight)) {
      delete flight;
      // RemoveCurrent already moves on to the next flight; a GetNext after it would skip one. The
      // walk uses the list's own cursor, so StepFlight must not walk or change m_listFlights.
      f = m_listFlights.RemoveCurrent();
    } else {
      f = m_listFlights.GetNext();
    }
  }
}

CParticle* CParticules::AddPulseEffect(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                       bool bRandomPhase, DWORD, const Matrix* pMatrix) {
  return AddPulse(pPosition, iTexture, iPart, iFadeType, fLife, bRandomPhase, kWhite, pMatrix);
}

CParticle* CParticules::AddStarEffect(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                      DWORD dwColor, const Matrix* pMatrix) {
  // Unlike the pulse and the bursts, the caller's colour is passed on.
  return AddStar(pPosition, iTexture, iPart, iFadeType, fLife, dwColor, pMatrix);
}

// Looking at m_pFirst leaves the list's cursor where it is, so asking does not disturb a walk.
bool CParticules::HasNoParticles() { return m_listFlights.m_pFirst == nullptr; }

bool CParticules::IsIdle() { return m_listFlights.m_pFirst == nullptr && m_listParticles.m_pFirst == nullptr; }
