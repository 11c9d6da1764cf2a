// A list of particles drawn with one quad object of 20 prepared sizes and texture cells and
// at most three textures: a particle only switches its group's texture and the object's
// matrix before drawing its group, so no geometry is built per particle.
#pragma once

#include <windows.h>

#include "List.h"
#include "MathTypes.h"
#include "Particle.h"
#include "ScreenElement.h"
#include "scene/3DContainer.h"

class C3DObject;
class C3DTexture;

// Texture slots.
#define PARTICLE_TEXTURE_FIREWORK 0
#define PARTICLE_TEXTURE_STAR 1
#define PARTICLE_TEXTURE_PULSE 2

// One group of the quad object: a square of that side around the origin showing a cell of
// the texture: 0 the whole of it, 1 to 4 its top-left, top-right, bottom-left and
// bottom-right quarter.
struct ParticleQuad {
  float fSize;
  DWORD nCell;
};

class CParticleSystem : public CScreenElement {
 public:
  // Every kind enabled; nothing loaded.
  explicit CParticleSystem(SharedInfos* pSharedInfos);
  // Particles and engine objects go back with Unload.
  ~CParticleSystem() override;

  // Nothing to load without a quad table: 0.
  HRESULT Load() override;
  // Every particle, then the quad object and the textures.
  HRESULT Unload() override;
  // Every particle ages by the frame; the dead are removed.
  void Update() override;
  void Render() override;
  // The quad object of PARTICLE_GROUP_COUNT groups from the table, then from [PARTICULES] the
  // textures the enabled kinds need (fireworks: firework; stars and moving stars: star;
  // pulses: pulse). 0, or 0x80000001 when the object or a needed texture cannot be made; a
  // failed Load leaves nothing behind.
  virtual HRESULT Load(const ParticleQuad* pQuads);
  // Only the particles whose kind is in the mask.
  virtual void RenderKinds(DWORD dwMask);
  // The kinds that may be created.
  virtual void SetEnabledKinds(DWORD dwMask);
  virtual void SetTextCallback(PFN_CONTAINERTEXTDRAW pfnCallback);
  virtual void SetTextCallbackData(void* pData);
  // Each Add answers the new particle, or null when its kind is not enabled, Setup refuses
  // it, or it dies in its first step. The particle is then already listed.
  virtual CParticle* AddFirework(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                                 DWORD dwColor, const Matrix* pMatrix);
  virtual CParticle* AddStar(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                             DWORD dwColor, const Matrix* pMatrix);
  virtual CParticle* AddPulse(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife,
                              bool bRandomPhase, DWORD dwColor, const Matrix* pMatrix);
  virtual CParticle* AddMovingStar(const Vec3* pPosition, int iTexture, int iPart, int iFadeType,
                                   const Vec3* pVelocity, float fGravity, float fLife, DWORD dwColor,
                                   const Matrix* pMatrix);
  virtual CParticle* AddText(const Vec3* pPosition, const WCHAR* szText, bool bCopy, float fScaleX, float fScaleY,
                             WORD wFlags, float fLife, DWORD dwColor);
  virtual void MoveParticle(CParticle* pParticle, const Vec3* pPosition);
  virtual void RemoveAll();
  virtual void RemoveParticle(CParticle* pParticle);
  virtual int Reserved18();

  // A particle's handle, which a caller may keep past the particle's life: 0 for none.
  DWORD HandleOf(const CParticle* pParticle) const;
  // The listed particle of that handle, or null once it died or was removed.
  CParticle* FindParticle(DWORD dwHandle) const;

  // The loaded texture of a slot, or null.
  C3DTexture* TextureOf(int iTexture) const;

  CList m_listParticles;
  DWORD m_nEnabledKinds;
  C3DObject* m_pQuadObject;
  C3DTexture* m_pTextures[PARTICLE_TEXTURE_COUNT];
  PFN_CONTAINERTEXTDRAW m_pfnTextCallback;
  void* m_pTextCallbackData;
  // The handle of the next particle listed; never 0.
  DWORD m_nNextHandle;

 private:
  // The seconds of this frame.
  float FrameSeconds() const;
  // Lists a particle Setup accepted after its first step; a refused or dead one is deleted.
  CParticle* Adopt(CParticle* pParticle, bool bSetUp);
  HRESULT MakeQuadObject(const ParticleQuad* pQuads);
  HRESULT LoadTexture(int iSlot, const WCHAR* szKey, const WCHAR* szDefault);
};
