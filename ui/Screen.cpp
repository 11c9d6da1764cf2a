/*
 * Keeps a screen's table of sub-objects, fills it from a stream, saves and restores what changes
 * in it, and tests whether a point hits one of them. ReadDefinition makes the table that the
 * state, snapshot and hit test code works on; Create supplies the drawn mesh and the separate pick
 * mesh. One index stands for a record and for its group in the pick mesh, so loops and lookups are
 * bounded by both counts. The flags snapshot is a second, independent table: taken from the live
 * flags or loaded as progress, and later compared with them.
 */
#include "Screen.h"

#include <cstdint>
#include <new>

#include "GameData.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

// One 53-byte record: the key and the flags lie the other way round than in memory.
bool ReadSubObject(CStream* pStream, ScreenSubObject* pSub) {
  // The && chain fixes the read order and stops at the first failed read. The fade value is not
  // part of the record; it travels only with SaveState and LoadState.
  return ReadValue(pStream, &pSub->m_nByte0) && ReadValue(pStream, &pSub->m_nParam) &&
         ReadValue(pStream, &pSub->m_nFlags) && ReadValue(pStream, &pSub->m_nKey) &&
         pStream->Read(pSub->m_anValues, sizeof(DWORD), SUBOBJECT_VALUE_COUNT) &&
         ReadValue(pStream, &pSub->m_nLink) && ReadValue(pStream, &pSub->m_fParallaxX) &&
         ReadValue(pStream, &pSub->m_fParallaxY) && ReadValue(pStream, &pSub->m_nByte1) &&
         ReadValue(pStream, &pSub->m_nByte2);
}

DWORD Smaller(DWORD a, DWORD b) { return a < b ? a : b; }

}  // namespace

CScreen::CScreen(SharedInfos* pSharedInfos, WORD wIndex)
    : CGameObject(pSharedInfos, wIndex),
      m_fRefWidth(0.0f),
      m_fRefHeight(0.0f),
      m_fTime(0.0f),
      m_nTimeAux(0),
      m_p3DObject(nullptr),
      m_p3DObjectCollision(nullptr),
      m_pSubObjects(nullptr),
      m_pSubObjectLinks(nullptr),
      m_nSubObjects(0),
      m_pFlagsSnapshot(nullptr),
      m_nFlagsSnapshot(0),
      m_nDefinitionValue(0) {
  m_nType = eTypeScreen;
  // These sizes are defaults until ReadDefinition overwrites them.
  if (const GameData* data = pSharedInfos ? pSharedInfos->m_pGameData : nullptr) {
    m_fRefWidth = data->m_fBackgroundTextureWidth;
    m_fRefHeight = data->m_fBackgroundTextureHeight;
  }
}

// The two 3D objects are not handed back here; Release does that through the engine.
CScreen::~CScreen() { FreeTables(); }

HRESULT CScreen::Create() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  m_p3DObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  if (!m_p3DObject) return K_FAIL;
  // When this second object fails, the first stays in its member, where Release finds it.
  m_p3DObjectCollision = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_COLLISION_RENDER_FLAGS);
  return m_p3DObjectCollision ? K_OK : K_FAIL;
}

HRESULT CScreen::Release() {
  if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) {
    if (m_p3DObject) engine->ReleaseObject(m_p3DObject);
    if (m_p3DObjectCollision) engine->ReleaseObject(m_p3DObjectCollision);
  }
  m_p3DObject = nullptr;
  m_p3DObjectCollision = nullptr;
  FreeTables();
  return K_OK;
}

// Pointers and counts are reset along with the memory, so the destructor may run this again after
// Release.
void CScreen::FreeTables() {
  delete[] m_pSubObjects;
  m_pSubObjects = nullptr;
  delete[] m_pSubObjectLinks;
  m_pSubObjectLinks = nullptr;
  m_nSubObjects = 0;
  delete[] m_pFlagsSnapshot;
  m_pFlagsSnapshot = nullptr;
  m_nFlagsSnapshot = 0;
}

