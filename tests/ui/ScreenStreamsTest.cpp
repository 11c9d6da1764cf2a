// A screen's state and progress streams in the profile, and the flags snapshot that switches
// sub-objects between params.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteStream.h"
#include "RecordingObjects.h"
#include "Screen.h"
#include "ScreenDefinitionWriter.h"
#include "UiFixture.h"

namespace {

// Covers what a CScreen writes to the profile and how it uses the flags it remembers. State is a
// count followed by flags and fade for each sub-object; progress is a count followed by the flags
// of the snapshot. TakeFlagsSnapshot or LoadProgress fills the snapshot, and ApplyFlagsSnapshot
// later compares it with the current flags to switch found sub-objects. The ScreenStreams fixture
// builds screens with a chosen number of sub-objects and model groups, and owns them until
// teardown.
const HRESULT kFail = (HRESULT)0x80000001;

class ScreenStreams : public UiFixture {
 protected:
  // Screens are released and deleted while the fixture's renderer still exists, since Release
  // gives their meshes back to it.
  void TearDown() override {
    for (CScreen* s : screens) {
      s->Release();
      delete s;
    }
    UiFixture::TearDown();
  }

  // A created screen with n sub-objects and, when groups is not negative, a display model of
  // that many groups (a level's model is loaded only when it is entered).
  CScreen* NewScreen(int n, int groups) {
    CScreen* screen = new CScreen(si, 0);
    // Listed before anything can fail, so a half-built screen is cleaned up too.
    screens.push_back(screen);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(screen->Create(), 0);
    ScreenDefinitionSpec d;
    d.subObjects.resize((size_t)n);
    EXPECT_EQ(ReadDefinitionBytes(screen, DefinitionBody(d)), 0);
    if (groups >= 0) {
      EXPECT_EQ(screen->m_p3DObject->Create((DWORD)groups, 4, 6), 0);
    }
    return screen;
  }

  std::vector<CScreen*> screens;
};

// The bytes are compared before they are loaded, so a matching mistake in saving and loading
// cannot cancel out. Three sub-objects give a distinct pair each, such as 0x12 with 0.5 for the
// last.
TEST_F(ScreenStreams, StateRoundTrips) {
  CScreen* saved = NewScreen(3, -1);
  for (DWORD i = 0; i < 3; ++i) {
    saved->m_pSubObjects[i].m_nFlags = 0x10u + i;
    saved->m_pSubObjects[i].m_fFade = 0.25f * (float)i;
  }
  ByteStream stream;
  ASSERT_EQ(saved->SaveState(&stream), 0);
  EXPECT_EQ(stream.Bytes(), ScreenStateBytes({{0x10, 0.0f}, {0x11, 0.25f}, {0x12, 0.5f}}));

  CScreen* loaded = NewScreen(3, -1);
  ASSERT_EQ(loaded->LoadState(&stream), 0);
  for (DWORD i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded->m_pSubObjects[i].m_nFlags, 0x10u + i);
    EXPECT_EQ(loaded->m_pSubObjects[i].m_fFade, 0.25f * (float)i);
  }
}

TEST_F(ScreenStreams, StateOfOtherLevelDataIsRefusedBeforeAnythingIsTaken) {
  CScreen* screen = NewScreen(2, -1);
  screen->m_pSubObjects[0].m_nFlags = 7;
  ByteStream three(ScreenStateBytes({{1, 1.0f}, {1, 1.0f}, {1, 1.0f}}));
  EXPECT_EQ(screen->LoadState(&three), kFail);
  EXPECT_EQ(screen->m_pSubObjects[0].m_nFlags, 7u);
  // Only the 4-byte count was read: 3 does not match the screen's 2 sub-objects, so loading stops
  // before the first flags.
  EXPECT_EQ(three.Consumed(), 4u);

  std::string cut = ScreenStateBytes({{1, 1.0f}, {2, 0.5f}});
  // Without its last 2 bytes the stream still holds the count, the first pair and the second
  // flags, but just half of the second fade.
  ByteStream shortStream(cut.substr(0, cut.size() - 2));
  EXPECT_EQ(screen->LoadState(&shortStream), kFail);
  EXPECT_EQ(screen->m_pSubObjects[0].m_nFlags, 1u);  // what was read stays

  ByteStream full;
  // Six bytes take the count and half of the first flags, so the failure comes in the middle of a
  // value.
  full.writeLimit = 6;
  EXPECT_EQ(screen->SaveState(&full), kFail);
}

// Having no snapshot is written as a count of 0, and reading that back leaves the pointer null, so
// the two sides agree.
TEST_F(ScreenStreams, ProgressWithoutSnapshotIsOneZeroCount) {
  CScreen* screen = NewScreen(2, 2);
  ByteStream stream;
  ASSERT_EQ(screen->SaveProgress(&stream), 0);
  EXPECT_EQ(stream.Bytes(), ScreenProgressBytes({}));
  ByteStream zero(ScreenProgressBytes({}));
  ASSERT_EQ(screen->LoadProgress(&zero), 0);
  EXPECT_EQ(screen->m_pFlagsSnapshot, nullptr);
}

