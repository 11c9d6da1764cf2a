/*
 * Reads and writes a mesh's vertex fields, fills in its normals, manages its texture slots and
 * builds new meshes out of existing ones. Field access goes through VertexMemory(), which gives
 * nothing here, so derived classes supply the bytes and the layout; without them reads yield zeros
 * and writes are dropped. Unlock computes the requested normals by turning the group records into
 * triangles. Texture assignments end in SetGroupTexture, which takes an engine reference for the
 * new texture and gives back the old one. Merge and MakeNormalsObject run a whole build on the
 * object itself: release, create, lock, write, set groups, unlock.
 */
#include "mesh/3DObjectPrivate.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DPrimitives.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// Corner order carries the winding, which decides the side FaceNormal points to.
struct Triangle {
  DWORD a, b, c;
};

// The triangles of one group record, absolute vertex numbers. Indices outside the run or the
// vertex count end the walk of that triangle rather than reach past the storage.
void GroupTriangles(C3DObject* obj, const ObjectGroupRecord& rec, std::vector<Triangle>* out) {
  out->clear();
  // Line and point groups leave the list empty, so they add nothing to any normal.
  if (rec.iPrimitiveType != ePrimitiveTriangleList && rec.iPrimitiveType != ePrimitiveTriangleStrip &&
      rec.iPrimitiveType != ePrimitiveTriangleFan)
    return;
  if (rec.iStartIndex < 0 || rec.iIndexCount < 0 || rec.iBaseVertex < 0) return;
  // Widened to 64 bits before adding, because the sum of two large int fields could overflow an
  // int.
  const int64_t start = rec.iStartIndex;
  const int64_t end = start + rec.iIndexCount;
  auto vertex = [&](int64_t k, DWORD* v) {
    DWORD index = obj->GetIndex((int)k);
    // GetIndex uses this value for a position it can't read, so it is never taken as a vertex
    // number here.
    if (index == 0xFFFFFFFF) return false;
    // The group's base is added in 64 bits; in 32 bits a large index could wrap round to a small
    // number and pass the range test below.
    uint64_t absolute = (uint64_t)index + (uint64_t)rec.iBaseVertex;
    if (absolute >= obj->m_nVertexCount) return false;
    *v = (DWORD)absolute;
    return true;
  };
  auto add = [&](int64_t ka, int64_t kb, int64_t kc) {
    // Drops a triangle that the run cuts short. A list of 7 indices gives two triangles, and the
    // third, which has one corner left, is skipped.
    if (kc >= end || ka >= end || kb >= end) return;
    Triangle t;
    if (vertex(ka, &t.a) && vertex(kb, &t.b) && vertex(kc, &t.c)) out->push_back(t);
  };
  switch (rec.iPrimitiveType) {
    case ePrimitiveTriangleList:
      for (int64_t k = start; k < end; k += 3) add(k, k + 1, k + 2);
      break;
    case ePrimitiveTriangleStrip:
      // Bounded by the primitive count as well as by the run. With start 10, 5 indices and 3
      // primitives the corners are (10, 11, 12), (12, 11, 13) and (12, 13, 14).
      for (int64_t t = 0; t < rec.iPrimitiveCount && start + t + 2 < end; ++t) {
        int64_t k = start + t;
        // Odd strip triangles swap their first two corners to keep the winding.
        if (t % 2 == 0)
          add(k, k + 1, k + 2);
        else
          add(k + 1, k, k + 2);
      }
      break;
    default:
      // Every fan triangle shares the first index: a run of 5 from position 0 gives (0, 1, 2), (0,
      // 2, 3) and (0, 3, 4).
      for (int64_t k = start + 1; k <= end - 2; ++k) add(start, k, k + 1);
      break;
  }
}

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(const Vec3& a, float f) { return Vec3{a.x * f, a.y * f, a.z * f}; }

}  // namespace

C3DObjectPrivate::C3DObjectPrivate(SharedInfos* pSharedInfos) : C3DObject(pSharedInfos) {}

C3DObjectPrivate::~C3DObjectPrivate() = default;

HRESULT C3DObjectPrivate::CreateMesh(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  // Names the base class's Create explicitly, so an override in a derived class is not the one
  // called, and folds every negative result into K_FAIL.
  return C3DObject::Create(nGroupCount, nVertexCount, nIndexCount) < 0 ? K_FAIL : K_OK;
}

// Resolves an object's cull flags against the mode of one group. When several flags are set, no
// culling wins over CW and CW over CCW; with none set the group's own mode stands.
int ForcedCullMode(DWORD dwRenderFlags, int iCullMode) {
  if (dwRenderFlags & OBJECT_RENDER_CULL_NONE) return eCullNone;
  if (dwRenderFlags & OBJECT_RENDER_CULL_CW) return eCullCW;
  if (dwRenderFlags & OBJECT_RENDER_CULL_CCW) return eCullCCW;
  return iCullMode;
}

