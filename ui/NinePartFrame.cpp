/*
 * Builds one mesh of nine quads and stretches it to a requested size without scaling the corners.
 * Create, directly or through CreateFromParams, makes the mesh with every quad collapsed; Layout
 * then writes the vertices for a size, and Render draws them with the current colour and matrix.
 * Layout may be called again for each new size, as it only rewrites vertices. The part number ties
 * everything together: it is the mesh group, the texture index and, times four, the first vertex.
 */
#include "NinePartFrame.h"

#include <cmath>

#include "ResultCodes.h"
#include "Screen.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const int kQuadVertices = 4;

// Whole units, halves rounded down: ceil(v - 0.5).
float Snap(float v) { return std::ceil(v - 0.5f); }

// In NinePart order, because the part number indexes the keys, the defaults and the textures
// alike.
const WCHAR* const kPartKeys[eNinePartCount] = {
    u"DLG_UPPER_LEFT_TEXTURE_FILE_NAME",  u"DLG_UPPER_TEXTURE_FILE_NAME", u"DLG_UPPER_RIGHT_TEXTURE_FILE_NAME",
    u"DLG_LEFT_TEXTURE_FILE_NAME",        u"DLG_BODY_TEXTURE_FILE_NAME",  u"DLG_RIGHT_TEXTURE_FILE_NAME",
    u"DLG_LOWER_LEFT_TEXTURE_FILE_NAME",  u"DLG_LOWER_TEXTURE_FILE_NAME", u"DLG_LOWER_RIGHT_TEXTURE_FILE_NAME",
};
const DWORD kPartTextureFlags = TEXTURE_SHAREABLE;
const DWORD kPartTextureFlags2 = TEXTURE2_MIN_LINEAR | TEXTURE2_MAG_LINEAR | TEXTURE2_ALPHA_BLEND;

}  // namespace

CNinePartFrame::CNinePartFrame(SharedInfos* pSharedInfos)
    : m_nFrameColor(0xFFFFFFFF), m_pFrameObject(nullptr), m_fFrameWidth(0.0f), m_fFrameHeight(0.0f) {
  m_pSharedInfos = pSharedInfos;
  m_pMatrix = &m_matLocal;
  m_matLocal = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

CNinePartFrame::~CNinePartFrame() {}

HRESULT CNinePartFrame::Init() { return K_OK; }

// May be called repeatedly: the pointer is cleared even when no engine is left to take the mesh.
// Create relies on this to replace an earlier mesh.
HRESULT CNinePartFrame::Release() {
  if (m_pFrameObject) {
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseObject(m_pFrameObject);
    m_pFrameObject = nullptr;
  }
  return K_OK;
}

void CNinePartFrame::Reserved13() {}
void CNinePartFrame::Reserved15() {}
void CNinePartFrame::Reserved16() {}
void CNinePartFrame::Reserved17() {}

// Colour and matrix are handed over at each draw, so a change by SetAlpha or SetColor shows
// without a new Layout.
HRESULT CNinePartFrame::Render() {
  if (!m_pFrameObject) return K_FAIL;
  m_pFrameObject->SetColor(m_nFrameColor);
  m_pFrameObject->SetMatrixPointer(m_pMatrix);
  return m_pFrameObject->Render();
}

DWORD CNinePartFrame::SetAlpha(int iAlpha) {
  // Only the low byte of iAlpha survives the shift: 128 on white gives 0x80FFFFFF, but 256 gives
  // alpha 0, not full.
  m_nFrameColor = ((DWORD)iAlpha << 24) | (m_nFrameColor & 0x00FFFFFF);
  return m_nFrameColor;
}

void CNinePartFrame::SetColor(DWORD dwColor) { m_nFrameColor = dwColor; }

HRESULT CNinePartFrame::Create(C3DTexture* const* ppTextures) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  Release();
  m_pFrameObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  if (!m_pFrameObject) return K_FAIL;
  // 9 x 4 = 36, passed for both counts: the indices are sequential, one per vertex.
  const int vertices = eNinePartCount * kQuadVertices;
  if (m_pFrameObject->Create(eNinePartCount, vertices, vertices) != K_OK || m_pFrameObject->Lock() != K_OK) {
    Release();
    return K_FAIL;
  }
  m_pFrameObject->SetSequentialIndices();
  for (int part = 0; part < eNinePartCount; ++part) {
    // Part 4, the body, starts at vertex 16; each strip of four vertices makes two triangles.
    m_pFrameObject->SetGroup(part, 0, vertices, part * kQuadVertices, kQuadVertices, 2, ePrimitiveTriangleStrip,
                             eCullNone, part);
    // Without textures the mesh is still made, but Layout then finds no tile size and keeps every
    // part collapsed.
    if (ppTextures) m_pFrameObject->SetGroupTexture(ppTextures[part], part, 0);
    CollapseQuad(part, m_nFrameColor);
  }
  m_pFrameObject->Unlock(true);
  return K_OK;
}

HRESULT CNinePartFrame::CreateFromParams(DWORD dwRoad, const WCHAR* szSection, const WCHAR* const* ppszDefaults,
                                         CParams* pParams) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  // All null at first, so the release loop below can skip the parts that were never reached after
  // a failure.
  C3DTexture* textures[eNinePartCount] = {};
  HRESULT hr = K_OK;
  for (int part = 0; part < eNinePartCount && hr == K_OK; ++part) {
    textures[part] = AutoLoadTextureFromParamEx(dwRoad, kPartTextureFlags, kPartTextureFlags2, szSection,
                                                kPartKeys[part], ppszDefaults[part], pParams, m_pSharedInfos);
    if (!textures[part]) hr = K_FAIL;
  }
  if (hr == K_OK) hr = Create(textures);
  // The groups hold their own references now.
  for (C3DTexture* texture : textures)
    if (texture) engine->ReleaseTexture(texture);
  return hr;
}

