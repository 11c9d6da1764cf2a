// Short-lived sprites of the particle system: a growing firework spark, a spinning star, a
// looping pulse, a thrown star that falls and twinkles, and a rising text. Each fades in and
// out along one of four curves as its life runs.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"

class CParticleSystem;

// Kind bits.
#define PARTICLE_FIREWORK 0x01u
#define PARTICLE_STAR 0x02u
#define PARTICLE_PULSE 0x04u
// Made with this bit, a moving star reports PARTICLE_STAR afterwards.
#define PARTICLE_MOVING_STAR 0x08u
#define PARTICLE_TEXT 0x10u

// The quad object's groups and the system's textures a particle may name.
#define PARTICLE_GROUP_COUNT 20
#define PARTICLE_TEXTURE_COUNT 3

// The fade level of curve iType (0 to 3) at t in [0, 1] of a life; any other type leaves
// fCurrent as it is. The falls of types 0 to 2 stop at 0.
float ParticleFade(int iType, float t, float fCurrent);

// What Setup is given by every kind drawn with the quad object.
struct ParticleSprite {
  Vec3 vPosition;
  int iTexture;
  int iPart;
  int iFadeType;
  float fLife;
  DWORD dwColor;
  // Placed in that matrix's space (read at each Render), or in screen space when null.
  const Matrix* pMatrix;
};

class CParticle : public CScreenElement {
 public:
  CParticle(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  ~CParticle() override;

  HRESULT Load() override;
  HRESULT Unload() override;
  void Update() override;
  void Render() override;
  // Ages the particle by fSeconds: true when it is dead. A bare particle is dead at once.
  virtual bool Step(float fSeconds);
  virtual DWORD GetKind();
  virtual void SetPosition(const Vec3* pPosition);

  DWORD m_nKind;
  CParticleSystem* m_pSystem;
  // Given by the system when it lists the particle; 0 before.
  DWORD m_nHandle;
  int m_nTexture;
  int m_nPart;
  int m_nFadeType;
  float m_fLife;
  float m_fTotalLife;
  Vec3 m_vPosition;
  DWORD m_nParticleColor;
  const Matrix* m_pMatrix;

 protected:
  // The common part of every Setup. False for a life that is not above 0, and for a sprite
  // whose part lies outside the quad object's groups or whose texture the system did not load.
  bool SetupSprite(const ParticleSprite& sprite);
  bool SetupLife(float fLife);
  // (total life - life) / total life.
  float LifeTime() const;
  // The quad object's group of this particle with its texture, placed at the position and
  // turned about z; then scaled, and drawn in the colour with that alpha (clamped to [0, 1]).
  void RenderSprite(float fAngle, float fScale, float fAlpha);
};

class CParticleFirework : public CParticle {
 public:
  CParticleFirework(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  bool Setup(const ParticleSprite& sprite);
  bool Step(float fSeconds) override;
  void Render() override;

  float m_fAngle;
  float m_fAlpha;
  float m_fScale;
};

class CParticleStar : public CParticle {
 public:
  CParticleStar(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  bool Setup(const ParticleSprite& sprite);
  // Half a turn per second from its base angle.
  bool Step(float fSeconds) override;
  void Render() override;

  float m_fBaseAngle;
  float m_fRotation;
  float m_fAlpha;
};

class CParticlePulse : public CParticle {
 public:
  CParticlePulse(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  // With bRandomPhase the pulse starts at a random point of its period.
  bool Setup(const ParticleSprite& sprite, bool bRandomPhase);
  // Never dies: its life starts again.
  bool Step(float fSeconds) override;
  void Render() override;

  float m_fAlpha;
};

class CParticleMovingStar : public CParticle {
 public:
  CParticleMovingStar(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  bool Setup(const ParticleSprite& sprite, const Vec3* pVelocity, float fGravity);
  // Turns as a star, twinkles, moves by its velocity, and its vertical velocity grows by
  // 0.75 x gravity per tick.
  bool Step(float fSeconds) override;
  void Render() override;

  float m_fBaseAngle;
  float m_fRotation;
  float m_fAlpha;
  Vec3 m_vVelocity;
  float m_fGravity;
};

class CParticleText : public CParticle {
 public:
  CParticleText(SharedInfos* pSharedInfos, CParticleSystem* pSystem);
  // With bCopy the particle keeps its own copy of the text, freed by Unload. False without a
  // text or with a life not above 0.
  bool Setup(const Vec3* pPosition, const WCHAR* szText, bool bCopy, float fScaleX, float fScaleY, WORD wFlags,
             float fLife, DWORD dwColor);
  HRESULT Unload() override;
  // Rises by scale y over its life, fading along curve 0.
  bool Step(float fSeconds) override;
  // Through the system's text callback.
  void Render() override;

  float m_fScaleX;
  float m_fScaleY;
  WORD m_wFlags;
  BYTE m_bOwnsText;
  const WCHAR* m_szText;
  Vec3 m_vDrawPosition;
};