// --- vertex fields ---

ObjectVertexMemory C3DObjectPrivate::VertexMemory() { return ObjectVertexMemory{}; }

BYTE* C3DObjectPrivate::LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) {
  const ObjectVertexMemory memory = VertexMemory();
  // Bytes without a layout are as useless as no bytes, so both must be there. Otherwise all three
  // outputs are zeroed and the result is null, which spares callers from reading stale values.
  const bool open = memory.pBytes && memory.pLayout;
  if (pdwStride) *pdwStride = open ? (DWORD)memory.pLayout->iStride : 0;
  if (pdwCount) *pdwCount = open ? memory.nCount : 0;
  if (pdwLayout) *pdwLayout = open ? memory.dwLayout : 0;
  return open ? memory.pBytes : nullptr;
}

// The single bounds check behind all field access. A negative offset marks a field this vertex
// kind lacks, and it yields null just like a closed memory or an index out of range. With stride
// 32, vertex 3 and offset 12 the field lies 3 * 32 + 12 = 108 bytes in.
BYTE* C3DObjectPrivate::VertexField(const ObjectVertexMemory& memory, int i, int iOffset) const {
  if (!memory.pBytes || !memory.pLayout || iOffset < 0 || i < 0 || (DWORD)i >= memory.nCount) return nullptr;
  return memory.pBytes + (size_t)i * (size_t)memory.pLayout->iStride + (size_t)iOffset;
}

namespace {

// One layout value governs both conversions, the red and blue swap of the diffuse colour and the
// inverted v. The setters and getters both apply them, so callers see the same convention for
// either layout.
bool FlipsColourAndV(const ObjectVertexMemory& memory) { return memory.dwLayout == VERTEX_MEMORY_RGBA_FLIP_V; }

void PutBytes(BYTE* at, const void* pData, size_t size) {
  // A null address means the field is not there, so the setters can pass on VertexField's result
  // unchecked. The copy goes through memcpy, which needs no alignment of the field.
  if (at) memcpy(at, pData, size);
}

// Copies a field out, or zeros when it is not there.
void TakeBytes(const BYTE* at, void* pData, size_t size) {
  if (at)
    memcpy(pData, at, size);
  else
    memset(pData, 0, size);
}

void PutUV(BYTE* at, const Vec2& uv, bool flip) {
  // In the flipped layout a v of 0.25 is stored as 0.75, and TakeUV turns it back into 0.25.
  const Vec2 stored = {uv.x, flip ? 1.0f - uv.y : uv.y};
  PutBytes(at, &stored, sizeof stored);
}

Vec2 TakeUV(const BYTE* at, bool flip) {
  Vec2 uv;
  TakeBytes(at, &uv, sizeof uv);
  // Flipped just when a field was read; otherwise a missing pair would come back as (0, 1) instead
  // of zeros.
  if (at && flip) uv.y = 1.0f - uv.y;
  return uv;
}

void PutDiffuse(BYTE* at, DWORD dwDiffuse, bool flip) {
  const DWORD stored = flip ? SwapRedBlue(dwDiffuse) : dwDiffuse;
  PutBytes(at, &stored, sizeof stored);
}

DWORD TakeDiffuse(const BYTE* at, bool flip) {
  DWORD stored;
  TakeBytes(at, &stored, sizeof stored);
  return flip ? SwapRedBlue(stored) : stored;
}

}  // namespace

void C3DObjectPrivate::SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx,
                                 float ny, float nz, DWORD dwSpecular) {
  const ObjectVertexMemory memory = VertexMemory();
  // One check for the whole vertex: every field of the kind lies inside its stride.
  BYTE* vertex = VertexField(memory, i, 0);
  if (!vertex) return;
  const ObjectVertexLayout& layout = *memory.pLayout;
  const bool flip = FlipsColourAndV(memory);
  const Vec3 position = {x, y, z}, normal = {nx, ny, nz};
  const Vec2 uv = {u, v};
  // Position and diffuse are written with no offset test, so a layout must always have both. The
  // other fields are tested because a kind may lack them.
  PutBytes(vertex + layout.iPosition, &position, sizeof position);
  PutDiffuse(vertex + layout.iDiffuse, dwDiffuse, flip);
  if (layout.iUV >= 0) PutUV(vertex + layout.iUV, uv, flip);
  // The one pair given fills both sets of the two-set kind.
  if (layout.iUV2 >= 0) PutUV(vertex + layout.iUV2, uv, flip);
  if (layout.iNormal >= 0) PutBytes(vertex + layout.iNormal, &normal, sizeof normal);
  if (layout.iSpecular >= 0) PutBytes(vertex + layout.iSpecular, &dwSpecular, sizeof dwSpecular);
}

