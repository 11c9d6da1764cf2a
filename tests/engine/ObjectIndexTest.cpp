// The index object's own answers, its group table and the index-writing helpers.
#include <vector>

#include <gtest/gtest.h>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObjectIndex.h"

namespace {

// Keeps indices in memory so the helpers' writes can be read back.
class MemoryIndex : public C3DObjectIndex {
 public:
  using C3DObjectIndex::C3DObjectIndex;
  // The marker value fills the slots first, so an index that a helper failed to write stands out
  // from a real 0. The base call still sets up the group table and the counts.
  HRESULT CreateGroups(int nGroupCount, int nIndexCount) override {
    values.assign((size_t)nIndexCount, 0xDEAD);
    return C3DObjectIndex::CreateGroups(nGroupCount, nIndexCount);
  }
  // at() throws for a position outside the array, so a helper that writes too far fails the test
  // instead of damaging memory.
  void SetIndex(int iPosition, DWORD dwValue) override { values.at((size_t)iPosition) = dwValue; }
  DWORD GetIndex(int iPosition) override { return values.at((size_t)iPosition); }
  std::vector<DWORD> values;
};

TEST(ObjectIndex, BaseAnswersAsAnIndexObjectWithoutStorage) {
  SharedInfos si{};
  C3DObjectIndex index(&si);
  // Starts away from 0 to prove that GetIndexData writes the size even when it returns null.
  BYTE size = 7;
  EXPECT_EQ(index.GetIndexData(&size), nullptr);
  EXPECT_EQ(size, 0);
  // With no storage to read, the answer is a value with every bit set.
  EXPECT_EQ(index.GetIndex(0), 0xFFFFFFFFu);
  EXPECT_EQ(index.Create(), K_OK);
  EXPECT_EQ(index.Restore(), K_OK);
  EXPECT_EQ(index.Invalidate(), K_OK);
  ASSERT_EQ(index.CreateGroups(3, 12), K_OK);
  EXPECT_EQ(index.m_nGroupCount, 3);
  EXPECT_EQ(index.m_nIndexCount, 12);
  for (int g = 0; g < 3; ++g) {
    const ObjectGroupRecord& r = *index.GetGroupRecord(g);
    // The OR of the eight fields is zero only if each of them is.
    EXPECT_EQ(r.iId | r.iBaseVertex | r.iVertexCount | r.iStartIndex | r.iIndexCount | r.iPrimitiveCount |
                  r.iPrimitiveType | r.iCullMode,
              0)
        << "record " << g << " is not zeroed";
  }
  EXPECT_EQ(index.Release(), K_OK);
  EXPECT_EQ(index.m_pGroups, nullptr);
  // A second Release finds nothing left and still succeeds.
  EXPECT_EQ(index.Release(), K_OK);
}

TEST(ObjectIndex, SetGroupStoresItsPositionForIdMinusOneAndGetGroupReturnsEveryField) {
  SharedInfos si{};
  C3DObjectIndex index(&si);
  ASSERT_EQ(index.CreateGroups(5, 20), K_OK);
  // Id -1 asks for the group's own position, so 3 is stored. The next call gives id 1 for group 4,
  // and that is kept as it is.
  index.SetGroup(3, 12, 4, 12, 4, 2, ePrimitiveTriangleStrip, eCullCCW, -1);
  index.SetGroup(4, 16, 4, 16, 4, 2, ePrimitiveTriangleList, eCullCW, 1);
  int base, count, start, indices, prims, type, cull, id;
  index.GetGroup(3, &base, &count, &start, &indices, &prims, &type, &cull, &id);
  EXPECT_EQ(std::vector<int>({base, count, start, indices, prims, type, cull, id}),
            std::vector<int>({12, 4, 12, 4, 2, ePrimitiveTriangleStrip, eCullCCW, 3}));
  // Null pointers skip the fields the caller does not want.
  index.GetGroup(4, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr, &id);
  EXPECT_EQ(type, ePrimitiveTriangleList);
  EXPECT_EQ(id, 1);
}

TEST(ObjectIndex, SequentialIndicesAndRunsCountFromZeroPerRun) {
  SharedInfos si{};
  MemoryIndex index(&si);
  ASSERT_EQ(index.CreateGroups(2, 8), K_OK);
  // One run over the whole array, which takes no notice of the two groups.
  index.SetSequentialIndices();
  EXPECT_EQ(index.values, std::vector<DWORD>({0, 1, 2, 3, 4, 5, 6, 7}));
  // Writes 0 to 3 at positions 4 to 7 and returns 4 + 4 = 8, the position after the run, where a
  // following run could start.
  EXPECT_EQ(index.SetIndexRun(4, 4), 8);
  EXPECT_EQ(index.SetIndexRun(0, 4), 4);
  EXPECT_EQ(index.values, std::vector<DWORD>({0, 1, 2, 3, 0, 1, 2, 3}));
}

}  // namespace
