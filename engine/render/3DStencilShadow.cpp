#include "render/3DStencilShadow.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"

namespace {

const Vec3 kNoUpper = {FLT_MAX, FLT_MAX, FLT_MAX};
const Vec3 kNoLower = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
const DWORD kPointsPerVertex = 200;
const DWORD kPointsPerEdge = 6;

struct Edge {
  DWORD p, q;  // 32-bit: meshes past 32767 vertices cast shadows too
};

// The edges toggled by one group's lit triangles. It behaves as a plain list (a removal moves
// the last edge into the gap, so the silhouette comes out in that list's order), but a hash of
// the unordered pair finds an edge without walking the list, which would be quadratic on big
// meshes. One block holds both and is kept from group to group.
class EdgeList {
 public:
  ~EdgeList() { free(m_pBlock); }

  // Empties the list with room for nEdges; false when the memory cannot be had.
  bool Reset(DWORD nEdges) {
    uint64_t slots = 8;
    while (slots < 2ull * nEdges) slots <<= 1;  // at most half full: probing always ends
    if (nEdges > m_nCapacity || slots > m_nSlotCapacity) {
      const uint64_t bytes = (uint64_t)nEdges * sizeof(Edge) + slots * sizeof(DWORD);
      if (bytes > SIZE_MAX) return false;
      void* block = malloc((size_t)bytes);
      if (!block) return false;
      free(m_pBlock);
      m_pBlock = block;
      m_pEdges = static_cast<Edge*>(block);
      m_pSlots = reinterpret_cast<DWORD*>(m_pEdges + nEdges);
      m_nCapacity = nEdges;
      m_nSlotCapacity = slots;
    }
    m_dwMask = (DWORD)(slots - 1);
    memset(m_pSlots, 0, (size_t)slots * sizeof(DWORD));
    m_nEdges = 0;
    return true;
  }

  // Removes (p, q) or (q, p) when listed, else appends (p, q).
  void Toggle(DWORD p, DWORD q) {
    const DWORD slot = Slot(p, q);
    if (m_pSlots[slot]) {
      Remove(slot);
    } else if (m_nEdges < m_nCapacity) {
      m_pEdges[m_nEdges] = Edge{p, q};
      m_pSlots[slot] = ++m_nEdges;
    }
  }

  DWORD Count() const { return m_nEdges; }
  const Edge& operator[](DWORD i) const { return m_pEdges[i]; }

 private:
  DWORD Home(DWORD p, DWORD q) const {
    const uint64_t key = p < q ? ((uint64_t)p << 32 | q) : ((uint64_t)q << 32 | p);
    return (DWORD)((key * 0x9E3779B97F4A7C15ull) >> 32) & m_dwMask;
  }

  // The slot holding the pair, or the empty slot where it belongs.
  DWORD Slot(DWORD p, DWORD q) const {
    DWORD i = Home(p, q);
    while (m_pSlots[i]) {
      const Edge& e = m_pEdges[m_pSlots[i] - 1];
      if ((e.p == p && e.q == q) || (e.p == q && e.q == p)) break;
      i = (i + 1) & m_dwMask;
    }
    return i;
  }

  void Remove(DWORD slot) {
    const DWORD position = m_pSlots[slot] - 1;
    const DWORD last = m_nEdges - 1;
    if (position != last) {
      const DWORD lastSlot = Slot(m_pEdges[last].p, m_pEdges[last].q);
      m_pEdges[position] = m_pEdges[last];
      m_pSlots[lastSlot] = position + 1;
    }
    --m_nEdges;
    // Backward-shift deletion keeps every probe run unbroken without tombstones.
    DWORD i = slot, j = slot;
    for (;;) {
      j = (j + 1) & m_dwMask;
      if (!m_pSlots[j]) break;
      const Edge& e = m_pEdges[m_pSlots[j] - 1];
      const DWORD home = Home(e.p, e.q);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      m_pSlots[i] = m_pSlots[j];
      i = j;
    }
    m_pSlots[i] = 0;
  }