void C3DObjectPrivate::SetVertexPosition(int i, const Vec3* pPosition) {
  const ObjectVertexMemory memory = VertexMemory();
  // The layout has to be tested before its offset is read, since VertexField's own null check
  // would come too late. The other single-field accessors follow the same pattern.
  if (pPosition && memory.pLayout) PutBytes(VertexField(memory, i, memory.pLayout->iPosition), pPosition, sizeof(Vec3));
}

void C3DObjectPrivate::SetVertexUV(int i, const Vec2* pUV) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pUV && memory.pLayout) PutUV(VertexField(memory, i, memory.pLayout->iUV), *pUV, FlipsColourAndV(memory));
}

void C3DObjectPrivate::SetVertexUV2(int i, const Vec2* pUV) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pUV && memory.pLayout) PutUV(VertexField(memory, i, memory.pLayout->iUV2), *pUV, FlipsColourAndV(memory));
}

void C3DObjectPrivate::SetVertexNormal(int i, const Vec3* pNormal) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pNormal && memory.pLayout) PutBytes(VertexField(memory, i, memory.pLayout->iNormal), pNormal, sizeof(Vec3));
}

void C3DObjectPrivate::SetVertexDiffuse(int i, DWORD dwDiffuse) {
  const ObjectVertexMemory memory = VertexMemory();
  if (memory.pLayout) PutDiffuse(VertexField(memory, i, memory.pLayout->iDiffuse), dwDiffuse, FlipsColourAndV(memory));
}

void C3DObjectPrivate::SetVertexSpecular(int i, DWORD dwSpecular) {
  const ObjectVertexMemory memory = VertexMemory();
  if (memory.pLayout) PutBytes(VertexField(memory, i, memory.pLayout->iSpecular), &dwSpecular, sizeof dwSpecular);
}

void C3DObjectPrivate::GetVertex(int i, Vec3* pPosition, DWORD* pdwDiffuse, Vec2* pUV, Vec3* pNormal,
                                 DWORD* pdwSpecular) {
  // Each requested field goes through its own getter, so a field the vertex kind lacks comes back
  // as zeros while the rest are still filled. The second UV set is not among the outputs.
  if (pPosition) GetVertexPosition(pPosition, i);
  if (pdwDiffuse) *pdwDiffuse = GetVertexDiffuse(i);
  if (pUV) GetVertexUV(pUV, i);
  if (pNormal) GetVertexNormal(pNormal, i);
  if (pdwSpecular) *pdwSpecular = GetVertexSpecular(i);
}

Vec3* C3DObjectPrivate::GetVertexPosition(Vec3* pOut, int i) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pOut) TakeBytes(memory.pLayout ? VertexField(memory, i, memory.pLayout->iPosition) : nullptr, pOut, sizeof(Vec3));
  return pOut;
}

Vec2* C3DObjectPrivate::GetVertexUV(Vec2* pOut, int i) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pOut)
    *pOut = TakeUV(memory.pLayout ? VertexField(memory, i, memory.pLayout->iUV) : nullptr, FlipsColourAndV(memory));
  return pOut;
}

Vec2* C3DObjectPrivate::GetVertexUV2(Vec2* pOut, int i) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pOut)
    *pOut = TakeUV(memory.pLayout ? VertexField(memory, i, memory.pLayout->iUV2) : nullptr, FlipsColourAndV(memory));
  return pOut;
}

Vec3* C3DObjectPrivate::GetVertexNormal(Vec3* pOut, int i) {
  const ObjectVertexMemory memory = VertexMemory();
  if (pOut) TakeBytes(memory.pLayout ? VertexField(memory, i, memory.pLayout->iNormal) : nullptr, pOut, sizeof(Vec3));
  return pOut;
}

DWORD C3DObjectPrivate::GetVertexDiffuse(int i) {
  const ObjectVertexMemory memory = VertexMemory();
  return TakeDiffuse(memory.pLayout ? VertexField(memory, i, memory.pLayout->iDiffuse) : nullptr,
                     FlipsColourAndV(memory));
}

DWORD C3DObjectPrivate::GetVertexSpecular(int i) {
  const ObjectVertexMemory memory = VertexMemory();
  DWORD specular;
  TakeBytes(memory.pLayout ? VertexField(memory, i, memory.pLayout->iSpecular) : nullptr, &specular, sizeof specular);
  return specular;
}

// --- textures ---

