/*
 * Checks that a message box returns IDOK at once and writes its caption and text to standard error
 * as UTF-8. Boxes are kept for inspection only after a test has asked for recording.
 */
#include "HostFixture.h"

using MessageBoxes = HostTest;

TEST_F(MessageBoxes, RecordedAndAlwaysWrittenToStandardError) {
  host::test::RecordMessageBoxes(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"The Data path is unreachable.\n\nThe application will now exit.",
                        u"Warning (v2,051)", MB_SETFOREGROUND | MB_ICONWARNING),
            IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"caf\u00e9", u"\U0001F600", MB_OK), IDOK);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning (v2,051)"), std::string::npos);
  EXPECT_NE(err.find("The Data path is unreachable.\n\nThe application will now exit."),
            std::string::npos);
  EXPECT_NE(err.find("caf\xC3\xA9"), std::string::npos);
  // The caption is a surrogate pair in UTF-16 and has to come out as one four-byte UTF-8 sequence.
  EXPECT_NE(err.find("\xF0\x9F\x98\x80"), std::string::npos);

  const auto& boxes = host::test::RecordedMessageBoxes();
  // Stops the test on a wrong count, because the lines below index both entries.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"Warning (v2,051)");
  EXPECT_EQ(boxes[0].text, u"The Data path is unreachable.\n\nThe application will now exit.");
  EXPECT_EQ(boxes[0].flags, MB_SETFOREGROUND | MB_ICONWARNING);
  EXPECT_EQ(boxes[1].text, u"caf\u00e9");

  host::test::Reset();
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
}

TEST_F(MessageBoxes, HeadlessBoxesOnlyGoToStandardError) {
  // The offscreen driver has no screen: nothing may block waiting for a click.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_ICONERROR), IDOK);
  // Fixes the exact layout: caption, colon, space, text and a newline.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
}
