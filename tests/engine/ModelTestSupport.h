// Shared by the model tests: loading fixture bytes and comparing records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageWriters.h"
#include "ModelWriters.h"
#include "WideStrings.h"
#include "model/3DObjectRaw.h"

// The helpers feed fixture bytes straight from memory into a record, with no file involved, and
// compare records afterwards. RecordText turns a group record into one line of text, so a mismatch
// prints its eight numbers together. ExpectSameRecord builds on RecordText and SameMaterial to
// walk two whole records.
inline HRESULT LoadModelBytes(C3DObjectRaw* raw, const std::string& bytes, const char* name = "model.3dx") {
  return raw->MakeFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(), WideFromBytes(name).c_str());
}

inline std::string RecordText(const ObjectGroupRecord& r) {
  return std::to_string(r.iId) + " " + std::to_string(r.iBaseVertex) + " " + std::to_string(r.iVertexCount) + " " +
         std::to_string(r.iStartIndex) + " " + std::to_string(r.iIndexCount) + " " + std::to_string(r.iPrimitiveCount) +
         " " + std::to_string(r.iPrimitiveType) + " " + std::to_string(r.iCullMode);
}

// Gives a fixture's raw array the same form as the overload above, so the two texts can be
// compared. This works as long as the array keeps that overload's field order. The separator goes
// before all but the first number.
inline std::string RecordText(const int32_t (&r)[8]) {
  std::string out;
  for (int i = 0; i < 8; ++i) out += (i ? " " : "") + std::to_string(r[i]);
  return out;
}

// White diffuse with alpha 0, white ambient, black specular and emissive, power 20.
inline C3DObjectMaterial MeshDefaultMaterial() {
  return C3DObjectMaterial{{1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 20};
}

inline bool SameMaterial(const C3DObjectMaterial& a, const C3DObjectMaterial& b) {
  // Compares bits, not values: 0.0 and -0.0 count as different.
  return memcmp(&a, &b, sizeof a) == 0;
}

// Every field of two records, array by array.
inline void ExpectSameRecord(const C3DObjectRawData* a, const C3DObjectRawData* b) {
  // The checks on the pointers and counts are ASSERTs, which leave the function on failure. The
  // loops below index both records by the counts of the first and would run past the end of a
  // smaller second one.
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->m_nGroupCount, b->m_nGroupCount);
  ASSERT_EQ(a->m_nVertexCount, b->m_nVertexCount);
  ASSERT_EQ(a->m_nIndexCount, b->m_nIndexCount);
  EXPECT_EQ(a->m_nIndexSize, b->m_nIndexSize);
  // EXPECT lets the loop go on, so one run reports each differing element with its position.
  for (DWORD i = 0; i < a->m_nIndexCount; ++i) EXPECT_EQ(a->m_pIndices[i], b->m_pIndices[i]) << "index " << i;
  for (DWORD i = 0; i < a->m_nVertexCount; ++i) {
    EXPECT_EQ(memcmp(&a->m_pPositions[i], &b->m_pPositions[i], sizeof(Vec3)), 0) << "position " << i;
    EXPECT_EQ(memcmp(&a->m_pNormals[i], &b->m_pNormals[i], sizeof(Vec3)), 0) << "normal " << i;
    EXPECT_EQ(memcmp(&a->m_pUVs[i], &b->m_pUVs[i], sizeof(Vec2)), 0) << "uv " << i;
    EXPECT_EQ(a->m_pDiffuse[i], b->m_pDiffuse[i]) << "diffuse " << i;
    EXPECT_EQ(a->m_pSpecular[i], b->m_pSpecular[i]) << "specular " << i;
  }
  for (DWORD g = 0; g < a->m_nGroupCount; ++g) {
    EXPECT_EQ(RecordText(a->m_pGroups[g]), RecordText(b->m_pGroups[g])) << "group " << g;
    EXPECT_TRUE(SameMaterial(a->m_pMaterials[g], b->m_pMaterials[g])) << "material " << g;
    // Compares the characters, since the two records hold their names in separate memory.
    EXPECT_STREQ(a->m_pTextureNames[g], b->m_pTextureNames[g]) << "texture " << g;
    EXPECT_EQ(a->m_pTextureFlags[g], b->m_pTextureFlags[g]) << "flags " << g;
    EXPECT_EQ(a->m_pTextureFlags2[g], b->m_pTextureFlags2[g]) << "flags2 " << g;
  }
}
