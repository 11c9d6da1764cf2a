// The world's text screens and its text requests: the credits and legal files, the web
// addresses it opens, the items given to a tooltip.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "LegalLine.h"
#include "TextTableWriter.h"

namespace {

class WorldTextsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data->m_fLegalsFontWidth = 1.0f;
    data->m_fLegalsFontHeight = 1.0f;
    world.m_wPopupTextBorder = 100;
  }
  // The legal lines are released while the world is still whole. This also runs after tests that
  // loaded none, so UnloadLegals has to accept an empty list.
  void TearDown() override {
    world.UnloadLegals();
    GameFixture::TearDown();
  }
  // Gives the bytes of a table as a packer entry holds them. EXPECT is used because an ASSERT
  // cannot leave a function that returns a value.
  static std::string Table(std::initializer_list<std::u16string> entries) {
    TextTableWriter writer;
    for (const auto& e : entries) writer.Add(e);
    std::string bytes;
    EXPECT_TRUE(writer.Build(&bytes));
    return bytes;
  }
  // Walks the world's linked list in order. The pointers still belong to that list and are good
  // until UnloadLegals.
  std::vector<LegalLine*> Lines() {
    std::vector<LegalLine*> lines;
    for (ListNode* node = world.m_listLegals.m_pFirst; node; node = node->pNext)
      lines.push_back(static_cast<LegalLine*>(node->pValue));
    return lines;
  }
};