HRESULT C3DObjectPrivate::SetTexture(C3DTexture* pTexture, int iStage) {
  for (DWORD g = 0; g < m_nGroupCount; ++g) SetGroupTexture(pTexture, (int)g, iStage);
  // Returns the number of groups, not a status: a group whose assignment failed doesn't show in
  // the result.
  return (HRESULT)m_nGroupCount;
}

HRESULT C3DObjectPrivate::SetGroupTexture(C3DTexture* pTexture, int iGroup, int iStage) {
  // Each group has two slots, stages 0 and 1.
  if (!m_pGroupTextures || iGroup < 0 || (DWORD)iGroup >= m_nGroupCount || iStage < 0 || iStage > 1) return K_FAIL;
  C3DTexture*& slot = m_pGroupTextures[iGroup][iStage];
  // The slot already holds its reference to this texture, so the counts must stay as they are.
  if (slot == pTexture) return K_OK;
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (!engine) return K_FAIL;
  // Take the new reference before handing back the old one: both may be the last.
  if (pTexture && !engine->AddRefListedTexture(pTexture)) return K_FAIL;
  // The slot is switched before the old texture is released, so it never points at a texture whose
  // reference has been given back. A null pTexture takes this path too and simply empties the
  // slot.
  C3DTexture* old = slot;
  slot = pTexture;
  if (old) engine->ReleaseTexture(old);
  return K_OK;
}

HRESULT C3DObjectPrivate::Lock() {
  if (m_pObjectIndex) m_pObjectIndex->Lock();
  return K_OK;
}

void C3DObjectPrivate::SetIndex(int iPosition, DWORD dwValue) {
  if (m_pObjectIndex) m_pObjectIndex->SetIndex(iPosition, dwValue);
}

DWORD C3DObjectPrivate::GetIndex(int iPosition) {
  // A missing index object answers with the same value as an unreadable position, so
  // GroupTriangles needs one test for both.
  return m_pObjectIndex ? m_pObjectIndex->GetIndex(iPosition) : 0xFFFFFFFF;
}

HRESULT C3DObjectPrivate::Unlock(bool bRecordState) {
  // Computing normals reads and writes vertices through VertexMemory(), so that memory must still
  // be open when this runs; an override that closes its storage has to call this first. Screen and
  // point vertices skip the step.
  if (!(m_dwCreateFlags & (OBJECT_VERTEX_SCREEN | OBJECT_VERTEX_POINT))) {
    // Smooth normals win when both flags are set.
    if (m_dwCreateFlags & OBJECT_SMOOTH_NORMALS)
      ComputeSmoothNormals();
    else if (m_dwCreateFlags & OBJECT_FLAT_NORMALS)
      ComputeFlatNormals();
    // Makes the computation a one-time step: a later Lock and Unlock keeps normals that were set
    // by hand, unless a flag is set again.
    m_dwCreateFlags &= ~(OBJECT_SMOOTH_NORMALS | OBJECT_FLAT_NORMALS);
  }
  return bRecordState ? RecordRenderState() : K_OK;
}

namespace {

Vec3 FaceNormal(C3DObject* obj, C3DMath* math, const Triangle& t) {
  Vec3 pa, pb, pc;
  obj->GetVertexPosition(&pa, (int)t.a);
  obj->GetVertexPosition(&pb, (int)t.b);
  obj->GetVertexPosition(&pc, (int)t.c);
  // Both edges run towards corner a. Reversing both leaves the cross product unchanged, so the
  // result equals (b - a) x (c - a) and follows the winding of the triangle.
  Vec3 ab = Sub(pa, pb), ac = Sub(pa, pc), n;
  math->Vec3Cross(&n, &ab, &ac);
  math->Vec3Normalize(&n, &n);
  return n;
}

}  // namespace

HRESULT C3DObjectPrivate::ComputeFlatNormals() {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  // Without an index object there is no storage behind the vertex count either.
  if (!m_pObjectIndex) return K_OK;
  const Vec3 zero = {0.0f, 0.0f, 0.0f};
  // The loops below add to what each vertex holds, so leftovers from earlier contents must go
  // first. Vertices that no triangle uses keep this zero normal.
  for (DWORD i = 0; i < m_nVertexCount; ++i) SetVertexNormal((int)i, &zero);
  std::vector<Triangle> triangles;
  for (int g = 0; g < m_pObjectIndex->m_nGroupCount; ++g) {
    GroupTriangles(this, *m_pObjectIndex->GetGroupRecord(g), &triangles);
    for (const Triangle& t : triangles) {
      Vec3 n = FaceNormal(this, math, t);
      // A vertex shared by several triangles gathers their normals and is brought back to unit
      // length after each one. A vertex with one triangle simply ends up with that face's normal.
      for (DWORD v : {t.a, t.b, t.c}) {
        Vec3 normal;
        GetVertexNormal(&normal, (int)v);
        normal = Add(normal, n);
        math->Vec3Normalize(&normal, &normal);
        SetVertexNormal((int)v, &normal);
      }
    }
  }
  return K_OK;
}

