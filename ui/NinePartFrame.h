// A resizable frame of nine textured parts: four corners of fixed size, four edges and a body
// that repeat their texture along their length. It moves like a mesh, and its operations
// stand in the slots of the mesh's first operations.
#pragma once

#include <windows.h>

#include "mesh/3DTransform.h"

class C3DObject;
class C3DTexture;
class CParams;

// The parts, which are also the groups of the frame's mesh and the order of its textures.
enum NinePart {
  eNinePartUpperLeft = 0,
  eNinePartUpper,
  eNinePartUpperRight,
  eNinePartLeft,
  eNinePartBody,
  eNinePartRight,
  eNinePartLowerLeft,
  eNinePartLower,
  eNinePartLowerRight,
  eNinePartCount
};

// The edges a layout snapped the frame to, in the frame's own units around its centre.
struct FrameRect {
  float fLeft, fTop, fRight, fBottom;
};

class CNinePartFrame : public C3DTransform {
 public:
  // Its own matrix as the current one, the identity; white; no mesh yet.
  explicit CNinePartFrame(SharedInfos* pSharedInfos);
  // The mesh belongs to the renderer: Release gives it back first.
  ~CNinePartFrame() override;

  // 0.
  virtual HRESULT Init();
  // Hands the mesh back to the renderer.
  virtual HRESULT Release();
  virtual void Reserved13();
  // The mesh takes the frame's colour and matrix, then draws.
  virtual HRESULT Render();
  virtual void Reserved15();
  virtual void Reserved16();
  virtual void Reserved17();
  // The colour's alpha byte.
  virtual DWORD SetAlpha(int iAlpha);
  virtual void SetColor(DWORD dwColor);
  // The mesh of nine quads, texture i on group i; each group holds its own reference.
  // 0x80000001 when the renderer gives no mesh.
  virtual HRESULT Create(C3DTexture* const* ppTextures);

  // Create over the nine textures that a section's part keys name (DLG_UPPER_LEFT_TEXTURE_FILE_NAME
  // and the others, defaults in part order), loaded by that road, shared, filtered and blended: each
  // owner of a frame reads the same keys from its own section. 0x80000001 at the first texture
  // that does not load.
  HRESULT CreateFromParams(DWORD dwRoad, const WCHAR* szSection, const WCHAR* const* ppszDefaults, CParams* pParams);

  // Lays the parts out for a frame of that size around the centre, edges snapped to whole
  // units; a frame too small for its borders loses its middle row or column and grows to
  // twice the border. Returns the frame's edges.
  FrameRect Layout(float fWidth, float fHeight, float fBorder, DWORD dwColor);

  DWORD m_nFrameColor;
  C3DObject* m_pFrameObject;
  // The size last given to Layout.
  float m_fFrameWidth, m_fFrameHeight;

 private:
  // One quad of the mesh: corners (x0, y0) and (x1, y1), texture repeated u x v times.
  void PlaceQuad(int iPart, float x0, float y0, float x1, float y1, float u, float v, DWORD dwColor);
  // Every vertex of the part at the origin: it draws nothing.
  void CollapseQuad(int iPart, DWORD dwColor);
};
