// The game's particle effects: a burst thrown upwards that falls back, a burst in every
// direction, and flights that leave a trail of stars on a swinging path from one point to
// another and burst at its end. The world owns one and the scenes, tooltips and mini-games
// call its effects.
#pragma once

#include <windows.h>

#include "List.h"
#include "MathTypes.h"
#include "ParticleSystem.h"

// One flight from AddParticle to its final burst.
struct ParticleFlight {
  // 0 at the start, 1 at the end.
  float m_fProgress;
  // Where the last trail star was made; the end point at the start.
  Vec3 m_vLastEmit;
  // The next trail star comes once the path is this far from the last one.
  float m_fNextDistance;
  Vec3 m_vStart;
  Vec3 m_vEnd;
  float m_fSwingX;
  float m_fSwingY;
  int m_nTexture;
  int m_nPart;
  int m_nFadeType;
  float m_fStarLife;
  // As given; the stars are white.
  DWORD m_nColor;
  // The trail's space; the final burst is made in screen space.
  const Matrix* m_pMatrix;
};

class CParticules : public CParticleSystem {
 public:
  explicit CParticules(SharedInfos* pSharedInfos);
  ~CParticules() override;

  using CParticleSystem::Load;
  // The particles, then the flights.
  HRESULT Unload() override;
  // The particles age, then every flight moves on.
  void Update() override;
  // The quad object and textures, then the ten [PARTICULES] settings of the game params.
  HRESULT Load(const ParticleQuad* pQuads) override;
  // Ends every flight too, without its final burst.
  void RemoveAll() override;

  // The colour of these three effects is not applied: their stars are white. Each star's
  // group is the part at one of the sizes of the table's first three rows (part + 0, 4 or 8).
  virtual HRESULT AddParticle(const Vec3* pStart, const Vec3* pEnd, int iTexture, int iPart, int iFadeType,
                              float fLife, DWORD dwColor, const Matrix* pMatrix);
  virtual HRESULT ExplosionUp(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                              DWORD dwColor, const Matrix* pMatrix);
  virtual HRESULT ExplosionAround(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                  DWORD dwColor, const Matrix* pMatrix);
  // A white pulse.
  virtual CParticle* AddPulseEffect(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                    bool bRandomPhase, DWORD dwColor, const Matrix* pMatrix);
  virtual CParticle* AddStarEffect(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                   DWORD dwColor, const Matrix* pMatrix);
  // No flight under way; particles still on screen do not count.
  virtual bool HasNoParticles();
  // No flight and no particle.
  virtual bool IsIdle();

  CList m_listFlights;
  BYTE m_byUpMinCount;
  BYTE m_byUpMaxCount;
  float m_fUpMinGravity;
  float m_fUpMaxGravity;
  float m_fUpMinVelocity;
  float m_fUpMaxVelocity;
  BYTE m_byAroundMinCount;
  BYTE m_byAroundMaxCount;
  float m_fAroundMinVelocity;
  float m_fAroundMaxVelocity;

 private:
  // One draw of the shared generator in [0, 1).
  double Random();
  // The group and life draws every effect star takes, in that order.
  int DrawGroup(int iPart);
  float DrawLife(float fLife);
  void FreeFlights();
  // Moves the flight on by the frame; true when it has ended with its burst.
  bool StepFlight(ParticleFlight* pFlight);
  void EmitTrailStar(ParticleFlight* pFlight, const Vec3& q, float p);
};
