// .3dx models as the loader reads them from memory, and the same bytes from a file: the file
// stream's buffering must give the same answer and the same record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ModelChecks.h"
#include "SharedInfos.h"

namespace {

// Zero bytes compare equal without a look at the pointers, so an empty array may be null in one
// record and allocated in the other. With bytes to compare, a null on either side is a difference,
// and memcmp is not handed it.
bool SameArray(const void* a, const void* b, size_t bytes) {
  return bytes == 0 || (a && b && memcmp(a, b, bytes) == 0);
}

bool SameRecord(const C3DObjectRawData* a, const C3DObjectRawData* b) {
  // The counts come first because they size the comparisons below: with 3 vertices against 5,
  // memcmp would read past the shorter array.
  if (a->m_nGroupCount != b->m_nGroupCount || a->m_nVertexCount != b->m_nVertexCount ||
      a->m_nIndexCount != b->m_nIndexCount || a->m_nIndexSize != b->m_nIndexSize)
    return false;
  const size_t v = a->m_nVertexCount, g = a->m_nGroupCount;
  return SameArray(a->m_pIndices, b->m_pIndices, a->m_nIndexCount * sizeof(DWORD)) &&
         SameArray(a->m_pPositions, b->m_pPositions, v * sizeof(Vec3)) &&
         SameArray(a->m_pNormals, b->m_pNormals, v * sizeof(Vec3)) &&
         SameArray(a->m_pDiffuse, b->m_pDiffuse, v * sizeof(DWORD)) &&
         SameArray(a->m_pSpecular, b->m_pSpecular, v * sizeof(DWORD)) &&
         SameArray(a->m_pUVs, b->m_pUVs, v * sizeof(Vec2)) &&
         SameArray(a->m_pGroups, b->m_pGroups, g * sizeof(ObjectGroupRecord)) &&
         SameArray(a->m_pMaterials, b->m_pMaterials, g * sizeof(C3DObjectMaterial)) &&
         SameArray(a->m_pTextureNames, b->m_pTextureNames, g * sizeof(a->m_pTextureNames[0])) &&
         SameArray(a->m_pTextureFlags, b->m_pTextureFlags, g * sizeof(DWORD)) &&
         SameArray(a->m_pTextureFlags2, b->m_pTextureFlags2, g * sizeof(DWORD));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the whole run, so both models of every input share it.
  static SharedInfos* si = new SharedInfos();
  C3DObjectRaw fromMemory(si);
  const HRESULT hr = fromMemory.MakeFromAddress(data, (DWORD)size, u"model.3dx");
  if (hr == 0) CheckModel(fromMemory);
  const std::u16string path = FuzzWide(WriteFuzzFile("model.3dx", data, size));
  C3DObjectRaw fromFile(si);
  // The file must give the same result code, so a refusal for another reason fails here too. Past
  // this line hr == 0 means both loads succeeded and both records can be compared.
  FUZZ_CHECK(fromFile.LoadFromFile(path.c_str()) == hr);
  if (hr == 0) FUZZ_CHECK(SameRecord(fromMemory.m_pData, fromFile.m_pData));
  return 0;
}