HRESULT CScreen::ReadDefinition(CStream* pStream) {
  DWORD n = 0;
  if (!pStream || !ReadValue(pStream, &m_fRefWidth) || !ReadValue(pStream, &m_fRefHeight) ||
      !ReadValue(pStream, &m_nDefinitionValue) || !ReadValue(pStream, &n))
    return K_FAIL;
  // Records and links must be there before a table is made for them.
  if (!StreamHolds(pStream, n, SUBOBJECT_RECORD_SIZE + SUBOBJECT_LINK_SIZE)) return K_FAIL;
  // The old tables go only after the new count has passed the size check, so a refused count
  // leaves them in place.
  delete[] m_pSubObjects;
  delete[] m_pSubObjectLinks;
  m_pSubObjects = nullptr;
  m_pSubObjectLinks = nullptr;
  m_nSubObjects = 0;
  if (n) {
    m_pSubObjects = new (std::nothrow) ScreenSubObject[n]();
    m_pSubObjectLinks = new (std::nothrow) WORD[n]();
    if (!m_pSubObjects || !m_pSubObjectLinks) {
      delete[] m_pSubObjects;
      delete[] m_pSubObjectLinks;
      m_pSubObjects = nullptr;
      m_pSubObjectLinks = nullptr;
      return K_OUT_OF_MEMORY;
    }
  }
  // Set before the records are read: after a failed read the table is still allocated for all n
  // entries, and the count matches it.
  m_nSubObjects = n;
  for (DWORD i = 0; i < n; ++i)
    if (!ReadSubObject(pStream, &m_pSubObjects[i])) return K_FAIL;
  // The links follow as one block behind the last record, not one after each record.
  if (n && !pStream->Read(m_pSubObjectLinks, sizeof(WORD), n)) return K_FAIL;
  if (GameData* data = m_pSharedInfos->m_pGameData) data->m_nSubObjectTotal += n;
  return K_OK;
}

HRESULT CScreen::SaveState(CStream* pStream) {
  if (!pStream || !WriteValue(pStream, m_nSubObjects)) return K_FAIL;
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (!WriteValue(pStream, m_pSubObjects[i].m_nFlags) || !WriteValue(pStream, m_pSubObjects[i].m_fFade))
      return K_FAIL;
  return K_OK;
}

HRESULT CScreen::LoadState(CStream* pStream) {
  DWORD count = 0;
  // A profile saved with other level data is refused before anything of it is taken.
  if (!pStream || !ReadValue(pStream, &count) || count != m_nSubObjects) return K_FAIL;
  // A read that fails midway leaves the entries before it already overwritten.
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (!ReadValue(pStream, &m_pSubObjects[i].m_nFlags) || !ReadValue(pStream, &m_pSubObjects[i].m_fFade))
      return K_FAIL;
  return K_OK;
}

HRESULT CScreen::SaveProgress(CStream* pStream) {
  // No snapshot is written as a count of 0, which LoadProgress turns back into no snapshot.
  const DWORD count = m_pFlagsSnapshot ? m_nFlagsSnapshot : 0;
  if (!pStream || !WriteValue(pStream, count)) return K_FAIL;
  if (count && !pStream->Write(m_pFlagsSnapshot, sizeof(DWORD), count)) return K_FAIL;
  return K_OK;
}

HRESULT CScreen::LoadProgress(CStream* pStream) {
  DWORD count = 0;
  // Unlike LoadState, this accepts a count that differs from the sub-object count; SnapshotReach
  // later limits its use to the entries both have.
  if (!pStream || !ReadValue(pStream, &count) || !StreamHolds(pStream, count, sizeof(DWORD))) return K_FAIL;
  delete[] m_pFlagsSnapshot;
  m_pFlagsSnapshot = nullptr;
  m_nFlagsSnapshot = 0;
  if (!count) return K_OK;
  // The members take the buffer only once it is completely read, so a failure leaves no snapshot,
  // not a partial one.
  DWORD* snapshot = new (std::nothrow) DWORD[count];
  if (!snapshot) return K_OUT_OF_MEMORY;
  if (!pStream->Read(snapshot, sizeof(DWORD), count)) {
    delete[] snapshot;
    return K_FAIL;
  }
  m_pFlagsSnapshot = snapshot;
  m_nFlagsSnapshot = count;
  return K_OK;
}