TEST_F(ScreenStreams, ProgressReadsIntoAScreenWhoseModelIsNotLoadedYet) {
  CScreen* playing = NewScreen(3, 3);
  for (DWORD i = 0; i < 3; ++i) playing->m_pSubObjects[i].m_nFlags = 0x100u + i;
  playing->TakeFlagsSnapshot();
  ByteStream stream;
  ASSERT_EQ(playing->SaveProgress(&stream), 0);
  const std::string saved = stream.Bytes();
  EXPECT_EQ(saved, ScreenProgressBytes({0x100, 0x101, 0x102}));

  // The profile is read after the game is prepared, before the level's objects load; the
  // next object's record follows in the same stream.
  CScreen* restored = NewScreen(3, -1);
  ByteStream profile(saved + "NEXT");
  ASSERT_EQ(restored->LoadProgress(&profile), 0);
  // Reading has to stop exactly after its own three flags, or the next object would start in the
  // wrong place.
  EXPECT_EQ(profile.Left(), "NEXT");
  ASSERT_NE(restored->m_pFlagsSnapshot, nullptr);
  EXPECT_EQ(restored->m_nFlagsSnapshot, 3u);
  ByteStream again;
  ASSERT_EQ(restored->SaveProgress(&again), 0);
  EXPECT_EQ(again.Bytes(), saved);

  // Once the model is there, the snapshot switches the sub-objects.
  ASSERT_EQ(restored->m_p3DObject->Create(3, 4, 6), 0);
  // Found, and different from the saved 0x101, which is what makes this sub-object switch.
  restored->m_pSubObjects[1].m_nFlags = SUBOBJECT_FOUND | SUBOBJECT_VISIBLE;
  EXPECT_TRUE(restored->ApplyFlagsSnapshot(0, -1));
}

