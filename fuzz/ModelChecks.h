// What a model a reader accepted must hold: every group's ranges inside its arrays.
#pragma once

#include "FuzzSupport.h"
#include "mesh/3DObjectIndex.h"
#include "model/3DObjectRaw.h"
#include "model/ModelFormats.h"

inline void CheckModel(const C3DObjectRaw& raw) {
  const C3DObjectRawData* d = raw.m_pData;
  FUZZ_CHECK(d != nullptr);
  ModelFailure why;
  FUZZ_CHECK(ValidateModel(d, &why) == 0);
  FUZZ_CHECK(d->m_nVertexCount == 0 || d->m_pPositions != nullptr);
  FUZZ_CHECK(d->m_nIndexCount == 0 || d->m_pIndices != nullptr);
  FUZZ_CHECK(d->m_nGroupCount == 0 || d->m_pGroups != nullptr);
  for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d->m_pGroups[g];
    FUZZ_CHECK(r.iBaseVertex >= 0 && r.iVertexCount >= 0 && r.iStartIndex >= 0 && r.iIndexCount >= 0);
    FUZZ_CHECK((uint64_t)r.iBaseVertex + (uint64_t)r.iVertexCount <= d->m_nVertexCount);
    FUZZ_CHECK((uint64_t)r.iStartIndex + (uint64_t)r.iIndexCount <= d->m_nIndexCount);
    // The back ends add in 32 bits: old files with negative indices wrap back inside.
    for (int i = 0; i < r.iIndexCount; ++i)
      FUZZ_CHECK((DWORD)((DWORD)r.iBaseVertex + d->m_pIndices[r.iStartIndex + i]) < d->m_nVertexCount);
  }
}