// Works group by group in two stages. First each vertex gathers the normals of the triangles that
// use it, then vertices at the same position are given one common normal, which hides seams where
// a mesh repeats a vertex, for example for different UVs.
HRESULT C3DObjectPrivate::ComputeSmoothNormals() {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  // Without an index object there is no storage behind the vertex count either.
  if (!m_pObjectIndex) return K_OK;
  const Vec3 zero = {0.0f, 0.0f, 0.0f};
  for (DWORD i = 0; i < m_nVertexCount; ++i) SetVertexNormal((int)i, &zero);
  std::vector<Triangle> triangles;
  std::vector<uint32_t> uses;
  std::vector<uint8_t> touched;
  for (int g = 0; g < m_pObjectIndex->m_nGroupCount; ++g) {
    const ObjectGroupRecord rec = *m_pObjectIndex->GetGroupRecord(g);
    GroupTriangles(this, rec, &triangles);
    // The clamp just keeps the conversion valid: GroupTriangles returns no triangles for a
    // negative base. For the others every corner is at least the base, so v - base can't wrap
    // below zero.
    const DWORD base = (DWORD)(rec.iBaseVertex < 0 ? 0 : rec.iBaseVertex);
    // One 32-bit counter per index value the group really uses (its relative vertex number).
    DWORD highest = 0;
    for (const Triangle& t : triangles)
      for (DWORD v : {t.a, t.b, t.c}) highest = v - base > highest ? v - base : highest;
    // Sized by the highest relative number in use, not by the record's vertex count. With base 100
    // and corners 100, 102 and 105 the highest is 5, which gives six counters.
    uses.assign(triangles.empty() ? 0 : (size_t)highest + 1, 0);
    touched.assign(uses.size(), 0);
    for (const Triangle& t : triangles)
      for (DWORD v : {t.a, t.b, t.c}) ++uses[v - base];
    for (const Triangle& t : triangles) {
      Vec3 n = FaceNormal(this, math, t);
      for (DWORD v : {t.a, t.b, t.c}) {
        Vec3 normal;
        GetVertexNormal(&normal, (int)v);
        normal = Mul(Add(normal, n), 1.0f / (float)uses[v - base]);
        SetVertexNormal((int)v, &normal);
        touched[v - base] = 1;
      }
    }
    for (size_t r = 0; r < touched.size(); ++r) {
      // Vertices inside the span that none of this group's triangles use are left alone, so
      // normals written by another group survive.
      if (!touched[r]) continue;
      Vec3 normal;
      GetVertexNormal(&normal, (int)(base + r));
      math->Vec3Normalize(&normal, &normal);
      SetVertexNormal((int)(base + r), &normal);
    }

    // Weld vertices of exactly equal positions over the group's vertex range.
    if (rec.iVertexCount <= 0 || (uint64_t)base + (uint64_t)rec.iVertexCount > m_nVertexCount) continue;
    // The weld range comes from the record's own vertex count, and a range that is empty or runs
    // past the mesh has already skipped this stage.
    const int count = rec.iVertexCount;
    std::vector<Vec3> positions(count);
    for (int i = 0; i < count; ++i) GetVertexPosition(&positions[i], (int)base + i);
    // representative[i] is the lowest vertex at the same position, and weldCount is kept at that
    // vertex only. Positions P, Q, P give representatives 0, 1, 0 and counts 2, 1, -1.
    std::vector<int> representative(count, -1), weldCount(count, -1);
    for (int i = 0; i < count; ++i) {
      // Already claimed by an earlier vertex, so its matches have been found too. The comparison
      // of all pairs makes the time grow with the square of the group's vertex count when few
      // positions repeat.
      if (representative[i] != -1) continue;
      representative[i] = i;
      weldCount[i] = 1;
      for (int j = i + 1; j < count; ++j) {
        // The comparison is exact, with no tolerance: positions that differ by a rounding error
        // stay separate and keep a seam.
        if (representative[j] == -1 && positions[j].x == positions[i].x && positions[j].y == positions[i].y &&
            positions[j].z == positions[i].z) {
          representative[j] = i;
          ++weldCount[i];
        }
      }
    }
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || weldCount[i] >= 2;
    if (!any) continue;
    // Averages each weld set into its representative. The order matters: a representative has the
    // lowest number of its set, so its own share is scaled here before any duplicate adds to it.
    // In a set of two each normal counts one half.
    for (int i = 0; i < count; ++i) {
      Vec3 normal;
      if (representative[i] == i) {
        if (weldCount[i] < 2) continue;
        GetVertexNormal(&normal, (int)base + i);
        normal = Mul(normal, 1.0f / (float)weldCount[i]);
        SetVertexNormal((int)base + i, &normal);
      } else {
        int r = representative[i];
        Vec3 own, sum;
        GetVertexNormal(&own, (int)base + i);
        GetVertexNormal(&sum, (int)base + r);
        sum = Add(sum, Mul(own, 1.0f / (float)weldCount[r]));
        SetVertexNormal((int)base + r, &sum);
      }
    }
    // A second pass is needed because the sums are complete only now. Again the representative
    // comes first, so the duplicates copy a normal that is already back to unit length.
    for (int i = 0; i < count; ++i) {
      Vec3 normal;
      if (representative[i] == i) {
        if (weldCount[i] < 2) continue;
        GetVertexNormal(&normal, (int)base + i);
        math->Vec3Normalize(&normal, &normal);
        SetVertexNormal((int)base + i, &normal);
      } else {
        GetVertexNormal(&normal, (int)base + representative[i]);
        SetVertexNormal((int)base + i, &normal);
      }
    }
  }
  return K_OK;
}