TEST_F(ScreenStreams, ProgressCountsBeyondTheStreamFail) {
  CScreen* screen = NewScreen(2, 2);
  // The first case is shorter than a count. The second promises 3 flags and holds 2. In the third,
  // 0x40000000 flags of 4 bytes make 4 GiB, a size that becomes 0 in 32 bits, so the count has to
  // be checked against the bytes left before anything is allocated.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no count", "\x01\x00"},
      {"count past the end", ScreenProgressBytes({1, 2}, 3)},
      {"a count that would allocate gigabytes", ScreenProgressBytes({1}, 0x40000000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteStream stream(c.bytes);
    EXPECT_EQ(screen->LoadProgress(&stream), kFail);
  }
}

TEST_F(ScreenStreams, SnapshotWalksNoFurtherThanTheSubObjects) {
  // A model with more groups than the definition has sub-objects.
  CScreen* screen = NewScreen(2, 5);
  screen->m_pSubObjects[0].m_nFlags = 3;
  screen->m_pSubObjects[1].m_nFlags = 4;
  screen->TakeFlagsSnapshot();
  // The length is the smaller of 5 groups and 2 sub-objects; five would read past the sub-object
  // table.
  ASSERT_EQ(screen->m_nFlagsSnapshot, 2u);
  EXPECT_EQ(screen->m_pFlagsSnapshot[0], 3u);
  EXPECT_EQ(screen->m_pFlagsSnapshot[1], 4u);
  for (int i = 0; i < 2; ++i) screen->m_pSubObjects[i].m_nFlags = SUBOBJECT_FOUND;
  EXPECT_TRUE(screen->ApplyFlagsSnapshot(0, -1));

  // No groups: no snapshot, and applying does nothing.
  CScreen* empty = NewScreen(2, -1);
  empty->TakeFlagsSnapshot();
  EXPECT_EQ(empty->m_pFlagsSnapshot, nullptr);
  empty->m_pSubObjects[0].m_nFlags = SUBOBJECT_FOUND;
  EXPECT_FALSE(empty->ApplyFlagsSnapshot(0, -1));
  EXPECT_EQ(empty->m_pSubObjects[0].m_nFlags, SUBOBJECT_FOUND);
}

TEST_F(ScreenStreams, ShortSnapshotFromAProfileIsNotReadPast) {
  CScreen* screen = NewScreen(3, 3);
  // One saved flags value for three sub-objects.
  ByteStream stream(ScreenProgressBytes({0}));
  ASSERT_EQ(screen->LoadProgress(&stream), 0);
  for (int i = 0; i < 3; ++i) screen->m_pSubObjects[i].m_nFlags = SUBOBJECT_FOUND;
  EXPECT_TRUE(screen->ApplyFlagsSnapshot(0, -1));
  // The snapshot value is compared but not copied: it was 0, and the sub-object still becomes one
  // to find, fading in because it was hidden.
  EXPECT_EQ(screen->m_pSubObjects[0].m_nFlags, SUBOBJECT_TO_FIND | SUBOBJECT_FADE_IN);
  // Beyond the snapshot nothing is compared or switched.
  EXPECT_EQ(screen->m_pSubObjects[1].m_nFlags, SUBOBJECT_FOUND);
  EXPECT_EQ(screen->m_pSubObjects[2].m_nFlags, SUBOBJECT_FOUND);
}

// A sub-object switches when its flags differ from the snapshot, it is found, and its param equals
// the state or is 8. It then becomes one to find, fading out from 1 if visible and fading in from
// 0 if hidden. Before that, a running fade is ended at once: a fade-in below 1 leaves it visible,
// a fade-out above 0 hidden. In the last case the fade-out ends first and clears visible, so the
// switch finds it hidden and fades it in; the other order would fade it out.
TEST_F(ScreenStreams, ApplyFlagsSnapshotTable) {
  const DWORD V = SUBOBJECT_VISIBLE, F = SUBOBJECT_FOUND, T = SUBOBJECT_TO_FIND, IN = SUBOBJECT_FADE_IN,
              OUT = SUBOBJECT_FADE_OUT;
  const struct {
    const char* what;
    DWORD snapshot, flags, param;
    float fade;
    DWORD state;
    DWORD flagsAfter;
    float fadeAfter;
    bool switched;
  } cases[] = {
      {"unchanged, even when found", F | V, F | V, 0, 0.3f, 0, F | V, 0.3f, false},
      {"found in this state, visible: fades out", T | V, F | V, 2, 0.0f, 2, T | V | OUT, 1.0f, true},
      {"found in this state, hidden: fades in", T, F, 2, 0.5f, 2, T | IN, 0.0f, true},
      {"found, param 8 matches every state", T, F | V, 8, 0.0f, 5, T | V | OUT, 1.0f, true},
      {"found in another state: left alone", T, F | V, 1, 0.0f, 2, F | V, 0.0f, false},
      {"not found: nothing to switch", 0, V, 2, 0.0f, 2, V, 0.0f, false},
      {"a running fade-in ends visible", 0, IN, 1, 0.4f, 2, V, 0.4f, false},
      {"a running fade-out ends hidden", 0, V | OUT, 1, 0.6f, 2, 0, 0.6f, false},
      {"a finished fade-in keeps its bit", 0, V | IN, 1, 1.0f, 2, V | IN, 1.0f, false},
      {"a finished fade-out keeps its bit", V, OUT, 1, 0.0f, 2, OUT, 0.0f, false},
      {"a fade ends, then the object switches", T, F | OUT | V, 2, 0.5f, 2, T | IN, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CScreen* screen = NewScreen(2, 2);
    screen->m_pSubObjects[0].m_nFlags = c.snapshot;
    // The second sub-object gets the same snapshot, flags, param and fade as the first, so the
    // skip index 1 is the one thing that can keep it from changing.
    screen->m_pSubObjects[1].m_nFlags = c.snapshot;
    screen->TakeFlagsSnapshot();
    for (int i = 0; i < 2; ++i) {
      screen->m_pSubObjects[i].m_nFlags = c.flags;
      screen->m_pSubObjects[i].m_nParam = c.param;
      screen->m_pSubObjects[i].m_fFade = c.fade;
    }
    // The skipped index is never touched.
    EXPECT_EQ(screen->ApplyFlagsSnapshot(c.state, 1), c.switched);
    EXPECT_EQ(screen->m_pSubObjects[0].m_nFlags, c.flagsAfter);
    EXPECT_EQ(screen->m_pSubObjects[0].m_fFade, c.fadeAfter);
    EXPECT_EQ(screen->m_pSubObjects[1].m_nFlags, c.flags);
    EXPECT_EQ(screen->m_pSubObjects[1].m_fFade, c.fade);
  }
}

// The renderer counts the objects it has handed out: two after Create, none after Release, so a
// mesh that is not given back shows as a number above 0.
TEST_F(ScreenStreams, CreateAsksForTheTwoMeshesAndReleaseGivesThemBack) {
  CScreen screen(si, 0);
  ASSERT_EQ(screen.Create(), 0);
  ASSERT_NE(screen.m_p3DObject, nullptr);
  ASSERT_NE(screen.m_p3DObjectCollision, nullptr);
  EXPECT_EQ(screen.m_p3DObject->m_dwRenderFlags, OBJECT_QUAD_RENDER_FLAGS);
  EXPECT_EQ(screen.m_p3DObjectCollision->m_dwRenderFlags, OBJECT_COLLISION_RENDER_FLAGS);
  EXPECT_EQ(renderer->liveObjects, 2);
  EXPECT_EQ(screen.Release(), 0);
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(screen.m_p3DObject, nullptr);

  // Makes the initialisation of new objects fail. Create has to pass that result on, and Release
  // is still called on the screen afterwards.
  renderer->objectInitResult = kFail;
  CScreen refused(si, 0);
  EXPECT_EQ(refused.Create(), kFail);
  refused.Release();
}

}  // namespace
