/*
 * Opens resources through the world in each resource mode and checks which source answers and what
 * bytes come out. The mode, held in the world's identity flags, selects packers, a static memory
 * block or loose files, and OpenResource returns a stream that the caller must close and delete,
 * or null. OpenRaw adds a header check on top: it hands back the stream standing at the first body
 * byte, or refuses, writing a text to the shared error buffer for some failures and leaving it
 * alone for others. The fixture opens the main packer through the world's SetParameters and the
 * external one directly into its record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FileStream.h"
#include "MemoryStream.h"
#include "PackerStream.h"
#include "PackerWriter.h"
#include "RawWriter.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

const char16_t kMissingText[] = u"Invalid construction,\na new construction must be made";
const char16_t kVersionText[] = u"The raw version files changed,\na new construction must be made";
// Put in the error buffer before a call. Finding it there afterwards proves that the call wrote no
// text.
const char16_t kStaleText[] = u"stale";

const char kStaticData[] = "static block";

// The static-resource finder of a build with its data in memory.
HRESULT FindStatic(const WCHAR* name, StaticResource* resource) {
  // Success is 0, as for an HRESULT, and the address points at static storage, so it stays valid
  // after the stream is gone. The size leaves out the closing zero: "static block" is 12 bytes.
  if (StrCmpW(name, u"block") == 0) {
    resource->dwSize = (DWORD)strlen(kStaticData);
    resource->pAddress = reinterpret_cast<const BYTE*>(kStaticData);
    return 0;
  }
  if (StrCmpW(name, u"empty") == 0) {
    // The address is valid and the result is success, so a refusal can come from the size of 0
    // alone.
    resource->dwSize = 0;
    resource->pAddress = reinterpret_cast<const BYTE*>(kStaticData);
    return 0;
  }
  return (HRESULT)0x80000001;
}

// Answers whatever name it is given, so that a null stream cannot be blamed on the finder.
HRESULT FindAnything(const WCHAR*, StaticResource* resource) {
  resource->dwSize = 4;
  resource->pAddress = reinterpret_cast<const BYTE*>(kStaticData);
  return 0;
}

// Reads exactly n bytes; a packer stream does not know where its entry ends.
std::string ReadBytes(CStream* stream, size_t n) {
  // A failed read yields a marker text, which makes the comparison in the test fail with a
  // readable message. A length of 0 does not touch the stream. The stream must not be null.
  std::string out(n, '\0');
  if (n && !stream->Read(&out[0], 1, (DWORD)n)) return "<short read>";
  return out;
}

// Closes before deleting, and takes null so that a test may pass on a stream that did not open.
void Release(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetResourceMode(RESOURCE_MODE_PACKER); }
  // The records are closed while the packer files still exist; the members are destroyed after
  // this, the world first and the directory last.
  void TearDown() override {
    ClosePackerRecord(&m_world.m_externalPacker);
    ClosePackerRecord(&Shared()->m_mainPacker);
  }

  SharedInfos* Shared() { return m_world.m_pSharedInfos; }
  // The mask clears bits 12 to 15 and leaves 0x0422, then the mode goes into them: mode 15 gives
  // 0xF422.
  void SetResourceMode(DWORD mode) { m_world.m_uIdentityFlags = (0x2422u & ~0xF000u) | (mode << 12); }

  // The main packer as the world opens it, with the static finder.
  void OpenMain(const PackerWriter& packer, PFN_GETRESSTATIC finder = FindStatic) {
    // SetParameters opens the record again and the file is about to be overwritten, so the old one
    // must be closed first.
    ClosePackerRecord(&Shared()->m_mainPacker);
    const std::string path = m_dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(m_world.SetParameters(nullptr, nullptr, finder, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }
  // Unlike OpenMain this does not close an earlier record; a test that opens a second external
  // packer closes the first itself.
  void OpenExternal(const PackerWriter& packer) {
    const std::string path = m_dir.File("external.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_TRUE(OpenPackerRecord(path, &m_world.m_externalPacker));
  }

  TempDir m_dir;
  TestWorld m_world;
};

// Both packers hold a.txt with different texts, while b.txt is in the main one and c.txt in the
// external one, so the text read shows the source. Mode 2 confines the search to the external
// packer, but when none is open it reads the main one.
TEST_F(ResourcesTest, PackerModeTable) {
  struct Case {
    const char* what;
    bool external;
    const char* name;
    int mode;
    const char* expected;  // null: no stream
    // Without meaning in the rows that expect no stream.
    bool fromExternal;
  } cases[] = {
      {"the external packer comes first", true, "a.txt", 0, "ext a", true},
      {"also for mode 1", true, "a.txt", 1, "ext a", true},
      {"the main packer when the external lacks it", true, "b.txt", 0, "main b", false},
      {"mode 2 reads only the external packer", true, "b.txt", 2, nullptr, false},
      {"mode 2 finds it in the external packer", true, "c.txt", 2, "ext c", true},
      {"mode 2 without an external packer reads the main one", false, "b.txt", 2, "main b", false},
      {"no external packer", false, "a.txt", 0, "main a", false},
      {"absent from both", true, "d.txt", 0, nullptr, false},
      {"absent from the main packer", false, "c.txt", 1, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMain(PackerWriter().Add("a.txt", "main a").Add("b.txt", "main b"));
    ClosePackerRecord(&m_world.m_externalPacker);
    if (c.external) OpenExternal(PackerWriter().Add("a.txt", "ext a").Add("c.txt", "ext c"));
    CStream* stream = m_world.OpenResource(WideFromBytes(c.name).c_str(), c.mode);
    ASSERT_EQ(stream != nullptr, c.expected != nullptr);
    if (!stream) continue;
    CPackerStream* packer = dynamic_cast<CPackerStream*>(stream);
    ASSERT_NE(packer, nullptr);
    // The stream works on the packer's own record and not on a copy, so the address identifies the
    // packer. The record also carries the size of the open entry, 5 for "ext a" and 6 for "main
    // a".
    EXPECT_EQ(packer->m_pRecord, c.fromExternal ? &m_world.m_externalPacker : &Shared()->m_mainPacker);
    EXPECT_EQ(packer->m_dwFlags, (DWORD)STREAM_READ);
    EXPECT_EQ(packer->m_pRecord->dwEntrySize, strlen(c.expected));
    EXPECT_EQ(ReadBytes(stream, strlen(c.expected)), c.expected);
    Release(stream);
  }
}

TEST_F(ResourcesTest, PackerModeWithoutPackersOpensNothing) {
  EXPECT_EQ(m_world.OpenResource(u"a.txt", OPEN_RESOURCE_ANY), nullptr);
  EXPECT_EQ(m_world.OpenResource(u"a.txt", OPEN_RESOURCE_EXTERNAL), nullptr);
  EXPECT_EQ(m_world.OpenResource(nullptr, OPEN_RESOURCE_ANY), nullptr);
}

TEST_F(ResourcesTest, StaticModeReadsTheFinderBlock) {
  SetResourceMode(RESOURCE_MODE_MEMORY);
  // The packer holds the same name with another text, so reading "static block" below proves that
  // this mode does not look there.
  OpenMain(PackerWriter().Add("block", "from the packer"));
  CStream* stream = m_world.OpenResource(u"block", OPEN_RESOURCE_ANY);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(dynamic_cast<CMemoryStream*>(stream), nullptr);
  EXPECT_EQ(Shared()->m_staticResource.dwSize, strlen(kStaticData));
  EXPECT_EQ(ReadBytes(stream, strlen(kStaticData)), kStaticData);
  char extra;
  // The block ends after its 12 bytes, and one byte more is a failed read.
  EXPECT_FALSE(stream->Read(&extra, 1, 1));
  Release(stream);

  EXPECT_EQ(m_world.OpenResource(u"absent", OPEN_RESOURCE_ANY), nullptr);
  // An empty block does not open.
  EXPECT_EQ(m_world.OpenResource(u"empty", OPEN_RESOURCE_ANY), nullptr);
  // With no finder the open fails; it does not fall back on the packer, which still has the name.
  Shared()->pfGetResStatic = nullptr;
  EXPECT_EQ(m_world.OpenResource(u"block", OPEN_RESOURCE_ANY), nullptr);
}

TEST_F(ResourcesTest, LooseFileModeOpensTheNameAsAPath) {
  SetResourceMode(RESOURCE_MODE_FILES);
  m_dir.Write("Data_full_Win32/levels/a.raw", "loose");
  // The name is used as given, here with its full path, and nothing is put in front of it.
  CStream* stream = m_world.OpenResource(WideFromBytes(m_dir.File("Data_full_Win32/levels/a.raw")).c_str(), OPEN_RESOURCE_ANY);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(dynamic_cast<CFileStream*>(stream), nullptr);
  EXPECT_EQ(ReadBytes(stream, 5), "loose");
  char extra;
  EXPECT_FALSE(stream->Read(&extra, 1, 1));
  Release(stream);
  EXPECT_EQ(m_world.OpenResource(WideFromBytes(m_dir.File("Data_full_Win32/levels/b.raw")).c_str(), OPEN_RESOURCE_ANY), nullptr);
}

// One name exists as a loose file, as a packer entry and for the static finder, so each source
// could answer. That leaves the mode value as the reason for null.
TEST_F(ResourcesTest, OtherResourceModesOpenNothing) {
  m_dir.Write("x", "file");
  OpenMain(PackerWriter().Add(m_dir.File("x"), "packed"), FindAnything);
  for (DWORD mode : {0u, 3u, 5u, 8u, 15u}) {
    SetResourceMode(mode);
    EXPECT_EQ(m_world.OpenResource(WideFromBytes(m_dir.File("x")).c_str(), OPEN_RESOURCE_ANY), nullptr) << mode;
  }
  SetResourceMode(RESOURCE_MODE_PACKER);
  // The counter-check: with the same files and a known mode the name does open.
  CStream* stream = m_world.OpenResource(WideFromBytes(m_dir.File("x")).c_str(), OPEN_RESOURCE_ANY);
  EXPECT_NE(stream, nullptr);
  Release(stream);
}

struct RawCase {
  const char* what;
  const char* file;  // null: the file is missing
  RawWriter raw;
  // The text expected after the call; kStaleText stands for a refusal, or a success, that writes
  // none.
  const char16_t* errorText;
  bool opens;
};

// The header is a 2-byte version, a 4-byte length n and n bytes of identifier with its closing 0.
// A missing file and a wrong version get a text; a bad identifier, a bad length or a cut header is
// refused in silence. Version 259 is 0x0103, so 0x0301 is the same two bytes swapped. Lengths up
// to 260 are accepted if the identifier ends inside them; 300 is refused although it begins with
// the right one.
TEST_F(ResourcesTest, OpenRawTable) {
  SetResourceMode(RESOURCE_MODE_FILES);
  const std::string body = "BODY";
  const RawCase cases[] = {
      {"a good header", "good.raw", RawWriter("Tarn").Bytes(body), kStaleText, true},
      {"missing file", nullptr, RawWriter("Tarn"), kMissingText, false},
      {"version 258", "old.raw", RawWriter("Tarn", 258).Bytes(body), kVersionText, false},
      {"version in the other byte order", "swapped.raw", RawWriter("Tarn", 0x0301).Bytes(body), kVersionText,
       false},
      {"identifier Tarx", "tarx.raw", RawWriter("Tarx").Bytes(body), kStaleText, false},
      {"identifier that continues", "tarnish.raw", RawWriter("Tarnish").Bytes(body), kStaleText, false},
      {"identifier cut short", "tar.raw", RawWriter("Tar").Bytes(body), kStaleText, false},
      {"empty identifier", "empty.raw", RawWriter::WithHeader(259, 0, "").Bytes(body), kStaleText, false},
      {"n = 300", "n300.raw", RawWriter::WithHeader(259, 300, std::string("Tarn\0", 5) + std::string(295, 'x')),
       kStaleText, false},
      {"n = 0xFFFFFFFF", "huge.raw", RawWriter::WithHeader(259, 0xFFFFFFFFu, std::string("Tarn\0", 5)), kStaleText,
       false},
      {"n = 260 and no 0 byte", "n260.raw", RawWriter::WithHeader(259, 260, std::string(260, 'T')).Bytes(body),
       kStaleText, false},
      {"n = 260 padded with zeros", "pad.raw",
       RawWriter::WithHeader(259, 260, "Tarn" + std::string(256, '\0')).Bytes(body), kStaleText, true},
      {"n past the end of the file", "cut.raw", RawWriter::WithHeader(259, 50, std::string("Tarn\0", 5)),
       kStaleText, false},
      {"cut in the version", "v.raw", RawWriter::Headless().U8(3), kStaleText, false},
      {"cut in n", "n.raw", RawWriter::Headless().U16(259).U8(5), kStaleText, false},
      {"empty file", "zero.raw", RawWriter::Headless(), kStaleText, false},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.file ? c.file : "missing.raw";
    if (c.file) m_dir.Write(name, c.raw.Data());
    // Set again for each case, or the text of the case before could pass for this one.
    StrCopyW(Shared()->m_szError, MAX_PATH, kStaleText);
    CStream* stream = m_world.OpenRaw(WideFromBytes(m_dir.File(name)).c_str(), 259, "Tarn", 0);
    EXPECT_EQ(std::u16string(Shared()->m_szError), c.errorText);
    ASSERT_EQ(stream != nullptr, c.opens);
    if (!stream) continue;
    // The body starts after all n bytes, not after the identifier's 0. In the padded case that is
    // offset 2 + 4 + 260 = 266.
    EXPECT_EQ(ReadBytes(stream, body.size()), body);
    Release(stream);
  }
}

// One entry name is the beginning of the other, so a lookup that compared just the shorter length
// could open level_1.raw.
TEST_F(ResourcesTest, OpenRawInAPackerStandsAtTheBody) {
  OpenMain(PackerWriter()
               .Add("levels/level_1.raw", RawWriter("Tarn").U32(0x11223344).Data())
               .Add("levels/level_10.raw", RawWriter("Tarn").U32(0x55667788).Data()));
  CStream* stream = m_world.OpenRaw(u"levels/level_10.raw", 259, "Tarn", 0);
  ASSERT_NE(stream, nullptr);
  BYTE value[4];
  ASSERT_TRUE(stream->Read(value, 1, 4));
  // The number is stored low byte first, so 0x55667788 begins with 0x88; the other entry would
  // give 0x44.
  EXPECT_EQ(value[0], 0x88);
  EXPECT_EQ(value[3], 0x55);
  Release(stream);
  // Another identifier is refused without a text.
  StrCopyW(Shared()->m_szError, MAX_PATH, kStaleText);
  EXPECT_EQ(m_world.OpenRaw(u"levels/level_1.raw", 259, "Kestrin", 0), nullptr);
  EXPECT_EQ(std::u16string(Shared()->m_szError), kStaleText);
  // A null identifier is refused as well, and does not mean that the check is skipped.
  EXPECT_EQ(m_world.OpenRaw(u"levels/level_1.raw", 259, nullptr, 0), nullptr);
  EXPECT_EQ(m_world.OpenRaw(u"levels/level_2.raw", 259, "Tarn", 0), nullptr);
  EXPECT_EQ(std::u16string(Shared()->m_szError), kMissingText);
}

}  // namespace