// Group -1 stands for all groups here and in the loaders below.
void C3DObjectPrivate::ClearStage(int iGroup, int iStage) {
  if (iGroup == -1)
    SetTexture(nullptr, iStage);
  else
    SetGroupTexture(nullptr, iGroup, iStage);
}

// Shared last step of the loaders, which takes over the reference that came with pTexture. A null
// texture, meaning the load failed, leaves the slots as they were.
HRESULT C3DObjectPrivate::PlaceLoadedTexture(C3DTexture* pTexture, int iGroup, int iStage) {
  if (!pTexture) return K_FAIL;
  HRESULT hr = K_OK;
  if (iGroup == -1)
    SetTexture(pTexture, iStage);
  else
    hr = SetGroupTexture(pTexture, iGroup, iStage) < 0 ? K_FAIL : K_OK;
  // The slots hold their own references now.
  if (C3DEngine* engine = Get3DEngine(m_pSharedInfos)) engine->ReleaseTexture(pTexture);
  return hr;
}

HRESULT C3DObjectPrivate::MakeTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                                 DWORD dwSize, int iStage, const WCHAR* szName) {
  return MakeOneTextureFromAddress(dwTextureFlags, dwTextureFlags2, pData, dwSize, -1, iStage, szName);
}

HRESULT C3DObjectPrivate::MakeOneTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                                    DWORD dwSize, int iGroup, int iStage, const WCHAR* szName) {
  // No data is a request to empty the slot, not an error, and it needs no engine lookup here.
  if (!pData || dwSize == 0) {
    ClearStage(iGroup, iStage);
    return K_OK;
  }
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (!engine) return K_FAIL;
  return PlaceLoadedTexture(
      engine->FindOrMakeTextureFromAddress(dwTextureFlags, dwTextureFlags2, pData, dwSize, szName), iGroup, iStage);
}

HRESULT C3DObjectPrivate::LoadTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord,
                                                int iStage) {
  return LoadOneTextureFromPacker(dwTextureFlags, dwTextureFlags2, pRecord, -1, iStage);
}

HRESULT C3DObjectPrivate::LoadOneTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2,
                                                   PackerRecord* pRecord, int iGroup, int iStage) {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // Unlike the address and file loaders, a null source fails here and keeps the current texture.
  if (!engine || !pRecord) return K_FAIL;
  return PlaceLoadedTexture(engine->FindOrLoadTextureFromPacker(dwTextureFlags, dwTextureFlags2, pRecord), iGroup,
                            iStage);
}

HRESULT C3DObjectPrivate::LoadTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath,
                                              int iStage) {
  return LoadOneTextureFromFile(dwTextureFlags, dwTextureFlags2, szPath, -1, iStage);
}

HRESULT C3DObjectPrivate::LoadOneTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath,
                                                 int iGroup, int iStage) {
  // A null or empty path clears the slot and succeeds, so a material without a texture can be
  // passed straight through.
  if (!szPath || !szPath[0]) {
    ClearStage(iGroup, iStage);
    return K_OK;
  }
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (!engine) return K_FAIL;
  return PlaceLoadedTexture(engine->FindOrLoadTextureFromFile(dwTextureFlags, dwTextureFlags2, szPath), iGroup,
                            iStage);
}

HRESULT C3DObjectPrivate::SaveTextureToFile(const WCHAR*) {
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectPrivate::SaveTextureToFile not implemented !\n");
  return K_FAIL;
}

