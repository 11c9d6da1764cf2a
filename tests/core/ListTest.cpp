/*
 * Tests a doubly linked list of non-null pointers that carries its own cursor. Most cases are
 * data: a Script lists steps with their expected results, RunScript plays them on a fresh CList,
 * and Contents then walks the nodes directly, so the check leaves the cursor where the script put
 * it. Further tests cover removal during a walk, refused nulls, larger nodes and failed
 * allocation. Tests that add nodes finish with Empty while the list is still in a usable state.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "List.h"
#include "ResultCodes.h"

namespace {

// Values are the addresses of these slots; the digit i stands for &g_values[i], '-' for null.
int g_values[10];
void* V(int i) { return &g_values[i]; }
// The subtraction is valid just for addresses inside g_values, so values must come from V. Null
// becomes -1, which the tables use for "no value".
int Index(void* value) { return value ? (int)(static_cast<int*>(value) - g_values) : -1; }

// The list's values walking the chain directly (not the cursor), checking both directions agree.
std::string Contents(const CList& list) {
  std::string forward, backward;
  const ListNode* prev = nullptr;
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext) {
    EXPECT_EQ(n->pPrev, prev) << "broken back link";
    forward += (char)('0' + Index(n->pValue));
    prev = n;
  }
  // prev trails one node behind, so here it is the last node visited; for an empty list both sides
  // are null.
  EXPECT_EQ(list.m_pLast, prev);
  // Each digit goes in at the front, so the backward walk spells the same order as the forward
  // one.
  for (const ListNode* n = list.m_pLast; n; n = n->pPrev) backward.insert(backward.begin(), (char)('0' + Index(n->pValue)));
  EXPECT_EQ(forward, backward);
  return forward;
}

// One entry for each list method a script can call; RunScript maps them.
enum Op { kAddHead, kAddTail, kFirst, kNext, kLast, kPrev, kRemoveCurrent, kRemoveCurrentBack, kRemove };

struct Step {
  Op op;
  int arg;     // value index for the adds and Remove
  int result;  // value index returned (-1 for 0), or the HRESULT for adds and Remove
};

struct Script {
  const char* name;
  std::vector<Step> steps;
  std::string contents;
  int cursor;  // value index at the cursor, -1 for none
};

// A wrong step is reported and the script carries on, so one fault can show up again in later
// steps. got holds either a value index or a result code, depending on the operation.
void RunScript(CList& list, const Script& script) {
  for (size_t i = 0; i < script.steps.size(); ++i) {
    const Step& s = script.steps[i];
    int got = 0;
    switch (s.op) {
      case kAddHead: got = list.AddHead(V(s.arg)); break;
      case kAddTail: got = list.AddTail(V(s.arg)); break;
      case kFirst: got = Index(list.GetFirst()); break;
      case kNext: got = Index(list.GetNext()); break;
      case kLast: got = Index(list.GetLast()); break;
      case kPrev: got = Index(list.GetPrev()); break;
      case kRemoveCurrent: got = Index(list.RemoveCurrent()); break;
      case kRemoveCurrentBack: got = Index(list.RemoveCurrentBack()); break;
      case kRemove: got = list.Remove(V(s.arg)); break;
    }
    EXPECT_EQ(got, s.result) << script.name << ", step " << i;
  }
}

// RemoveCurrent returns the value after the removed one, so the loop needs no GetNext. It relies
// on the list holding no nulls, since null ends the loop.
void Empty(CList& list) {
  for (void* v = list.GetFirst(); v; v = list.RemoveCurrent()) {
  }
}

TEST(CList, OperationScripts) {
  const int ok = K_OK, fail = K_FAIL;
  // Adds and Remove move the cursor too. After adding 1, 2, 1, 3 it is on 3; Remove of 1 drops the
  // first 1 and leaves it on 2, the node that followed. A Remove that finds nothing leaves no
  // cursor. Once a step runs off either end the cursor is gone, and stepping the other way does
  // not bring it back; GetFirst, GetLast or an add sets it again.
  const Script scripts[] = {
      {"adds at both ends",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kAddHead, 0, ok}, {kFirst, 0, 0}, {kNext, 0, 1}, {kNext, 0, 2}, {kNext, 0, -1}},
       "012", -1},
      {"an add moves the cursor to the new node",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kFirst, 0, 1}, {kAddTail, 3, ok}, {kNext, 0, -1}},
       "123", -1},
      {"add head sets the cursor", {{kAddTail, 1, ok}, {kAddHead, 0, ok}, {kNext, 0, 1}}, "01", 1},
      {"walk backwards", {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kLast, 0, 2}, {kPrev, 0, 1}, {kPrev, 0, -1}}, "12", -1},
      {"removing the only node empties everything", {{kAddTail, 1, ok}, {kFirst, 0, 1}, {kRemoveCurrent, 0, -1}}, "", -1},
      {"removing the only node backwards", {{kAddHead, 1, ok}, {kRemoveCurrentBack, 0, -1}}, "", -1},
      {"remove current returns the next value",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kAddTail, 3, ok}, {kFirst, 0, 1}, {kNext, 0, 2}, {kRemoveCurrent, 0, 3}},
       "13", 3},
      {"remove current back returns the previous value",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kAddTail, 3, ok}, {kFirst, 0, 1}, {kNext, 0, 2}, {kRemoveCurrentBack, 0, 1}},
       "13", 1},
      {"removing the last node ends the walk",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kLast, 0, 2}, {kRemoveCurrent, 0, -1}, {kAddTail, 3, ok}},
       "13", 3},
      {"removing the first node backwards",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kFirst, 0, 1}, {kRemoveCurrentBack, 0, -1}, {kAddHead, 0, ok}},
       "02", 0},
      {"remove of a value stored twice takes the first",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kAddTail, 1, ok}, {kAddTail, 3, ok}, {kRemove, 1, ok}},
       "213", 2},
      {"remove of an absent value", {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kRemove, 5, fail}}, "12", -1},
      {"remove on an empty list", {{kRemove, 1, fail}, {kFirst, 0, -1}, {kLast, 0, -1}}, "", -1},
      {"cursor steps after the end do nothing",
       {{kAddTail, 1, ok}, {kAddTail, 2, ok}, {kLast, 0, 2}, {kNext, 0, -1}, {kNext, 0, -1}, {kPrev, 0, -1},
        {kRemoveCurrent, 0, -1}, {kRemoveCurrentBack, 0, -1}},
       "12", -1},
      {"cursor steps before the start do nothing",
       {{kAddTail, 1, ok}, {kFirst, 0, 1}, {kPrev, 0, -1}, {kNext, 0, -1}, {kRemoveCurrent, 0, -1}},
       "1", -1},
      {"a fresh list has no cursor", {{kNext, 0, -1}, {kPrev, 0, -1}, {kRemoveCurrent, 0, -1}}, "", -1},
  };
  for (const Script& script : scripts) {
    CList list;
    RunScript(list, script);
    EXPECT_EQ(Contents(list), script.contents) << script.name;
    // Read from the field, because GetFirst or GetNext would move the cursor being checked.
    EXPECT_EQ(list.m_pCurrent ? Index(list.m_pCurrent->pValue) : -1, script.cursor) << script.name;
    if (script.contents.empty()) {
      EXPECT_EQ(list.m_pFirst, nullptr) << script.name;
      EXPECT_EQ(list.m_pLast, nullptr) << script.name;
      EXPECT_EQ(list.m_pCurrent, nullptr) << script.name;
    }
    Empty(list);
  }
}

TEST(CList, RemovingWhileWalkingVisitsEveryValueOnce) {
  CList list;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(list.AddTail(V(i)), K_OK);
  std::string seen;
  for (void* v = list.GetFirst(); v;) {
    int i = Index(v);
    seen += (char)('0' + i);
    // Both branches yield the following value. Calling GetNext after RemoveCurrent would skip one,
    // because the removal has already moved on: removing 0 returns 1, which is then kept.
    v = (i % 2 == 0) ? list.RemoveCurrent() : list.GetNext();
  }
  EXPECT_EQ(seen, "0123456789");
  EXPECT_EQ(Contents(list), "13579");
  Empty(list);
  EXPECT_EQ(Contents(list), "");
}

// Null is also what the walking methods return at the end, so a stored null could not be told from
// the end of the list.
TEST(CList, NullValuesAreRefused) {
  CList list;
  EXPECT_EQ(list.AddHead(nullptr), K_FAIL);
  EXPECT_EQ(list.AddTail(nullptr), K_FAIL);
  EXPECT_EQ(list.m_pFirst, nullptr);
}

// A list with larger nodes, as reference-counted lists make them.
struct CountedNode : ListNode {
  int iCount;
  uint64_t qwTag;
};

// The size is a field so that a test can change what the list asks for between two adds.
class CCountedList : public CList {
 public:
  size_t GetNodeSize() override { return m_nodeSize; }
  size_t m_nodeSize = sizeof(CountedNode);
};

TEST(CList, NodesAreTheSizeTheListAsksForAndZeroed) {
  CList plain;
  EXPECT_GE(plain.GetNodeSize(), sizeof(ListNode));

  CCountedList list;
  ASSERT_EQ(list.AddTail(V(1)), K_OK);
  ASSERT_EQ(list.AddHead(V(2)), K_OK);
  for (ListNode* n = list.m_pFirst; n; n = n->pNext) {
    // The cast is valid because this list asked for sizeof(CountedNode) for each of its nodes.
    CountedNode* counted = static_cast<CountedNode*>(n);
    // These fields lie beyond the base node, so zeros here show that the whole requested size is
    // cleared, not just the links.
    EXPECT_EQ(counted->iCount, 0);
    EXPECT_EQ(counted->qwTag, 0u);
    counted->qwTag = ~0ull;  // the whole node is ours (a sanitizer run catches a short node)
  }
  EXPECT_EQ(Contents(list), "21");
  Empty(list);
}

TEST(CList, AnAddThatCannotAllocateLeavesTheListUnchanged) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stops the program instead of failing";
#endif
  CCountedList list;
  ASSERT_EQ(list.AddTail(V(1)), K_OK);
  // The cursor is on 1. A successful add would move it to the new node, so finding it still there
  // below shows that the failed adds left it alone.
  list.GetFirst();
  list.m_nodeSize = SIZE_MAX;  // no allocator can give this
  EXPECT_EQ(list.AddTail(V(2)), K_FAIL);
  EXPECT_EQ(list.AddHead(V(3)), K_FAIL);
  EXPECT_EQ(Contents(list), "1");
  EXPECT_EQ(Index(list.m_pCurrent->pValue), 1);
  // Put back before emptying, so the list again reports the size its node was made with.
  list.m_nodeSize = sizeof(CountedNode);
  Empty(list);
}

}  // namespace
