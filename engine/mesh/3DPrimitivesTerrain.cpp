// The random terrain: a tile of random heights, smoothed so that opposite edges match and the
// tile repeats without a seam, built through a model record.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "Log.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "math/3DMath.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"
#include "mesh/3DPrimitives.h"
#include "model/3DObjectRaw.h"

namespace {

// Logs the reason and hands back K_FAIL, so each refusal in BuildPrimitiveTerrain is a single
// return.
HRESULT TerrainFailed(C3DObjectPrivate* obj, const WCHAR* reason) {
  PrintLog(obj->m_pSharedInfos->m_szLogPath, true, u"# C3DObjectPrivate::MakePrimitive failed! %s (type %u)\n", reason,
           (DWORD)ePrimitiveTerrain);
  return K_FAIL;
}

}  // namespace

// Fills a record with one group, passes it to LoadFromRaw, then evens out the border normals in
// the loaded mesh. With nCount 4 and fSize 10 a cell is 2.5 wide, N is 5, and the tile has 25
// vertices and 96 indices.
HRESULT BuildPrimitiveTerrain(C3DObjectPrivate* pObject, const PrimitiveTerrainParams& p) {
  const DWORD n = p.nCount;
  if (n == 0) return TerrainFailed(pObject, u"no cells");
  const uint64_t side = (uint64_t)n + 1;
  // The side is tested before its square: nCount 0xFFFFFFFF gives a side of 2^32, whose square
  // wraps to 0 in 64 bits. The largest count that passes is 255, with 256 * 256 = 65536 vertices.
  if (side > PRIMITIVE_MAX_VERTICES || side * side > PRIMITIVE_MAX_VERTICES)
    return TerrainFailed(pObject, u"too many cells");
  const DWORD N = n + 1;
  const DWORD vertexCount = N * N, indexCount = 6 * n * n;
  SharedInfos* si = pObject->m_pSharedInfos;

  std::unique_ptr<C3DObjectRaw> raw(new (std::nothrow) C3DObjectRaw(si));
  if (!raw || raw->Create(1, vertexCount, indexCount) < 0 || !raw->m_pData)
    return TerrainFailed(pObject, u"model record");
  C3DObjectRawData& d = *raw->m_pData;
  auto at = [N](DWORD x, DWORD z) { return (size_t)(x + N * z); };

  const float size = p.fSize, cell = size / (float)n;
  for (DWORD x = 0; x <= n; ++x) {
    for (DWORD z = 0; z <= n; ++z) {
      // Scaled by 2^-32 for the comparison with 0.55. Heights start as 0 or 100 only, and the
      // passes below turn these steps into slopes.
      const double r = (double)RandomNext(si) * (1.0 / 4294967296.0);
      const size_t v = at(x, z);
      d.m_pPositions[v] = Vec3{(float)x * cell - size / 2.0f, r >= 0.55 ? 100.0f : 0.0f, (float)z * cell - size / 2.0f};
      d.m_pUVs[v] = Vec2{(float)x / (float)n * p.fUScale, (1.0f - (float)z / (float)n) * p.fVScale};
      d.m_pDiffuse[v] = 0xFFFFFFFF;
      d.m_pSpecular[v] = 0xFFFFFFFF;
      d.m_pNormals[v] = Vec3{0.0f, 0.0f, 0.0f};
    }
  }

  // In place: later vertices already see the smoothed values of earlier ones.
  auto height = [&](DWORD x, DWORD z) -> float& { return d.m_pPositions[at(x, z)].y; };
  for (int pass = 0; pass < 2; ++pass) {
    for (DWORD x = 0; x <= n; ++x) {
      for (DWORD z = 0; z <= n; ++z) {
        float sum = 0.0f;
        // N - 1 is added before the remainder because x - 1 would wrap for an unsigned 0. With N =
        // 5, x = 0 reads columns 4, 0 and 1.
        for (DWORD dx = 0; dx < 3; ++dx)
          for (DWORD dz = 0; dz < 3; ++dz) sum += height((x + N - 1 + dx) % N, (z + N - 1 + dz) % N);
        const float h = 0.1f * sum;
        height(x, z) = h;
        if (z == n) height(x, 0) = h;
        if (x == n) height(0, z) = h;
        if (x == n && z == n) height(0, 0) = height(0, n) = height(n, 0) = h;
      }
    }
  }
  for (DWORD v = 0; v < vertexCount; ++v) {
    float& h = d.m_pPositions[v].y;
    // Turns the heights over: 0 becomes fHigh, 50 becomes fLow, and a value above 50 lands beyond
    // fLow.
    h = p.fLow + (p.fHigh - p.fLow) * (1.0f - 0.02f * h);
  }

  size_t k = 0;
  for (DWORD x = 0; x < n; ++x) {
    for (DWORD z = 0; z < n; ++z) {
      for (size_t v : {at(x, z + 1), at(x + 1, z), at(x, z), at(x + 1, z + 1), at(x + 1, z), at(x, z + 1)})
        d.m_pIndices[k++] = (DWORD)v;
    }
  }

  // Comes after the scaling, so the rim lies at exactly 0 whatever fLow and fHigh are, and before
  // the load, so the normals are computed from the flattened rim.
  if (!p.bKeepEdges) {
    for (DWORD i = 0; i <= n; ++i) {
      height(i, 0) = height(i, n) = 0.0f;
      height(0, i) = height(n, i) = 0.0f;
    }
  }

  d.m_pGroups[0] =
      ObjectGroupRecord{0, 0, (int)vertexCount, 0, (int)indexCount, (int)(2 * n * n), ePrimitiveTriangleList, eCullCCW};
  const HRESULT loaded = pObject->LoadFromRaw(raw.get(), nullptr, nullptr, nullptr);
  // Frees the arrays that d and height refer to; neither may be used from here on.
  raw->Release();
  raw.reset();
  // The normals below are addressed with at(x, z), so the mesh must hold as many vertices as the
  // record did.
  if (loaded < 0 || pObject->m_nVertexCount != vertexCount) return TerrainFailed(pObject, u"LoadFromRaw");

  pObject->Lock();
  pObject->ComputeFlatNormals();
  C3DMath* math = si->m_p3DMath;
  auto normal = [&](DWORD x, DWORD z) {
    Vec3 v;
    pObject->GetVertexNormal(&v, (int)at(x, z));
    return v;
  };
  // Opposite edges share one normal, so lighting has no seam where tiles meet.
  auto share = [&](DWORD x1, DWORD z1, DWORD x2, DWORD z2) {
    const Vec3 a = normal(x1, z1), b = normal(x2, z2);
    Vec3 mean = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
    math->Vec3Normalize(&mean, &mean);
    pObject->SetVertexNormal((int)at(x1, z1), &mean);
    pObject->SetVertexNormal((int)at(x2, z2), &mean);
  };
  for (DWORD x = 0; x <= n; ++x) share(x, 0, x, n);
  for (DWORD z = 0; z <= n; ++z) share(0, z, n, z);
  // Corners come last because both edge loops rewrite them in pairs, and only a mean over all four
  // makes them equal. Normalising the sum saves the division.
  const DWORD corners[4][2] = {{0, 0}, {0, n}, {n, 0}, {n, n}};
  Vec3 sum = {0.0f, 0.0f, 0.0f};
  for (const auto& c : corners) {
    const Vec3 v = normal(c[0], c[1]);
    sum = Vec3{sum.x + v.x, sum.y + v.y, sum.z + v.z};
  }
  math->Vec3Normalize(&sum, &sum);
  for (const auto& c : corners) pObject->SetVertexNormal((int)at(c[0], c[1]), &sum);
  pObject->Unlock(false);
  return K_OK;
}