  void* m_pBlock = nullptr;
  Edge* m_pEdges = nullptr;
  DWORD* m_pSlots = nullptr;  // edge position + 1; 0 is empty
  DWORD m_nEdges = 0;
  DWORD m_nCapacity = 0;
  uint64_t m_nSlotCapacity = 0;
  DWORD m_dwMask = 0;
};

Vec3 Minus(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

void AddScaled(Vec3* sum, const Vec3& v, float weight) {
  sum->x += v.x * weight;
  sum->y += v.y * weight;
  sum->z += v.z * weight;
}

// Makes room for needed points in both arrays, keeping what they hold.
bool Reserve(StencilCaster& c, uint64_t needed) {
  if (needed <= c.nCapacity) return true;
  if (needed > 0xFFFFFFFFull) return false;
  uint64_t capacity = 2ull * c.nCapacity;
  if (capacity < needed) capacity = needed;
  if (capacity > 0xFFFFFFFFull) capacity = 0xFFFFFFFFull;
  const uint64_t bytes = capacity * sizeof(Vec3);
  if (bytes > SIZE_MAX) return false;
  Vec3* volume = static_cast<Vec3*>(realloc(c.pVolume, (size_t)bytes));
  if (!volume) return false;
  c.pVolume = volume;
  Vec3* caps = static_cast<Vec3*>(realloc(c.pCaps, (size_t)bytes));
  if (!caps) return false;
  c.pCaps = caps;
  c.nCapacity = (DWORD)capacity;
  return true;
}

// The volume of one caster, group by group.
class VolumeBuilder {
 public:
  VolumeBuilder(C3DMath* math, StencilCaster& caster, const Matrix* world, const Vec3& light)
      : m_math(math), m_caster(caster), m_object(caster.pObject), m_world(world), m_light(light) {}

  // False when the group had to be left out for want of memory.
  bool Group(int iId) {
    int base = 0, start = 0, primitives = 0, type = -1;
    m_object->GetGroup(iId, &base, nullptr, &start, nullptr, &primitives, &type, nullptr, nullptr);
    if (type != ePrimitiveTriangleList && type != ePrimitiveTriangleFan) return true;
    if (start < 0 || primitives <= 0) return true;
    // A count that runs past the index buffer is cut to the triangles it really holds.
    const int64_t available = (int64_t)m_object->m_pObjectIndex->m_nIndexCount - start;
    const bool list = type == ePrimitiveTriangleList;
    int64_t n = primitives;
    if (list && n > available / 3) n = available / 3;
    if (!list && n > available - 2) n = available - 2;
    if (n <= 0) return true;
    if (!m_edges.Reset((DWORD)(list ? 3 * n : n))) return false;

    for (int64_t t = 0; t < n; ++t) {
      int64_t at[3];
      if (list) {
        at[0] = start + 3 * t, at[1] = at[0] + 1, at[2] = at[0] + 2;
      } else {
        at[0] = start, at[1] = start + t + 1, at[2] = start + t + 2;
      }
      DWORD v[3];
      Vec3 p[3];
      bool inside = true;
      for (int k = 0; k < 3 && inside; ++k) {
        const int64_t vertex = (int64_t)m_object->GetIndex((int)at[k]) + base;
        inside = vertex >= 0 && vertex < (int64_t)m_object->m_nVertexCount;
        if (inside) {
          v[k] = (DWORD)vertex;
          Position(&p[k], v[k]);
        }
      }
      if (!inside) continue;  // an index past the vertices casts nothing
      const Vec3 e1 = Minus(p[2], p[1]), e0 = Minus(p[1], p[0]);
      Vec3 normal;
      m_math->Vec3Cross(&normal, &e1, &e0);
      if (!(m_math->Vec3Dot(&normal, &m_light) >= 0.0f)) continue;
      if (list) {
        m_edges.Toggle(v[0], v[1]);
        m_edges.Toggle(v[1], v[2]);
        m_edges.Toggle(v[2], v[0]);
      } else {
        m_edges.Toggle(v[1], v[2]);
      }
    }
    return Extrude();
  }

 private:
  void Position(Vec3* out, DWORD v) {
    Vec3 local;
    m_object->GetVertexPosition(&local, (int)v);
    m_math->Vec3TransformCoord(out, &local, m_world);
  }

  bool Extrude() {
    const DWORD nEdges = m_edges.Count();
    if (!nEdges) return true;
    StencilCaster& c = m_caster;
    const uint64_t needed = (uint64_t)kPointsPerEdge * nEdges;
    if (!Reserve(c, c.nVolume + needed) || !Reserve(c, c.nCaps + needed)) return false;

    const Vec3 far = {10.0f * m_light.x, 10.0f * m_light.y, 10.0f * m_light.z};
    const float weight = 1.0f / (2.0f * (float)nEdges);
    Vec3 nearCentre = {0, 0, 0}, farCentre = {0, 0, 0};
    const DWORD first = c.nVolume;
    for (DWORD i = 0; i < nEdges; ++i) {
      Vec3 a, b;
      Position(&a, m_edges[i].p);
      Position(&b, m_edges[i].q);
      Vec3 a2 = Minus(a, far), b2 = Minus(b, far);
      m_math->Vec3Clamp(&a, &c.vMax, &c.vMin);
      m_math->Vec3Clamp(&b, &c.vMax, &c.vMin);
      m_math->Vec3Clamp(&a2, &c.vMax, &c.vMin);
      m_math->Vec3Clamp(&b2, &c.vMax, &c.vMin);
      Vec3* out = c.pVolume + c.nVolume;
      out[0] = a, out[1] = b, out[2] = a2;
      out[3] = b, out[4] = b2, out[5] = a2;
      c.nVolume += kPointsPerEdge;
      AddScaled(&nearCentre, a, weight);
      AddScaled(&nearCentre, b, weight);
      AddScaled(&farCentre, a2, weight);
      AddScaled(&farCentre, b2, weight);
    }
    // The caps reuse the side points just written: A, B, A' and B' of edge i.
    for (DWORD i = 0; i < nEdges; ++i) {
      const Vec3* side = c.pVolume + first + kPointsPerEdge * i;
      Vec3* out = c.pCaps + c.nCaps;
      out[0] = nearCentre, out[1] = side[0], out[2] = side[1];
      out[3] = farCentre, out[4] = side[2], out[5] = side[4];
      c.nCaps += kPointsPerEdge;
    }
    return true;
  }

  C3DMath* m_math;
  StencilCaster& m_caster;
  C3DObject* m_object;
  const Matrix* m_world;
  Vec3 m_light;
  EdgeList m_edges;
};

void FreePoints(StencilCaster& c) {
  free(c.pVolume);
  free(c.pCaps);
  c.pVolume = c.pCaps = nullptr;
  c.nCapacity = c.nVolume = c.nCaps = 0;
}

}  // namespace

C3DStencilShadow::C3DStencilShadow(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DStencilShadow::~C3DStencilShadow() {
  Release();
  free(m_pCasters);
}

HRESULT C3DStencilShadow::Create(DWORD nCasterCount, DWORD dwShadowColor) {
  Release();
  free(m_pCasters);
  m_nCasters = 0;
  m_pCasters = static_cast<StencilCaster*>(calloc(nCasterCount ? nCasterCount : 1, sizeof(StencilCaster)));
  if (!m_pCasters) return K_FAIL;
  m_nCasters = nCasterCount;
  for (DWORD i = 0; i < nCasterCount; ++i) {
    m_pCasters[i].vMax = kNoUpper;
    m_pCasters[i].vMin = kNoLower;
  }
  const CParams* params = m_pSharedInfos ? m_pSharedInfos->m_pEngineParams : nullptr;
  m_bShowConstruct = params && params->GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", false) ? 1 : 0;
  m_dwShadowColor = dwShadowColor;
  if (m_pSharedInfos && m_pSharedInfos->m_p3DMath) {
    m_pSharedInfos->m_p3DMath->MatrixIdentity(&m_matWorld);
  } else {
    m_matWorld = Matrix{};
    m_matWorld.m[0] = m_matWorld.m[5] = m_matWorld.m[10] = m_matWorld.m[15] = 1.0f;
  }
  return K_OK;
}

HRESULT C3DStencilShadow::Release() {
  for (DWORD i = 0; m_pCasters && i < m_nCasters; ++i) FreePoints(m_pCasters[i]);
  return K_OK;
}

HRESULT C3DStencilShadow::SetCaster(DWORD iIndex, C3DObject* pObject, const Matrix* pMatrix, const Vec3* pUpper,
                                    const Vec3* pLower) {
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  StencilCaster& c = m_pCasters[iIndex];
  c.pObject = pObject;
  c.pMatrix = pMatrix;
  // A missing corner leaves that side open.
  c.vMax = pUpper ? *pUpper : kNoUpper;
  c.vMin = pLower ? *pLower : kNoLower;
  c.nVolume = c.nCaps = 0;
  if (!pObject || !pObject->m_nVertexCount) return K_OK;
  FreePoints(c);
  const uint64_t capacity = (uint64_t)pObject->m_nVertexCount * kPointsPerVertex;
  const uint64_t bytes = capacity * sizeof(Vec3);
  if (capacity > 0xFFFFFFFFull || bytes > SIZE_MAX) return K_FAIL;
  c.pVolume = static_cast<Vec3*>(malloc((size_t)bytes));
  c.pCaps = static_cast<Vec3*>(malloc((size_t)bytes));
  if (!c.pVolume || !c.pCaps) {
    FreePoints(c);
    return K_FAIL;
  }
  c.nCapacity = (DWORD)capacity;
  return K_OK;
}

HRESULT C3DStencilShadow::BuildVolume(DWORD iIndex) {
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  StencilCaster& c = m_pCasters[iIndex];
  c.nVolume = c.nCaps = 0;
  C3DObject* object = c.pObject;
  if (!object) return K_OK;
  C3DMath* math = m_pSharedInfos ? m_pSharedInfos->m_p3DMath : nullptr;
  if (!math) return K_FAIL;

  // The light's position serves as its direction: a directional approximation.
  const LightSettings& light = m_pSharedInfos->m_light[0];
  const Vec3 lightDirection = {light.fPosX, light.fPosY, light.fPosZ};
  Matrix identity;
  const Matrix* world = c.pMatrix;
  if (world) {
    // The mesh is drawn through the caster's matrix from now on, so it stands where its
    // shadow is; it never writes through the pointer while the shadow uses it.
    object->SetMatrixPointer(const_cast<Matrix*>(world));
  } else {
    world = math->MatrixIdentity(&identity);
  }

  HRESULT hr = object->Lock();
  if (FAILED(hr)) return hr;
  bool dropped = false;
  C3DObjectIndex* index = object->m_pObjectIndex;
  if (index) {
    // Both tables must hold a position and the group its id names.
    const int64_t groups = index->m_nGroupCount < (int64_t)object->m_nGroupCount ? index->m_nGroupCount
                                                                               : (int64_t)object->m_nGroupCount;
    VolumeBuilder builder(math, c, world, lightDirection);
    for (int64_t i = 0; i < groups; ++i) {
      int id = -1;
      object->GetGroup((int)i, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &id);
      if (id < 0 || id >= groups) continue;
      if (!builder.Group(id)) dropped = true;
    }
  }
  hr = object->Unlock(false);
  return dropped ? K_OUT_OF_MEMORY : hr;
}

HRESULT C3DStencilShadow::Render(DWORD) { return K_OK; }
