/*
 * Checks which ShellExecuteExW requests are passed on to xdg-open, and with what argument. Each
 * case fills a request, makes the call and compares the recorded launches with their number before
 * it.
 */
#include <shellapi.h>

#include "HostFixture.h"
#include "WideStrings.h"
#include "support/TempDir.h"

namespace {

}  // namespace

using Shell = HostTest;

TEST_F(Shell, OpensOnlyWebAddressesAndExistingFiles) {
  TempDir dir;
  dir.Write("Docs/Manual.pdf", "%PDF");
  dir.Write("Docs/-rf", "x");
  host::test::RecordShellLaunches(true);
  std::u16string root = WideFromBytes(dir.Path());
  // The scheme is matched in either case but the address is passed on as written. Files go through
  // the path rules, so "\\docs\\manual.PDF" arrives as "Docs/Manual.pdf". The file "-rf" arrives
  // with its full path, so its argument starts with a slash and cannot be read as an option.
  struct Case {
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    bool accepted;
    std::string argument;  // what xdg-open gets
  } cases[] = {
      {u"open", u"http://example.com/page?a=1", u"", true, "http://example.com/page?a=1"},
      {u"open", u"HTTPS://example.com/", u"", true, "HTTPS://example.com/"},
      {u"OPEN", root + u"\\docs\\manual.PDF", u"", true, dir.Path() + "/Docs/Manual.pdf"},
      {u"open", root + u"/Docs/-rf", u"", true, dir.Path() + "/Docs/-rf"},
      {u"", u"http://example.com/", u"", true, "http://example.com/"},
      {u"open", u"https://", u"", false, ""},
      {u"open", u"http://a b", u"", false, ""},
      {u"open", u"http://a\nb", u"", false, ""},
      {u"open", u"ftp://example.com/", u"", false, ""},
      {u"open", u"file:///etc/passwd", u"", false, ""},
      {u"open", u"javascript:alert(1)", u"", false, ""},
      {u"open", u"xterm", u"", false, ""},
      {u"open", root + u"/Docs/missing.pdf", u"", false, ""},
      {u"open", root + u"/Docs", u"", false, ""},  // a folder is not a document
      {u"open", u"", u"", false, ""},
      {u"runas", u"http://example.com/", u"", false, ""},
      {u"edit", root + u"/Docs/Manual.pdf", u"", false, ""},
      {u"open", u"http://example.com/", u"--new-window", false, ""},
  };
  for (const Case& c : cases) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    // An empty verb is passed as null, which must act like "open".
    info.lpVerb = c.verb.empty() ? nullptr : c.verb.c_str();
    info.lpFile = c.file.c_str();
    info.lpParameters = c.parameters.empty() ? nullptr : c.parameters.c_str();
    info.nShow = SW_SHOW;
    // The list grows from case to case, so only the difference counts.
    size_t before = host::test::RecordedShellLaunches().size();
    BOOL ok = ShellExecuteExW(&info);
    EXPECT_EQ(!!ok, c.accepted) << c.argument;
    // No process handle comes back, even though the mask asks for one.
    EXPECT_EQ(info.hProcess, nullptr);
    const auto& launches = host::test::RecordedShellLaunches();
    if (c.accepted) {
      // This has to stop the test on failure, because back() needs a list that is not empty.
      ASSERT_EQ(launches.size(), before + 1);
      EXPECT_EQ(launches.back(), (std::vector<std::string>{"xdg-open", c.argument}));
      // By the Windows convention a value above 32 means success and anything up to 32 is an error
      // code.
      EXPECT_GT((intptr_t)info.hInstApp, 32);
    } else {
      EXPECT_EQ(launches.size(), before);
      EXPECT_LE((intptr_t)info.hInstApp, 32);
    }
  }
  EXPECT_FALSE(ShellExecuteExW(nullptr));
}