C3DTexture* C3DObjectPrivate::GetTexture(int iGroup, int iStage) {
  if (!m_pGroupTextures || iGroup < 0 || (DWORD)iGroup >= m_nGroupCount || iStage < 0 || iStage > 1) return nullptr;
  // The pointer is lent: no reference is added, so a caller that keeps it must take its own.
  return m_pGroupTextures[iGroup][iStage];
}

HRESULT C3DObjectPrivate::ReleaseTextures(int iStage) {
  for (DWORD g = 0; g < m_nGroupCount; ++g) ReleaseTexture((int)g, iStage);
  return K_OK;
}

HRESULT C3DObjectPrivate::ReleaseTexture(int iGroup, int iStage) {
  // A missing table or a slot out of range counts as already released, so this succeeds where
  // SetGroupTexture would fail.
  if (!m_pGroupTextures || iGroup < 0 || (DWORD)iGroup >= m_nGroupCount || iStage < 0 || iStage > 1) return K_OK;
  C3DTexture*& slot = m_pGroupTextures[iGroup][iStage];
  if (slot) {
    if (C3DEngine* engine = Get3DEngine(m_pSharedInfos)) engine->ReleaseTexture(slot);
  }
  // Emptied even when there is no engine to take the reference back, so the stale pointer can't be
  // used or released again.
  slot = nullptr;
  return K_OK;
}

HRESULT C3DObjectPrivate::MakePrimitive(DWORD dwType, const void* pParameters) {
  return BuildPrimitive(this, dwType, pParameters);
}

HRESULT C3DObjectPrivate::Merge(C3DObject** ppObjects, int nCount, const WCHAR* szTextureFolder) {
  // The old contents go before the arguments are checked, so a rejected call leaves the object
  // emptied.
  if (Release() < 0) return K_FAIL;
  if (nCount < 0 || (nCount > 0 && !ppObjects)) return K_FAIL;
  uint64_t groups = 0, vertices = 0, indices = 0;
  for (int s = 0; s < nCount; ++s) {
    C3DObject* src = ppObjects[s];
    if (!src) continue;
    groups += src->m_nGroupCount;
    vertices += src->m_nVertexCount;
    if (src->m_pObjectIndex) indices += (DWORD)src->m_pObjectIndex->m_nIndexCount;
  }
  // Summed in 64 bits and limited to the int range, because the running positions and bases below
  // are ints.
  if (groups > 0x7FFFFFFF || vertices > 0x7FFFFFFF || indices > 0x7FFFFFFF) return K_FAIL;
  // The merged vertices bring their normals along; with these flags still set the closing Unlock
  // would compute new ones over them.
  m_dwCreateFlags &= ~(OBJECT_FLAT_NORMALS | OBJECT_SMOOTH_NORMALS);
  if (Create((DWORD)groups, (DWORD)vertices, (DWORD)indices) < 0) return K_FAIL;
  Lock();
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  HRESULT result = K_OK;

  // Index values are copied unchanged. They stay valid because each group's base vertex is shifted
  // further down instead, which also keeps the values small enough for a narrow index type.
  int nextIndex = 0;
  for (int s = 0; s < nCount; ++s) {
    C3DObject* src = ppObjects[s];
    if (!src || !src->m_pObjectIndex) continue;
    const int n = src->m_pObjectIndex->m_nIndexCount;
    src->Lock();
    for (int k = 0; k < n; ++k) SetIndex(nextIndex++, src->GetIndex(k));
    src->Unlock(false);
  }

  int nextVertex = 0;
  for (int s = 0; s < nCount; ++s) {
    C3DObject* src = ppObjects[s];
    if (!src) continue;
    src->Lock();
    for (DWORD i = 0; i < src->m_nVertexCount; ++i) {
      Vec3 position = {}, normal = {}, moved;
      Vec2 uv = {};
      DWORD diffuse = 0, specular = 0;
      src->GetVertex((int)i, &position, &diffuse, &uv, &normal, &specular);
      // Each source is moved by its own matrix as it is copied, since the merged mesh can't keep a
      // separate matrix for each part.
      math->Vec3TransformCoord(&moved, &position, src->m_pMatrix);
      SetVertex(nextVertex++, moved.x, moved.y, moved.z, diffuse, uv.x, uv.y, normal.x, normal.y, normal.z, specular);
    }
    src->Unlock(false);
  }

  // These bases must follow the order of the two copy loops above. If the first source has 100
  // vertices and 300 indices, a group of the second with base 20 and start 60 becomes base 120 and
  // start 360.
  int nextGroup = 0, vertexBase = 0, indexBase = 0;
  for (int s = 0; s < nCount; ++s) {
    C3DObject* src = ppObjects[s];
    if (!src) continue;
    for (DWORD g = 0; src->m_pObjectIndex && g < src->m_nGroupCount; ++g) {
      const ObjectGroupRecord rec = *src->m_pObjectIndex->GetGroupRecord((int)g);
      // Not the order LoadFromRaw tests them in.
      const int cull = ForcedCullMode(src->m_dwRenderFlags, rec.iCullMode);
      // The source's forced culling is written into the record, because the render flags of the
      // source don't come along. The id -1 gives the group its new position as id.
      SetGroup(nextGroup, rec.iBaseVertex + vertexBase, rec.iVertexCount, rec.iStartIndex + indexBase,
               rec.iIndexCount, rec.iPrimitiveCount, rec.iPrimitiveType, cull, -1);
      for (int stage = 0; stage < 2; ++stage) {
        C3DTexture* texture = src->GetTexture((int)g, stage);
        if (!szTextureFolder) {
          // Without a folder the merged mesh shares the source's texture, and the slot takes its
          // own reference.
          SetGroupTexture(texture, nextGroup, stage);
        } else if (texture) {
          WCHAR* path = m_pSharedInfos->m_szScratch;
          const size_t cap = sizeof(m_pSharedInfos->m_szScratch) / sizeof(WCHAR);
          const WCHAR* name = texture->m_szName ? texture->m_szName : u"";
          // Equality already fails, as the terminator needs a place: a buffer of 8 holds 7
          // characters at most. A texture without a name can't be found in the folder and fails
          // too.
          if (!name[0] || StrLenW(szTextureFolder) + StrLenW(name) >= cap) {
            // A texture that can't be loaded marks the whole result as failed, but merging goes
            // on, so the geometry and the remaining textures are still complete.
            result = K_FAIL;
          } else {
            FormatW(path, cap, u"%s%s", szTextureFolder, name);
            if (LoadOneTextureFromFile(texture->m_dwTextureFlags, texture->m_dwTextureFlags2, path, nextGroup,
                                       stage) < 0)
              result = K_FAIL;
          }
        }
      }
      ++nextGroup;
    }
    // Advanced even for a source without an index object, because its vertices were copied as well
    // and the next source's begin after them.
    vertexBase += (int)src->m_nVertexCount;
    if (src->m_pObjectIndex) indexBase += src->m_pObjectIndex->m_nIndexCount;
  }

  // Comes last because it records the render state, which takes in the groups and textures set
  // above.
  Unlock(true);
  return result;
}

