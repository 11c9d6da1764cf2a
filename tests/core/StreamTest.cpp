#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileStream.h"
#include "MemoryStream.h"
#include "PackerStream.h"
#include "PackerWriter.h"
#include "TempDir.h"
#include "WideStrings.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;
typedef std::vector<uint8_t> Bytes;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StreamSwap, SwapElementsTable) {
  const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    DWORD flags, size, count;
    bool result;
    Bytes after;
  } cases[] = {
      {"16-bit", STREAM_READ | STREAM_SWAP_READ, 2, 4, true, {2, 1, 4, 3, 6, 5, 8, 7}},
      {"32-bit", STREAM_READ | STREAM_SWAP_READ, 4, 2, true, {4, 3, 2, 1, 8, 7, 6, 5}},
      {"only the counted elements", STREAM_SWAP_READ, 2, 1, true, {2, 1, 3, 4, 5, 6, 7, 8}},
      {"8-byte elements", STREAM_READ | STREAM_SWAP_READ, 8, 1, false, input},
      {"bytes", STREAM_READ | STREAM_SWAP_READ, 1, 8, false, input},
      {"3-byte elements", STREAM_READ | STREAM_SWAP_READ, 3, 2, false, input},
      {"no swap flag", STREAM_READ, 2, 4, false, input},
      {"write swap flag only", STREAM_READ | STREAM_SWAP_WRITE, 4, 2, false, input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes buffer = input;
    CMemoryStream stream(input.data(), (DWORD)input.size(), c.flags);
    EXPECT_EQ(stream.SwapElements(buffer.data(), c.size, c.count), c.result);
    EXPECT_EQ(buffer, c.after);
  }
}

TEST(StreamSwap, UnsupportedSlotFails) {
  const BYTE data[1] = {0};
  CMemoryStream stream(data, 1, STREAM_READ);
  EXPECT_EQ(UnsupportedStreamOperation(&stream, 0), kFail);
  EXPECT_EQ(UnsupportedStreamOperation(nullptr, 7), kFail);
}

TEST(MemoryStream, OpenTable) {
  const BYTE data[4] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    const BYTE* data;
    DWORD size, flags;
    HRESULT result;
  } cases[] = {
      {"read", data, 4, STREAM_READ, 0},
      {"read with swap", data, 4, STREAM_READ | STREAM_SWAP_READ, 0},
      {"write flag", data, 4, STREAM_WRITE, kFail},
      {"read and write", data, 4, STREAM_READ | STREAM_WRITE, kFail},
      {"null block", nullptr, 4, STREAM_READ, kFail},
      {"empty block", data, 0, STREAM_READ, kFail},
  };
  for (const Case& c : cases) {
    CMemoryStream stream(c.data, c.size, c.flags);
    EXPECT_EQ(stream.Open(), c.result) << c.what;
  }
}

TEST(MemoryStream, ReadIsAllOrNothing) {
  const BYTE data[3] = {'a', 'b', 'c'};
  CMemoryStream stream(data, 3, STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  BYTE buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(stream.Read(buffer, 4, 1));
  EXPECT_FALSE(stream.Read(buffer, 2, 2));
  EXPECT_FALSE(stream.Read(buffer, 1, 4));
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(stream.m_dwRemaining, 3u);
  ASSERT_TRUE(stream.Read(buffer, 1, 2));
  EXPECT_EQ(std::string((char*)buffer, 2), "ab");
  ASSERT_TRUE(stream.Read(buffer, 1, 1));
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_FALSE(stream.Read(buffer, 1, 1));
  EXPECT_TRUE(stream.Read(buffer, 1, 0));
}

TEST(MemoryStream, SizeTimesCountDoesNotWrap) {
  const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE buffer[8] = {};
  const struct {
    DWORD size, count;
  } cases[] = {{2, 0x80000001u}, {0x10000u, 0x10000u}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {4, 0x40000002u}};
  for (const auto& c : cases) {
    CMemoryStream stream(data, 8, STREAM_READ | STREAM_SWAP_READ);
    ASSERT_EQ(stream.Open(), 0);
    EXPECT_FALSE(stream.Read(buffer, c.size, c.count)) << c.size << " x " << c.count;
    EXPECT_EQ(stream.m_dwRemaining, 8u);
  }
}

TEST(MemoryStream, SwapsAfterReading) {
  const BYTE data[9] = {0x12, 0x34, 0x56, 0x78, 0x11, 0x22, 0x33, 0x44, 0x7F};
  CMemoryStream stream(data, 9, STREAM_READ | STREAM_SWAP_READ);
  ASSERT_EQ(stream.Open(), 0);
  BYTE buffer[4];
  ASSERT_TRUE(stream.Read(buffer, 2, 2));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x34, 0x12, 0x78, 0x56}));
  ASSERT_TRUE(stream.Read(buffer, 4, 1));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
  // Nothing to swap in a byte, and the read still succeeds.
  ASSERT_TRUE(stream.Read(buffer, 1, 1));
  EXPECT_EQ(buffer[0], 0x7F);
  // The source block is never touched.
  EXPECT_EQ(data[0], 0x12);
}