TEST_F(WorldTextsTest, WhoisTextJoinsTheEntriesOneALine) {
  PackerWriter packer;
  packer.Add("a.raw", Table({u"First", u"Second"}));
  // The next three tables are each wrong in one way: this one has 4097 units of text, narrow.raw
  // has units of one byte, and cut.raw announces 40 units, or 80 bytes, but carries 8 bytes.
  packer.Add("big.raw", TextTableWriter::Header(2, 4097, 2, 0) + std::string(2 * 4097, 'a'));
  packer.Add("narrow.raw", TextTableWriter::Header(1, 4, 2, 0) + std::string(8, 'a'));
  packer.Add("cut.raw", TextTableWriter::Header(2, 40, 2, 0) + std::string(8, 'a'));
  // A text whose last unit is not 0: the buffer is terminated all the same.
  packer.Add("open.raw", TextTableWriter::Header(2, 3, 2, 0) + std::string("a\0b\0c\0", 6));
  OpenPacker(packer);
  WCHAR buffer[CREDITS_TEXT_SIZE];
  ASSERT_EQ(world.OnWhoisTextEx(u"a.raw", buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"First\nSecond");
  ASSERT_EQ(world.OnWhoisTextEx(u"open.raw", buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  // The buffer still holds text from the call before when the loop starts, so the check shows that
  // a failure empties it. Otherwise the caller could display the old text as the new one.
  for (const char16_t* name : {u"big.raw", u"narrow.raw", u"cut.raw", u"missing.raw"}) {
    EXPECT_LT(world.OnWhoisTextEx(name, buffer), 0) << std::string(name, name + std::char_traits<char16_t>::length(name));
    EXPECT_EQ(buffer[0], 0);
  }
}

TEST_F(WorldTextsTest, LegalLinesKeepTheirLinksAndRefuseBadOffsets) {
  PackerWriter packer;
  // A leading @ makes the line a link and is left out of both the text and the address. A | inside
  // a line becomes a line break.
  packer.Add("strings/_strings.en.copyrights.utf8.ucs2.raw", Table({u"@https://example.org/a", u"Plain|line"}));
  OpenPacker(packer);
  ASSERT_EQ(world.Load_Legals(0), 0);
  std::vector<LegalLine*> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->m_bLink, 1);
  EXPECT_EQ(std::u16string(lines[0]->m_szAddress), u"https://example.org/a");
  EXPECT_EQ(std::u16string(lines[0]->m_szText), u"https://example.org/a");
  EXPECT_EQ(lines[1]->m_bLink, 0);
  EXPECT_EQ(std::u16string(lines[1]->m_szText), u"Plain\nline");
  EXPECT_EQ(lines[1]->m_szAddress[0], 0);
  EXPECT_EQ(world.m_fCreditsScroll, 0.0f);
  EXPECT_GT(world.m_creditsSize.y, 0.0f);
}

TEST_F(WorldTextsTest, LegalsWithAnOffsetPastTheTextAreRefused) {
  // The text is two units long, an "a" and its 0, while the one offset is 9, low byte first. The
  // load has to compare the two before it follows the offset, and it leaves no half-built list
  // behind.
  std::string bytes = TextTableWriter::Header(2, 2, 2, 1) + std::string("a\0\0\0", 4) + std::string("\x09\x00", 2);
  PackerWriter packer;
  packer.Add("strings/_strings.en.copyrights.utf8.ucs2.raw", bytes);
  OpenPacker(packer);
  EXPECT_LT(world.Load_Legals(0), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_LT(world.Load_Legals(1), 0);  // no file for that language
}

TEST_F(WorldTextsTest, OpenUrlKeepsOnlyAWholeWebAddress) {
  world.m_nState = eStateCredits;
  world.OpenUrl(u"");
  EXPECT_EQ(world.m_nNextState, eStateNone);
  EXPECT_EQ(data->m_szOpenAtExit[0], 0);
  for (const char16_t* refused : {u"file:///etc/passwd", u"javascript:x", u"/usr/bin/xterm"}) {
    world.OpenUrl(refused);
    EXPECT_EQ(data->m_szOpenAtExit[0], 0) << std::string(refused, refused + std::char_traits<char16_t>::length(refused));
  }
  // The address has 20 + 300 = 320 units. It is refused whole and not shortened, since a shortened
  // address would lead somewhere else.
  std::u16string tooLong = u"https://example.org/" + std::u16string(300, u'a');
  world.OpenUrl(tooLong.c_str());
  EXPECT_EQ(data->m_szOpenAtExit[0], 0);
  EXPECT_EQ(world.m_nNextState, eStateNone);
  world.OpenUrl(u"https://example.org/");
  EXPECT_EQ(std::u16string(data->m_szOpenAtExit), u"https://example.org/");
  EXPECT_EQ(world.m_nNextState, eStateMainMenu);
}

TEST_F(WorldTextsTest, AnItemForTooltipZeroIsRefused) {
  TestLevel* level = AddLevel();
  level->GiveSubObjects(2);
  AddTooltip()->m_nType = eTypeTooltipItems;
  world.m_nCurrentLevel = 0;
  // Tooltip 0 exists here, so the refusal is about the number 0 itself and not about a missing
  // tooltip. The link 5 is past the one tooltip, and item 7 is past the two sub-objects.
  level->m_pSubObjects[0].m_nLink = 0;
  EXPECT_LT(world.UseItemOnTooltip(0), 0);
  level->m_pSubObjects[1].m_nLink = 5;
  EXPECT_LT(world.UseItemOnTooltip(1), 0);
  EXPECT_LT(world.UseItemOnTooltip(7), 0);
}

TEST(WorldCredits, TheScrollWrapsAroundByWholeTurns) {
  // With a size of 100 the scroll runs from -100 to 100 and a turn is 200: -101 + 200 = 99, and
  // -550 needs three turns to reach 50. The edge -100 stays where it is, and a size of 0 gives the
  // value back unchanged because there is no turn to wrap by.
  EXPECT_EQ(WrapCreditsScroll(-101.0f, 100.0f), 99.0f);
  EXPECT_EQ(WrapCreditsScroll(101.0f, 100.0f), -99.0f);
  EXPECT_EQ(WrapCreditsScroll(-100.0f, 100.0f), -100.0f);
  EXPECT_EQ(WrapCreditsScroll(-550.0f, 100.0f), 50.0f);
  EXPECT_EQ(WrapCreditsScroll(5.0f, 0.0f), 5.0f);
}

}  // namespace
