// The reference-counted list: insertion with a shareable byte and count 1, the counted cursor
// steps, and Release's answers.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/RefList.h"

namespace {

// Makes a pointer out of a small number. Nothing here dereferences it, so V(1) and V(2) serve as
// two distinct values and V(0) as the null pointer.
void* V(intptr_t n) { return reinterpret_cast<void*>(n); }

enum class Op {
  AddHeadShared,
  AddTailShared,
  AddTail,  // the plain CList insertion
  GetFirst,
  GetNext,
  AddRefCurrent,
  GetRefCountCurrent,
  ReleaseCurrent,
  IsCurrentShareable,
  Release,
};

// One call on the list and its expected answer. The cursor operations ignore value and rely on
// where the earlier steps left the cursor; flag is read by the two shared insertions as shareable,
// by Release and ReleaseCurrent as force, and by no other operation.
struct Step {
  Op op;
  intptr_t value;  // the value given (insertions, Release)
  bool flag;       // shareable or force
  intptr_t expect;  // result code, count, bool or returned value (as a number)
};

struct Entry {
  intptr_t value;
  int count;
  bool shareable;
  bool operator==(const Entry& o) const { return value == o.value && count == o.count && shareable == o.shareable; }
};

// Walks the nodes by pNext from m_pFirst instead of through GetFirst and GetNext, so that looking
// at the list leaves its cursor alone. The downcast needs every node to be a RefListNode, also
// those that the plain AddTail made.
std::vector<Entry> Contents(const CRefList& list) {
  std::vector<Entry> out;
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext) {
    const RefListNode* r = static_cast<const RefListNode*>(n);
    out.push_back({reinterpret_cast<intptr_t>(r->pValue), r->nRefCount, r->bShareable != 0});
  }
  return out;
}

// Calls one operation and brings its answer, whatever its type, to a number. Result codes pass
// through uint32_t first: as a signed 32-bit value 0x80000001 would be sign-extended in a 64-bit
// intptr_t and no longer equal kFail.
intptr_t RunStep(CRefList& list, const Step& s) {
  switch (s.op) {
    case Op::AddHeadShared:
      return (uint32_t)list.AddHeadShared(V(s.value), s.flag);
    case Op::AddTailShared:
      return (uint32_t)list.AddTailShared(V(s.value), s.flag);
    case Op::AddTail:
      return (uint32_t)list.AddTail(V(s.value));
    case Op::GetFirst:
      return reinterpret_cast<intptr_t>(list.GetFirst());
    case Op::GetNext:
      return reinterpret_cast<intptr_t>(list.GetNext());
    case Op::AddRefCurrent:
      return list.AddRefCurrent();
    case Op::GetRefCountCurrent:
      return list.GetRefCountCurrent();
    case Op::ReleaseCurrent:
      return reinterpret_cast<intptr_t>(list.ReleaseCurrent(s.flag));
    case Op::IsCurrentShareable:
      return list.IsCurrentShareable();
    case Op::Release:
      return (uint32_t)list.Release(V(s.value), s.flag);
  }
  // No script expects -1, so an Op without a case above fails its step.
  return -1;
}

const intptr_t kFail = 0x80000001;

struct Script {
  const char* name;
  std::vector<Step> steps;
  std::vector<Entry> after;
};