TEST(MemoryStream, NoWriteSeekOrTellAndCloseEmpties) {
  const BYTE data[4] = {1, 2, 3, 4};
  CMemoryStream stream(data, 4, STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  EXPECT_FALSE(stream.Write(data, 1, 1));
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  EXPECT_EQ(stream.Tell(), 0);
  EXPECT_EQ(stream.Close(), 0);
  BYTE b;
  EXPECT_FALSE(stream.Read(&b, 1, 1));
  EXPECT_EQ(stream.m_pData, nullptr);
}

class FileStreamTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return m_dir.File(name); }
  std::u16string WidePath(const char* name) const { return WideFromBytes(Path(name)); }
  TempDir m_dir;
};

TEST_F(FileStreamTest, OpenModesTable) {
  struct Case {
    const char* what;
    DWORD flags;
    bool exists;
    HRESULT result;
    const char* contentAfterClose;  // null: the file does not exist
  } cases[] = {
      {"read a missing file", STREAM_READ, false, kFail, nullptr},
      {"read", STREAM_READ, true, 0, "abcdef"},
      {"write creates", STREAM_WRITE, false, 0, ""},
      {"write truncates", STREAM_WRITE, true, 0, ""},
      {"read and write need the file", STREAM_READ | STREAM_WRITE, false, kFail, nullptr},
      {"read and write keep it", STREAM_READ | STREAM_WRITE, true, 0, "abcdef"},
      {"neither flag", 0, true, kFail, "abcdef"},
      {"swap flags alone", STREAM_SWAP_READ | STREAM_SWAP_WRITE, true, kFail, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("modes.bin");
    std::remove(path.c_str());
    if (c.exists) m_dir.Write("modes.bin", "abcdef");
    CFileStream stream(WideFromBytes(path).c_str(), c.flags);
    EXPECT_EQ(stream.Open(), c.result);
    EXPECT_EQ(stream.Close(), 0);
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_EQ(f != nullptr, c.contentAfterClose != nullptr);
    if (f) fclose(f);
    if (c.contentAfterClose) {
      EXPECT_EQ(FileBytes(path), c.contentAfterClose);
    }
  }
  CFileStream noPath(u"", STREAM_READ);
  EXPECT_EQ(noPath.Open(), kFail);
  CFileStream nullPath(nullptr, STREAM_READ);
  EXPECT_EQ(nullPath.Open(), kFail);
}

TEST_F(FileStreamTest, ReadWriteModeUpdatesInPlace) {
  m_dir.Write("rw.bin", "abcdef");
  CFileStream stream(WidePath("rw.bin").c_str(), STREAM_READ | STREAM_WRITE);
  ASSERT_EQ(stream.Open(), 0);
  char two[2];
  ASSERT_TRUE(stream.Read(two, 1, 2));
  EXPECT_EQ(stream.Tell(), 2);
  ASSERT_TRUE(stream.Seek(0, SEEK_CUR));  // the C library wants a seek between a read and a write
  ASSERT_TRUE(stream.Write("XY", 1, 2));
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(FileBytes(Path("rw.bin")), "abXYef");
}

TEST_F(FileStreamTest, SwappedWriteLeavesTheCallersBuffer) {
  struct Case {
    const char* what;
    DWORD flags, size, count;
    Bytes written;
  } cases[] = {
      {"16-bit swapped", STREAM_WRITE | STREAM_SWAP_WRITE, 2, 2, {2, 1, 4, 3}},
      {"32-bit swapped", STREAM_WRITE | STREAM_SWAP_WRITE, 4, 1, {4, 3, 2, 1}},
      {"bytes plain", STREAM_WRITE | STREAM_SWAP_WRITE, 1, 4, {1, 2, 3, 4}},
      {"8-byte elements plain", STREAM_WRITE | STREAM_SWAP_WRITE, 8, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"no swap flag", STREAM_WRITE, 2, 2, {1, 2, 3, 4}},
      {"read swap flag does not swap writes", STREAM_WRITE | STREAM_SWAP_READ, 2, 2, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes buffer = source;
    CFileStream stream(WidePath("w.bin").c_str(), c.flags);
    ASSERT_EQ(stream.Open(), 0);
    EXPECT_TRUE(stream.Write(buffer.data(), c.size, c.count));
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(buffer, source);
    const std::string file = FileBytes(Path("w.bin"));
    EXPECT_EQ(Bytes(file.begin(), file.end()), c.written);
  }
}

TEST_F(FileStreamTest, ReadSwapsAndRefusesShortReads) {
  m_dir.Write("r.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
  CFileStream stream(WidePath("r.bin").c_str(), STREAM_READ | STREAM_SWAP_READ);
  ASSERT_EQ(stream.Open(), 0);
  BYTE buffer[8] = {};
  ASSERT_TRUE(stream.Read(buffer, 2, 2));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{2, 1, 4, 3}));
  EXPECT_FALSE(stream.Read(buffer, 4, 1));  // only 2 bytes remain
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(FileStreamTest, SeekTellAndStartOffset) {
  m_dir.Write("s.bin", "abcdef");
  char c = 0;
  CFileStream atStart(WidePath("s.bin").c_str(), STREAM_READ, -1);
  ASSERT_EQ(atStart.Open(), 0);
  EXPECT_EQ(atStart.Tell(), 0);
  ASSERT_TRUE(atStart.Seek(4, SEEK_SET));
  ASSERT_TRUE(atStart.Read(&c, 1, 1));
  EXPECT_EQ(c, 'e');
  ASSERT_TRUE(atStart.Seek(-3, SEEK_CUR));
  EXPECT_EQ(atStart.Tell(), 2);
  EXPECT_FALSE(atStart.Seek(-1, SEEK_SET));
  atStart.Close();

  CFileStream offset(WidePath("s.bin").c_str(), STREAM_READ, 3);
  ASSERT_EQ(offset.Open(), 0);
  ASSERT_TRUE(offset.Read(&c, 1, 1));
  EXPECT_EQ(c, 'd');
  offset.Close();
}

TEST_F(FileStreamTest, ClosedStreamRefusesEverything) {
  CFileStream stream(WidePath("none.bin").c_str(), STREAM_READ);
  char c;
  EXPECT_FALSE(stream.Read(&c, 1, 1));
  EXPECT_FALSE(stream.Write(&c, 1, 1));
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  EXPECT_EQ(stream.Tell(), -1);
  EXPECT_EQ(stream.Close(), 0);
}

class PackerStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = m_dir.File("s.pak");
    ASSERT_TRUE(PackerWriter().Add("one", std::string("\x01\x02\x03\x04", 4)).Add("two", "xyz").WriteTo(path));
    ASSERT_TRUE(OpenPackerRecord(path, &m_record));
  }
  void TearDown() override { ClosePackerRecord(&m_record); }
  TempDir m_dir;
  PackerRecord m_record{};
};