// Builds a line mesh that shows the normals of the given objects, one line for each source vertex
// from its transformed position to a tip fLength along the normal. A negative length draws the
// lines to the other side.
HRESULT C3DObjectPrivate::MakeNormalsObject(C3DObject** ppObjects, int nCount, float fLength, DWORD dwColor) {
  if (Release() < 0) return K_FAIL;
  if (nCount < 0 || (nCount > 0 && !ppObjects)) return K_FAIL;
  uint64_t total = 0;
  // Two vertices for each source vertex, multiplied in 64 bits so that a large mesh can't wrap
  // past the limit test.
  for (int s = 0; s < nCount; ++s)
    if (ppObjects[s]) total += 2ull * ppObjects[s]->m_nVertexCount;
  if (total > 0x7FFFFFFF) return K_FAIL;
  const DWORD n = (DWORD)total;
  m_dwCreateFlags &= ~(OBJECT_FLAT_NORMALS | OBJECT_SMOOTH_NORMALS);
  if (Create(1, n, n) < 0) return K_FAIL;
  Lock();
  // The vertices are written in drawing order and none is shared, so index i is simply vertex i.
  SetSequentialIndices();
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  int next = 0;
  for (int s = 0; s < nCount; ++s) {
    C3DObject* src = ppObjects[s];
    if (!src) continue;
    src->Lock();
    for (DWORD i = 0; i < src->m_nVertexCount; ++i) {
      Vec3 position, normal, p;
      src->GetVertexPosition(&position, (int)i);
      src->GetVertexNormal(&normal, (int)i);
      math->Vec3TransformCoord(&p, &position, src->m_pMatrix);
      Vec3 tip = Add(p, Mul(normal, fLength));
      SetVertex(next++, p.x, p.y, p.z, dwColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
      SetVertex(next++, tip.x, tip.y, tip.z, dwColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
    src->Unlock(false);
  }
  // A single group covers everything: 10 source vertices give n = 20, with 20 indices and 10
  // lines. Lines have no facing side, hence no culling.
  SetGroup(0, 0, (int)n, 0, (int)n, (int)(n / 2), ePrimitiveLineList, eCullNone, -1);
  Unlock(true);
  return K_OK;
}