TEST(RefList, Scripts) {
  // ReleaseCurrent answers with the value under the cursor after the step: with 1 at count 2 and 2
  // behind it, it leaves 1 at count 1 and returns 2. Release answers kFail while references
  // remain, so for a count of 2 it gives kFail, then 0 as the node goes, then kFail again because
  // the value is no longer listed.
  const Script scripts[] = {
      {"insertions set the cursor, count 1 and the shareable byte",
       {{Op::AddTailShared, 1, true, 0},
        {Op::IsCurrentShareable, 0, false, 1},
        {Op::AddHeadShared, 2, false, 0},
        {Op::IsCurrentShareable, 0, false, 0},
        {Op::GetRefCountCurrent, 0, false, 1}},
       {{2, 1, false}, {1, 1, true}}},
      {"a null value is refused",
       {{Op::AddTailShared, 0, true, kFail}, {Op::AddHeadShared, 0, true, kFail}},
       {}},
      {"AddRefCurrent raises the cursor node only",
       {{Op::AddTailShared, 1, true, 0},
        {Op::AddTailShared, 2, true, 0},
        {Op::GetFirst, 0, false, 1},
        {Op::AddRefCurrent, 0, false, 2},
        {Op::AddRefCurrent, 0, false, 3},
        {Op::GetRefCountCurrent, 0, false, 3}},
       {{1, 3, true}, {2, 1, true}}},
      {"ReleaseCurrent keeps a still referenced node and moves on",
       {{Op::AddTailShared, 1, true, 0},
        {Op::AddTailShared, 2, true, 0},
        {Op::GetFirst, 0, false, 1},
        {Op::AddRefCurrent, 0, false, 2},
        {Op::ReleaseCurrent, 0, false, 2},
        {Op::GetRefCountCurrent, 0, false, 1}},
       {{1, 1, true}, {2, 1, true}}},
      {"ReleaseCurrent removes the node whose count reaches 0",
       {{Op::AddTailShared, 1, true, 0},
        {Op::AddTailShared, 2, false, 0},
        {Op::GetFirst, 0, false, 1},
        {Op::ReleaseCurrent, 0, false, 2},
        {Op::IsCurrentShareable, 0, false, 0}},
       {{2, 1, false}}},
      {"a forced ReleaseCurrent removes a referenced node",
       {{Op::AddTailShared, 1, true, 0},
        {Op::AddTailShared, 2, true, 0},
        {Op::GetFirst, 0, false, 1},
        {Op::AddRefCurrent, 0, false, 2},
        {Op::ReleaseCurrent, 0, true, 2}},
       {{2, 1, true}}},
      {"ReleaseCurrent of the last node answers the end",
       {{Op::AddTailShared, 1, true, 0}, {Op::ReleaseCurrent, 0, false, 0}, {Op::ReleaseCurrent, 0, false, 0}},
       {}},
      {"Release of a referenced value fails until its last reference",
       {{Op::AddTailShared, 1, true, 0},
        {Op::AddRefCurrent, 0, false, 2},
        {Op::Release, 1, false, kFail},
        {Op::Release, 1, false, 0},
        {Op::Release, 1, false, kFail}},
       {}},
      {"a forced Release removes at once",
       {{Op::AddTailShared, 1, true, 0}, {Op::AddRefCurrent, 0, false, 2}, {Op::Release, 1, true, 0}},
       {}},
      {"Release of a value not listed fails and changes nothing",
       {{Op::AddTailShared, 1, true, 0}, {Op::Release, 3, false, kFail}},
       {{1, 1, true}}},
      {"Release takes the first node holding the value",
       {{Op::AddTailShared, 1, true, 0}, {Op::AddTailShared, 1, false, 0}, {Op::Release, 1, false, 0}},
       {{1, 1, false}}},
      {"plain insertions start at count 0, not shareable, and go at the first Release",
       {{Op::AddTail, 1, false, 0},
        {Op::GetRefCountCurrent, 0, false, 0},
        {Op::IsCurrentShareable, 0, false, 0},
        {Op::Release, 1, false, 0}},
       {}},
      {"counted steps without a cursor answer 0",
       {{Op::AddRefCurrent, 0, false, 0},
        {Op::GetRefCountCurrent, 0, false, 0},
        {Op::ReleaseCurrent, 0, true, 0},
        {Op::IsCurrentShareable, 0, false, 0},
        {Op::AddTailShared, 1, true, 0},
        {Op::GetNext, 0, false, 0},
        {Op::AddRefCurrent, 0, false, 0},
        {Op::ReleaseCurrent, 0, false, 0}},
       {{1, 1, true}}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    CRefList list;
    // The steps depend on each other through the cursor, so their order matters. EXPECT_EQ lets
    // the script run on after a wrong answer, and the contents are still compared at the end.
    for (size_t i = 0; i < script.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(RunStep(list, script.steps[i]), script.steps[i].expect);
    }
    EXPECT_EQ(Contents(list), script.after);
    // Empties the list through its cursor. The loop ends only when m_pCurrent is null, so it needs
    // RemoveCurrent to move the cursor on from the node it removes.
    for (list.GetFirst(); list.m_pCurrent;) list.RemoveCurrent();
  }
}

TEST(RefList, NodesCarryTheCountAfterTheListNode) {
  CRefList list;
  // Contents reads the count and the shareable byte from every node as a RefListNode, so a node of
  // the bare ListNode size would be read past its end.
  EXPECT_EQ(list.GetNodeSize(), sizeof(RefListNode));
  EXPECT_GT(sizeof(RefListNode), sizeof(ListNode));
}

}  // namespace