TEST_F(PackerStreamTest, OpenTable) {
  PackerRecord closed{};
  struct Case {
    const char* what;
    PackerRecord* record;
    DWORD flags;
    HRESULT result;
  } cases[] = {
      {"read", &m_record, STREAM_READ, 0},
      {"read with swap", &m_record, STREAM_READ | STREAM_SWAP_READ, 0},
      {"write flag", &m_record, STREAM_WRITE, kFail},
      {"read and write", &m_record, STREAM_READ | STREAM_WRITE, kFail},
      {"packer not open", &closed, STREAM_READ, kFail},
      {"no record", nullptr, STREAM_READ, kFail},
  };
  for (const Case& c : cases) {
    CPackerStream stream(c.record, c.flags);
    EXPECT_EQ(stream.Open(), c.result) << c.what;
  }
}

TEST_F(PackerStreamTest, ReadsFromWhereTheLastLookupLeftTheFile) {
  CPackerStream stream(&m_record, STREAM_READ | STREAM_SWAP_READ);
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  ASSERT_EQ(PackerLookup(u"two", &m_record), 0);
  char text[3];
  ASSERT_TRUE(stream.Read(text, 1, 3));
  EXPECT_EQ(std::string(text, 3), "xyz");
  EXPECT_FALSE(stream.Read(text, 1, 1));  // the end of the packer

  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  BYTE buffer[4];
  ASSERT_TRUE(stream.Read(buffer, 2, 2));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{2, 1, 4, 3}));
  EXPECT_FALSE(stream.Write(buffer, 1, 1));
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  EXPECT_EQ(stream.Tell(), 0);
}