HRESULT CScreen::LoadModel(C3DObject* pObject, const WCHAR* szFamily, const WCHAR* szKind) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return K_FAIL;
  // Formatted with room to spare: a cut name could find another entry by its prefix.
  WCHAR name[2 * MAX_PATH];
  // Folder "raw", family "a", index 3 and kind "b" give "raw_a_3.b.3dx".
  const size_t length =
      FormatW(name, 2 * MAX_PATH, u"%s_%s_%d.%s.3dx", data->m_szRawFolder, szFamily, (int)m_nIndex, szKind);
  if (length >= MAX_PATH) return K_FAIL;
  return Load3DObjectFromPacker(pObject, name);
}

void CScreen::OnStartLevel() {}
HRESULT CScreen::OnEnterLevel(int) { return K_OK; }
void CScreen::OnLeaveLevel() {}
bool CScreen::IsStartViewReversed() { return false; }
bool CScreen::IsAlignedRight() { return false; }
bool CScreen::IsAlignedBottom() { return false; }

// The smallest of the counts involved: 12 groups, 10 sub-objects and a snapshot of 8 give 8 with
// the snapshot and 10 without. No mesh gives 0.
DWORD CScreen::SnapshotReach(bool bWithSnapshot) const {
  const DWORD groups = m_p3DObject ? m_p3DObject->m_nGroupCount : 0;
  const DWORD reach = Smaller(groups, m_nSubObjects);
  return bWithSnapshot ? Smaller(reach, m_pFlagsSnapshot ? m_nFlagsSnapshot : 0) : reach;
}

// With nothing to record or no memory the screen is left without a snapshot, and
// ApplyFlagsSnapshot then changes nothing.
void CScreen::TakeFlagsSnapshot() {
  delete[] m_pFlagsSnapshot;
  m_pFlagsSnapshot = nullptr;
  m_nFlagsSnapshot = 0;
  const DWORD n = SnapshotReach(false);
  if (!n) return;
  m_pFlagsSnapshot = new (std::nothrow) DWORD[n];
  if (!m_pFlagsSnapshot) return;
  for (DWORD i = 0; i < n; ++i) m_pFlagsSnapshot[i] = m_pSubObjects[i].m_nFlags;
  m_nFlagsSnapshot = n;
}

// The snapshot's flags are only compared, never copied back: a sub-object whose flags differ has
// its running fade settled and, if found in a matching state, is put back to be found. True when
// at least one was put back; settled fades alone do not count.
bool CScreen::ApplyFlagsSnapshot(DWORD nState, int iSkip) {
  const DWORD n = SnapshotReach(true);
  bool switched = false;
  for (DWORD i = 0; i < n; ++i) {
    ScreenSubObject& sub = m_pSubObjects[i];
    // Compared in 64 bits, so a negative iSkip matches no index and skips nothing.
    if ((int64_t)i == (int64_t)iSkip || sub.m_nFlags == m_pFlagsSnapshot[i]) continue;
    // A running fade ends at once; the fade value itself stays.
    if ((sub.m_nFlags & SUBOBJECT_FADE_IN) && sub.m_fFade < 1.0f) {
      // Settling comes first because the visible flag picks the direction of the new fade below. A
      // found sub-object fading in at 0.4 becomes visible here, then starts fading out from 1.0.
      sub.m_nFlags = (sub.m_nFlags | SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    } else if ((sub.m_nFlags & SUBOBJECT_FADE_OUT) && sub.m_fFade > 0.0f) {
      sub.m_nFlags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    }
    if ((sub.m_nFlags & SUBOBJECT_FOUND) && (sub.m_nParam == nState || sub.m_nParam == SUBOBJECT_EVERY_STATE)) {
      sub.m_nFlags = (sub.m_nFlags | SUBOBJECT_TO_FIND) & ~SUBOBJECT_FOUND;
      if (sub.m_nFlags & SUBOBJECT_VISIBLE) {
        sub.m_nFlags |= SUBOBJECT_FADE_OUT;
        sub.m_fFade = 1.0f;
      } else {
        sub.m_nFlags |= SUBOBJECT_FADE_IN;
        sub.m_fFade = 0.0f;
      }
      switched = true;
    }
  }
  return switched;
}

void CScreen::HitTestFrame(const ScreenSubObject& sub, Matrix* pMatrix, Vec3* pOffset) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  *pOffset = {data->m_vParallax.x * sub.m_fParallaxX, data->m_vParallax.y * sub.m_fParallaxY, 0.0f};
  if (m_nType & eTypeTooltip) {
    // Tooltips are picked where their zone is drawn: the pick mesh carries that matrix.
    *pMatrix = *m_p3DObjectCollision->m_pMatrix;
  } else if (sub.m_nFlags & SUBOBJECT_SCREEN_FIXED) {
    *pMatrix = data->m_matScreenFixed;
  } else {
    // Through the camera the parallax scales with the zoom but does not move with the view.
    *pMatrix = data->m_matSceneCamera;
    // Transforming the offset as a point also adds the matrix's translation, which is taken off
    // again. With scale 2 and translation 100, an offset of 5 becomes 110, then 10.
    Vec3 moved;
    math->Vec3TransformCoord(&moved, pOffset, pMatrix);
    *pOffset = {moved.x - pMatrix->m[12], moved.y - pMatrix->m[13], moved.z - pMatrix->m[14]};
  }
}

