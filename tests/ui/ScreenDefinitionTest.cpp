// The screen definition every level, tooltip, timer, labels and menu file begins with.
#include <gtest/gtest.h>

#include <string>

#include "ByteStream.h"
#include "PackerWriter.h"
#include "Screen.h"
#include "ScreenDefinitionWriter.h"
#include "UiFixture.h"

namespace {

// Checks how CScreen::ReadDefinition turns stored bytes into a reference size, a value, sub-object
// records and a link table. TwoSubObjects is the shared sample: tests write it to bytes, read it
// back either as a bare body or through a packer entry opened by the world, then compare fields or
// expect kFail. The sub-object total in the game data is shared state: a successful read adds its
// count to it, and a failed read leaves it as it was.
const HRESULT kFail = (HRESULT)0x80000001;

// Neighbouring fields get different values, so fields read in the wrong order show up. For the
// same reason the first record's own link, 2, differs from the first entry of the link table,
// 0x0102.
ScreenDefinitionSpec TwoSubObjects() {
  ScreenDefinitionSpec d;
  d.refWidth = 2048.0f;
  d.refHeight = 1536.0f;
  d.value = 7;
  SubObjectSpec a;
  a.byte0 = 0x11;
  a.param = 1;
  a.flags = 0x41;
  a.key = 0xABCD1234u;
  for (int i = 0; i < 7; ++i) a.values[i] = 100u + (uint32_t)i;
  a.link = 2;
  a.parallaxX = 0.25f;
  a.parallaxY = -0.5f;
  a.byte1 = 0x22;
  a.byte2 = 0x33;
  SubObjectSpec b;
  b.param = 8;
  b.flags = 0x2;
  b.key = 5;
  d.subObjects = {a, b};
  d.links = {0x0102, 0xFFFF};
  return d;
}

using ScreenDefinition = UiFixture;

TEST_F(ScreenDefinition, TwoSubObjectsWithTheirLinks) {
  CScreen screen(si, 0);
  // Starting from 10 tells adding from assigning: two sub-objects must give 12 at the end.
  data.m_nSubObjectTotal = 10;
  ASSERT_EQ(ReadDefinitionBytes(&screen, DefinitionBody(TwoSubObjects())), 0);
  EXPECT_EQ(screen.m_fRefWidth, 2048.0f);
  EXPECT_EQ(screen.m_fRefHeight, 1536.0f);
  EXPECT_EQ(screen.m_nDefinitionValue, 7u);
  ASSERT_EQ(screen.m_nSubObjects, 2u);
  const ScreenSubObject& a = screen.m_pSubObjects[0];
  EXPECT_EQ(a.m_nByte0, 0x11);
  EXPECT_EQ(a.m_nParam, 1u);
  // The file stores the flags before the key.
  EXPECT_EQ(a.m_nFlags, 0x41u);
  EXPECT_EQ(a.m_nKey, 0xABCD1234u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a.m_anValues[i], 100u + (uint32_t)i);
  EXPECT_EQ(a.m_nLink, 2);
  EXPECT_EQ(a.m_fParallaxX, 0.25f);
  EXPECT_EQ(a.m_fParallaxY, -0.5f);
  EXPECT_EQ(a.m_nByte1, 0x22);
  EXPECT_EQ(a.m_nByte2, 0x33);
  EXPECT_EQ(a.m_fFade, 0.0f);
  EXPECT_EQ(screen.m_pSubObjects[1].m_nParam, 8u);
  EXPECT_EQ(screen.m_pSubObjects[1].m_nKey, 5u);
  // The separate link table is kept beside the records' own links.
  EXPECT_EQ(screen.m_pSubObjectLinks[0], 0x0102);
  // This also pins the entry as unsigned, since a signed 16-bit one would compare as -1.
  EXPECT_EQ(screen.m_pSubObjectLinks[1], 0xFFFF);
  EXPECT_EQ(data.m_nSubObjectTotal, 12u);
}

// With a count of zero both tables stay null rather than becoming empty allocations, so code that
// walks them must go by the count.
TEST_F(ScreenDefinition, NoSubObjectsGivesEmptyTablesAndAStateOfOneCount) {
  CScreen screen(si, 0);
  ASSERT_EQ(ReadDefinitionBytes(&screen, DefinitionBody(ScreenDefinitionSpec())), 0);
  EXPECT_EQ(screen.m_nSubObjects, 0u);
  EXPECT_EQ(screen.m_pSubObjects, nullptr);
  EXPECT_EQ(screen.m_pSubObjectLinks, nullptr);
  ByteStream state;
  ASSERT_EQ(screen.SaveState(&state), 0);
  EXPECT_EQ(state.Bytes(), ScreenStateBytes({}));
}

// Each cut falls in a different part of the layout. A record takes 53 bytes, so 52 bytes into the
// second one is a single byte short, and 3 bytes into the link table is one whole link and half of
// the next.
TEST_F(ScreenDefinition, ShortDefinitionsFail) {
  const std::string body = DefinitionBody(TwoSubObjects());
  ScreenDefinitionSpec huge;
  huge.count = 0xFFFFFFFFll;
  ScreenDefinitionSpec wrapping;
  // Each sub-object needs 53 bytes of record and 2 of link. 0x4A7904A8 x 55 is 2^36 + 24, which
  // leaves 24 in 32 bits, and the 64 zero bytes appended below would satisfy a check against that.
  wrapping.count = 0x4A7904A8ll;  // x 55 wraps to a small number in 32 bits
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"inside the head", body.substr(0, 14)},
      {"inside the first record", body.substr(0, ScreenRecordOffset(0) + 20)},
      {"inside the second record", body.substr(0, ScreenRecordOffset(1) + 52)},
      {"before the link table", body.substr(0, ScreenLinksOffset(2))},
      {"inside the link table", body.substr(0, ScreenLinksOffset(2) + 3)},
      {"a count the bytes cannot hold", DefinitionBody(huge)},
      {"a count whose size wraps", DefinitionBody(wrapping) + std::string(64, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CScreen screen(si, 0);
    // Cleared for each case, so a count added before the failure is noticed would show as a total
    // other than 0.
    data.m_nSubObjectTotal = 0;
    EXPECT_EQ(ReadDefinitionBytes(&screen, c.bytes), kFail);
    EXPECT_EQ(data.m_nSubObjectTotal, 0u);
  }
}

TEST_F(ScreenDefinition, ACountIsBoundedByItsOwnPackerEntry) {
  // The entry holds one record fewer than it counts; the entry behind it would make up the
  // difference if a read ran on into it.
  ScreenDefinitionSpec d = TwoSubObjects();
  std::string file = ScreenDefinitionFile(d);
  // Takes off the two links (4 bytes) and one record (53 bytes) while the stored count stays 2.
  // The 200 bytes of the next entry are more than the 57 missing, so only the entry's own end can
  // stop the read.
  file.resize(file.size() - 4 - 53);
  OpenPacker(PackerWriter().Add("screen.raw", file).Add("next.raw", std::string(200, '\0')));
  CStream* stream = world.OpenRaw(u"screen.raw", 259, "Tarn", 0);
  ASSERT_NE(stream, nullptr);
  CScreen screen(si, 0);
  EXPECT_EQ(screen.ReadDefinition(stream), kFail);
  // The opened stream belongs to the caller, which closes it and then deletes it.
  stream->Close();
  delete stream;
}

TEST_F(ScreenDefinition, ReadThroughTheWorldsRawOpening) {
  OpenPacker(PackerWriter().Add("screen.raw", ScreenDefinitionFile(TwoSubObjects())));
  CStream* stream = world.OpenRaw(u"screen.raw", 259, "Tarn", 0);
  ASSERT_NE(stream, nullptr);
  CScreen screen(si, 0);
  EXPECT_EQ(screen.ReadDefinition(stream), 0);
  EXPECT_EQ(screen.m_nSubObjects, 2u);
  stream->Close();
  delete stream;
}

TEST_F(ScreenDefinition, ReferenceSizeFromTheGameDataUntilRead) {
  // Set before the screen is constructed, because the constructor copies them; a definition read
  // later puts its own size in their place.
  data.m_fBackgroundTextureWidth = 1280.0f;
  data.m_fBackgroundTextureHeight = 720.0f;
  CScreen screen(si, 3);
  EXPECT_EQ(screen.m_nType, (DWORD)eTypeScreen);
  EXPECT_EQ(screen.m_nIndex, 3);
  EXPECT_EQ(screen.m_bPersistent, 1);
  EXPECT_EQ(screen.m_fRefWidth, 1280.0f);
  EXPECT_EQ(screen.m_fRefHeight, 720.0f);
}

TEST_F(ScreenDefinition, ReadingAgainReplacesTheTables) {
  CScreen screen(si, 0);
  ASSERT_EQ(ReadDefinitionBytes(&screen, DefinitionBody(TwoSubObjects())), 0);
  // One record after two, with a key that the first definition does not use, so a stale count or a
  // leftover first record would be noticed.
  ScreenDefinitionSpec one;
  one.subObjects.resize(1);
  one.subObjects[0].key = 9;
  ASSERT_EQ(ReadDefinitionBytes(&screen, DefinitionBody(one)), 0);
  ASSERT_EQ(screen.m_nSubObjects, 1u);
  EXPECT_EQ(screen.m_pSubObjects[0].m_nKey, 9u);
}

}  // namespace