// Writes vertices, so the mesh must be locked; Create and Layout hold the lock around their calls.
void CNinePartFrame::PlaceQuad(int iPart, float x0, float y0, float x1, float y1, float u, float v, DWORD dwColor) {
  const int first = iPart * kQuadVertices;
  // Top-left, top-right, bottom-left, bottom-right: one strip of two triangles.
  m_pFrameObject->SetVertex(first, x0, y0, 0, dwColor, 0, 0, 0, 0, 0, 0);
  m_pFrameObject->SetVertex(first + 1, x1, y0, 0, dwColor, u, 0, 0, 0, 0, 0);
  m_pFrameObject->SetVertex(first + 2, x0, y1, 0, dwColor, 0, v, 0, 0, 0, 0);
  m_pFrameObject->SetVertex(first + 3, x1, y1, 0, dwColor, u, v, 0, 0, 0, 0);
}

void CNinePartFrame::CollapseQuad(int iPart, DWORD dwColor) {
  for (int k = 0; k < kQuadVertices; ++k)
    m_pFrameObject->SetVertex(iPart * kQuadVertices + k, 0, 0, 0, dwColor, 0, 0, 0, 0, 0, 0);
}

FrameRect CNinePartFrame::Layout(float fWidth, float fHeight, float fBorder, DWORD dwColor) {
  m_fFrameWidth = fWidth;
  m_fFrameHeight = fHeight;
  // Both edges are snapped by themselves. Width 100 gives -50 and 50; width 101 gives -51 and 50,
  // since -50.5 and 50.5 both round down.
  FrameRect r = {Snap(-fWidth / 2), Snap(-fHeight / 2), Snap(fWidth / 2), Snap(fHeight / 2)};
  const float d = Snap(fBorder);
  // Without a lockable mesh the caller still gets the snapped edges, but not the growth for a
  // frame smaller than its borders.
  if (!m_pFrameObject || m_pFrameObject->Lock() != K_OK) return r;

  // The repeat counts follow the upper edge's texture; one without a size draws nothing.
  C3DTexture* tile = m_pFrameObject->GetTexture(eNinePartUpper, 0);
  if (!tile || tile->m_wWidth == 0 || tile->m_wHeight == 0) {
    for (int part = 0; part < eNinePartCount; ++part) CollapseQuad(part, dwColor);
    m_pFrameObject->Unlock(true);
    return r;
  }
  // Whole repeats only, halves rounded down, so the pattern is not cut at the far end: an inner
  // width of 100 over a 32 wide tile is 3.125, giving 3 repeats, each drawn slightly wider than
  // the tile.
  const float nx = std::ceil(((r.fRight - d) - (r.fLeft + d)) / tile->m_wWidth - 0.5f);
  const float ny = std::ceil(((r.fBottom - d) - (r.fTop + d)) / tile->m_wHeight - 0.5f);

  // Too low for a middle row: the upper and lower rows meet, and the frame grows to twice the
  // border around the same centre. Too narrow for a middle column: likewise sideways.
  const bool noRow = r.fTop + d >= r.fBottom - d;
  const bool noColumn = r.fLeft + d >= r.fRight - d;
  // Height 20 with border 16: the inner edges cross at 6 and -6, half is 6, and the frame becomes
  // -16 to 16, twice the border.
  if (noRow) {
    const float half = ((r.fTop + d) - (r.fBottom - d)) / 2;
    r.fTop -= half;
    r.fBottom += half;
  }
  if (noColumn) {
    const float half = ((r.fLeft + d) - (r.fRight - d)) / 2;
    r.fLeft -= half;
    r.fRight += half;
  }
  // Taken after the growth, so the corners below meet exactly instead of overlapping.
  const float L = r.fLeft, T = r.fTop, R = r.fRight, B = r.fBottom;

  PlaceQuad(eNinePartUpperLeft, L, T, L + d, T + d, 1, 1, dwColor);
  PlaceQuad(eNinePartUpperRight, R - d, T, R, T + d, 1, 1, dwColor);
  PlaceQuad(eNinePartLowerLeft, L, B - d, L + d, B, 1, 1, dwColor);
  PlaceQuad(eNinePartLowerRight, R - d, B - d, R, B, 1, 1, dwColor);
  // Without a middle column the corners already touch, and the upper and lower edges have no width
  // left to fill.
  if (noColumn) {
    CollapseQuad(eNinePartUpper, dwColor);
    CollapseQuad(eNinePartLower, dwColor);
  } else {
    PlaceQuad(eNinePartUpper, L + d, T, R - d, T + d, nx, 1, dwColor);
    PlaceQuad(eNinePartLower, L + d, B - d, R - d, B, nx, 1, dwColor);
  }
  if (noRow) {
    CollapseQuad(eNinePartLeft, dwColor);
    CollapseQuad(eNinePartRight, dwColor);
  } else {
    PlaceQuad(eNinePartLeft, L, T + d, L + d, B - d, 1, ny, dwColor);
    PlaceQuad(eNinePartRight, R - d, T + d, R, B - d, 1, ny, dwColor);
  }
  // The body needs both a middle row and a middle column.
  if (noRow || noColumn)
    CollapseQuad(eNinePartBody, dwColor);
  else
    PlaceQuad(eNinePartBody, L + d, T + d, R - d, B - d, nx, ny, dwColor);
  m_pFrameObject->Unlock(true);
  return r;
}