// K_OK when the point lies in a triangle of the sub-object's pick group. The texture coordinates
// are written only on a hit and only when both pointers are given.
HRESULT CScreen::HitTestSubObject(int iIndex, float x, float y, float* pU, float* pV) {
  C3DObject* pick = m_p3DObjectCollision;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!pick || !math || !m_pSharedInfos->m_pGameData || !pick->m_pObjectIndex || iIndex < 0 ||
      (DWORD)iIndex >= m_nSubObjects || (DWORD)iIndex >= pick->m_nGroupCount ||
      iIndex >= pick->m_pObjectIndex->m_nGroupCount)
    return K_FAIL;
  Matrix matrix;
  Vec3 offset;
  HitTestFrame(m_pSubObjects[iIndex], &matrix, &offset);
  // The parallax is taken off the point instead of being added to each vertex: x 110 with offset
  // 10 is tested at 100. The ray runs straight along negative z.
  const Vec3 origin = {x - offset.x, y - offset.y, 1.0f};
  const Vec3 direction = {0.0f, 0.0f, -1.0f};

  // From here to Unlock there is no return; the result ends the loop instead, so the lock is given
  // back on every path.
  pick->Lock();
  int base = 0, start = 0, count = 0;
  pick->GetGroup(iIndex, &base, nullptr, &start, &count, nullptr, nullptr, nullptr, nullptr);
  HRESULT result = K_FAIL;
  // Only whole triangles are tested: a count of 7 gives k = 0 and 3. The first hit in index order
  // wins, not the nearest.
  for (int k = 0; base >= 0 && start >= 0 && k + 2 < count && result != K_OK; k += 3) {
    Vec3 p[3];
    int vertex[3];
    bool inside = true;
    for (int j = 0; j < 3 && inside; ++j) {
      const DWORD index = pick->GetIndex(start + k + j);
      // Added in 64 bits so that a large index plus the base cannot wrap round into the valid
      // range.
      const uint64_t v = (uint64_t)index + (uint64_t)base;
      inside = index != 0xFFFFFFFF && v < pick->m_nVertexCount;
      vertex[j] = (int)v;
      if (inside) {
        pick->GetVertexPosition(&p[j], vertex[j]);
        math->Vec3TransformCoord(&p[j], &p[j], &matrix);
      }
    }
    float b1 = 0.0f, b2 = 0.0f;
    // The inside test must come first, since a rejected vertex leaves corners of p unset. An
    // intersection result of 0 counts as a miss.
    if (!inside || math->RayTriangleIntersect(&origin, &direction, &p[0], &p[1], &p[2], &b1, &b2) == 0.0f) continue;
    // The hit's weights blend the corners' coordinates: U of 0.2, 0.6 and 0.2 with b1 = 0.5 gives
    // 0.4.
    if (pU && pV) {
      Vec2 uv[3];
      for (int j = 0; j < 3; ++j) pick->GetVertexUV(&uv[j], vertex[j]);
      *pU = uv[0].x + (uv[1].x - uv[0].x) * b1 + (uv[2].x - uv[0].x) * b2;
      *pV = uv[0].y + (uv[1].y - uv[0].y) * b1 + (uv[2].y - uv[0].y) * b2;
    }
    result = K_OK;
  }
  pick->Unlock(false);
  return result;
}