TEST_F(PackerStreamTest, CloseLeavesThePackerOpen) {
  CPackerStream stream(&m_record, STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(stream.m_dwFlags, 0u);
  ASSERT_NE(m_record.pFile, nullptr);
  ASSERT_EQ(PackerLookup(u"two", &m_record), 0);
  CPackerStream again(&m_record, STREAM_READ);
  ASSERT_EQ(again.Open(), 0);
  char text[3];
  ASSERT_TRUE(again.Read(text, 1, 3));
  EXPECT_EQ(std::string(text, 3), "xyz");
}

// Readers check counts from the data against what is left before they allocate.
TEST(StreamBytesLeft, MemoryStreamCountsDown) {
  const BYTE data[6] = {};
  CMemoryStream stream(data, sizeof data, STREAM_READ);
  DWORD left = 0;
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 6u);
  ASSERT_TRUE(stream.Read(nullptr, 4, 0));
  BYTE b[4];
  ASSERT_TRUE(stream.Read(b, 4, 1));
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 2u);
  EXPECT_TRUE(StreamHolds(&stream, 1, 2));
  EXPECT_FALSE(StreamHolds(&stream, 3, 1));
  // A count times a size that wraps at 32 bits is still too large.
  EXPECT_FALSE(StreamHolds(&stream, 0x80000000u, 2));
  stream.Close();
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 0u);
}

TEST_F(FileStreamTest, BytesLeftKeepsThePosition) {
  {
    std::ofstream out(Path("left.bin"), std::ios::binary);
    out << "abcdefgh";
  }
  CFileStream stream(WidePath("left.bin").c_str(), STREAM_READ);
  DWORD left = 0;
  EXPECT_FALSE(stream.GetBytesLeft(&left));  // not open
  ASSERT_EQ(stream.Open(), 0);
  char text[3];
  ASSERT_TRUE(stream.Read(text, 1, 3));
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 5u);
  ASSERT_TRUE(stream.Read(text, 1, 1));
  EXPECT_EQ(text[0], 'd');
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(PackerStreamTest, BytesLeftEndsWithTheEntry) {
  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  CPackerStream stream(&m_record, STREAM_READ);
  DWORD left = 0;
  EXPECT_FALSE(stream.GetBytesLeft(&left));  // not open: where the entry ends is unknown
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 4u);  // not the bytes of the entry behind it
  BYTE b[3];
  ASSERT_TRUE(stream.Read(b, 1, 3));
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 1u);
  EXPECT_FALSE(StreamHolds(&stream, 2, 1));
}

TEST(StreamBytesLeft, BaseStreamCannotTell) {
  struct Bare : CStream {
    Bare() : CStream(STREAM_READ) {}
    HRESULT Open() override { return 0; }
    HRESULT Close() override { return 0; }
  } bare;
  DWORD left = 0;
  EXPECT_FALSE(bare.GetBytesLeft(&left));
  EXPECT_FALSE(StreamHolds(&bare, 0, 4));
  EXPECT_FALSE(StreamHolds(nullptr, 0, 4));
}

}  // namespace
