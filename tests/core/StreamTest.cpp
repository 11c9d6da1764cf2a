/*
 * Pins down how the memory, file and packer streams behave through the calls they share: opening,
 * reading, writing, seeking, closing, counting what is left and swapping element bytes. Many cases
 * are table rows: a stream is constructed with flags, opened and driven, and its results are
 * compared with exact bytes. Constructors report nothing, so bad flags, null data or an unusable
 * path show up as the failure code from Open. The file tests also follow the stream across its
 * read-ahead, against a copy of the bytes held in memory. The packer tests share one open record,
 * whose lookups decide where the next read starts.
 */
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

// The top bit is set, so the value is negative as a signed 32-bit HRESULT, which is how failure is
// told from the 0 of success.
const HRESULT kFail = (HRESULT)0x80000001;
typedef std::vector<uint8_t> Bytes;

// Binary mode keeps line-end translation away from the byte comparisons. A missing file gives an
// empty string, just like an empty one, so a test that must tell them apart has to check for the
// file itself.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Swapping needs STREAM_SWAP_READ and an element size of 2 or 4. In the other rows SwapElements
// returns false and leaves the buffer alone, which the table states by using the input as the
// expected result.
TEST(StreamSwap, SwapElementsTable) {
  const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    // Size times count may cover less than the 8 bytes: 2 x 1 turns 1, 2 into 2, 1 and leaves 3 to
    // 8 as they were.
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
    // SwapElements works in place, so each row needs a fresh copy of the input.
    Bytes buffer = input;
    // The stream is never opened here: the outcome depends on the flags and the element size, not
    // on an open source.
    CMemoryStream stream(input.data(), (DWORD)input.size(), c.flags);
    EXPECT_EQ(stream.SwapElements(buffer.data(), c.size, c.count), c.result);
    EXPECT_EQ(buffer, c.after);
  }
}

TEST(StreamSwap, UnsupportedSlotFails) {
  const BYTE data[1] = {0};
  CMemoryStream stream(data, 1, STREAM_READ);
  EXPECT_EQ(UnsupportedStreamOperation(&stream, 0), kFail);
  // A null stream and another second argument give the same failure, so the result does not hang
  // on either.
  EXPECT_EQ(UnsupportedStreamOperation(nullptr, 7), kFail);
}

// A write flag makes Open fail even when the read flag stands beside it, and an empty block is
// refused just like a null one.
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
  // The three requests reach 4 bytes in different ways, 4 x 1, 2 x 2 and 1 x 4, against the 3
  // available. A check on the size or the count alone would let some of them through.
  EXPECT_FALSE(stream.Read(buffer, 4, 1));
  EXPECT_FALSE(stream.Read(buffer, 2, 2));
  EXPECT_FALSE(stream.Read(buffer, 1, 4));
  // A refused read must neither copy the part that would fit nor use it up: the filler 9 is still
  // there and all 3 bytes remain for the reads below.
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(stream.m_dwRemaining, 3u);
  ASSERT_TRUE(stream.Read(buffer, 1, 2));
  EXPECT_EQ(std::string((char*)buffer, 2), "ab");
  ASSERT_TRUE(stream.Read(buffer, 1, 1));
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_FALSE(stream.Read(buffer, 1, 1));
  // Zero elements need zero bytes, so this succeeds even with the block used up.
  EXPECT_TRUE(stream.Read(buffer, 1, 0));
}

TEST(MemoryStream, SizeTimesCountDoesNotWrap) {
  const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE buffer[8] = {};
  // In 32 bits these products wrap to 2, 0, 1 and 8, all of which fit the 8-byte block. For
  // example, 4 x 0x40000002 is 0x100000008, whose low half is 8. Only a product taken in a wider
  // type, or an equivalent check, refuses them.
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
  // The element size of each call picks the swap: two pairs, then one group of four, then a single
  // byte, which together use up the 9 bytes exactly.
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
  // Close drops the block, so a read afterwards fails although none of the 4 bytes had been read.
  EXPECT_FALSE(stream.Read(&b, 1, 1));
  EXPECT_EQ(stream.m_pData, nullptr);
}

// GoogleTest builds a new fixture object for each test, so each has its own TempDir and reused
// file names do not collide between tests.
class FileStreamTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return m_dir.File(name); }
  // The streams take 16-bit paths while the standard library calls here take narrow ones. At the
  // call sites the returned string is a temporary, so its c_str() is valid only until the stream's
  // constructor returns.
  std::u16string WidePath(const char* name) const { return WideFromBytes(Path(name)); }
  TempDir m_dir;
};

// Write alone creates or empties the file, while read and write together require it and keep its
// content. With neither of the two flags Open fails and the file stays as it was.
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
    // The rows share one file name, so the previous row's file has to go before a row that expects
    // none. The result is ignored because there may be nothing to remove.
    std::remove(path.c_str());
    if (c.exists) m_dir.Write("modes.bin", "abcdef");
    CFileStream stream(WideFromBytes(path).c_str(), c.flags);
    EXPECT_EQ(stream.Open(), c.result);
    // Close returns 0 also after an Open that failed, so callers can close without tracking the
    // outcome.
    EXPECT_EQ(stream.Close(), 0);
    // Opening the file is what tells a missing one from an empty one, as FileBytes returns "" for
    // both.
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_EQ(f != nullptr, c.contentAfterClose != nullptr);
    if (f) fclose(f);
    // A null expectation must not reach the comparison below, since comparing a std::string with a
    // null char pointer is undefined.
    if (c.contentAfterClose) {
      EXPECT_EQ(FileBytes(path), c.contentAfterClose);
    }
  }
  // Neither an empty nor a null path fails in the constructor; the error waits for Open.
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
  // The two bytes read leave the position at 2, so "XY" replaces "cd" and the file keeps its 6
  // bytes.
  EXPECT_EQ(stream.Tell(), 2);
  ASSERT_TRUE(stream.Seek(0, SEEK_CUR));  // the C library wants a seek between a read and a write
  ASSERT_TRUE(stream.Write("XY", 1, 2));
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(FileBytes(Path("rw.bin")), "abXYef");
}

// Write takes the caller's data as input only: the swapped bytes go to the file while the buffer
// keeps its order. Sizes that cannot be swapped are written plain and still succeed, so 8 x 1 with
// the swap flag stores 1 to 8 unchanged.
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
    // Each row uses the write flag without the read flag, which empties the file, so no bytes of a
    // longer earlier row survive under the same name.
    CFileStream stream(WidePath("w.bin").c_str(), c.flags);
    ASSERT_EQ(stream.Open(), 0);
    EXPECT_TRUE(stream.Write(buffer.data(), c.size, c.count));
    // The file is read back only after Close, because buffered output need not have reached it
    // before.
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
  // Four of the six bytes are consumed here, as two swapped pairs.
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{2, 1, 4, 3}));
  EXPECT_FALSE(stream.Read(buffer, 4, 1));  // only 2 bytes remain
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(FileStreamTest, SeekTellAndStartOffset) {
  m_dir.Write("s.bin", "abcdef");
  char c = 0;
  // A start offset of -1 leaves the stream at byte 0, whereas the 3 used further down makes the
  // first read return 'd'.
  CFileStream atStart(WidePath("s.bin").c_str(), STREAM_READ, -1);
  ASSERT_EQ(atStart.Open(), 0);
  EXPECT_EQ(atStart.Tell(), 0);
  ASSERT_TRUE(atStart.Seek(4, SEEK_SET));
  ASSERT_TRUE(atStart.Read(&c, 1, 1));
  EXPECT_EQ(c, 'e');
  // Reading 'e' at 4 moved the position to 5, and 5 - 3 gives 2.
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
  // Open is never called, so the calls must fail on the closed state alone; Tell reports it as -1,
  // which cannot be a real position.
  CFileStream stream(WidePath("none.bin").c_str(), STREAM_READ);
  char c;
  EXPECT_FALSE(stream.Read(&c, 1, 1));
  EXPECT_FALSE(stream.Write(&c, 1, 1));
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  EXPECT_EQ(stream.Tell(), -1);
  EXPECT_EQ(stream.Close(), 0);
}

// Bytes that differ from their neighbours, so that a read from the wrong offset shows.
std::string Pattern(size_t size) {
  std::string out(size, '\0');
  // Neighbouring bytes differ by 7 modulo 256, and each block of 256 is shifted by 13 against the
  // one before: byte 1 is 7, byte 256 is 13 and not 0 again.
  for (size_t i = 0; i < size; ++i) out[i] = (char)((i * 7 + (i >> 8) * 13) & 0xFF);
  return out;
}

// Elements of one byte are never swapped, so the text comes back in file order. On a failed read
// the partly filled buffer is dropped for "<short>", which lets callers compare success and
// failure in the same way.
std::string ReadText(CFileStream* stream, size_t n) {
  std::string out(n, '\0');
  return stream->Read(&out[0], 1, (DWORD)n) ? out : "<short>";
}

// Where two texts first differ, so that a failure names an offset instead of printing both.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) return "same";
  size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  // If one text is the start of the other, the loop stops at the shorter length: "abc" against
  // "abcde" differs from byte 3.
  return "differ from byte " + std::to_string(i) + " (" + std::to_string(got.size()) + " and " +
         std::to_string(expected.size()) + " bytes)";
}

// The read-ahead holds 64 KB and requests from 16 KB on go straight through: these cross both.
TEST_F(FileStreamTest, ReadsThatStraddleTheReadAhead) {
  const std::string bytes = Pattern(200 * 1024);
  m_dir.Write("big.bin", bytes);
  CFileStream stream(WidePath("big.bin").c_str(), STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  // This repeats the stream's own buffer size. If that changes, this and the step sizes must
  // follow, or the reads no longer land on the edges they name.
  const size_t kReadAhead = 64 * 1024;
  // The steps depend on their order. The first two end at 10 and 65535, the 2-byte read crosses
  // 65536 to reach 65537, and the large one ends at 135537. The last ends at 168307, still inside
  // the 204800 bytes.
  struct Step {
    const char* what;
    size_t size;
  } steps[] = {
      {"a small read fills the read-ahead", 10},
      {"a small read ends one byte before its end", kReadAhead - 11},
      {"a small read takes its last byte and refills", 2},
      {"a large read takes what is buffered and the rest straight through", 70000},
      {"a small read after a direct one", 3},
      {"a read of exactly the direct size", 16 * 1024},
      {"a read one byte under it", 16 * 1024 - 1},
  };
  size_t at = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(FirstDifference(ReadText(&stream, s.size), bytes.substr(at, s.size)), "same");
    at += s.size;
    EXPECT_EQ(stream.Tell(), (LONG)at);
  }
  // Short at the end, whichever road the read takes: the bytes that were there are consumed.
  ASSERT_TRUE(stream.Seek(-5, SEEK_END));
  EXPECT_EQ(ReadText(&stream, 6), "<short>");
  EXPECT_EQ(stream.Tell(), (LONG)bytes.size());
  ASSERT_TRUE(stream.Seek(-5, SEEK_END));
  EXPECT_EQ(ReadText(&stream, 20000), "<short>");
  EXPECT_EQ(stream.Tell(), (LONG)bytes.size());
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(FileStreamTest, SeeksInsideAndOutsideTheReadAhead) {
  const std::string bytes = Pattern(150 * 1024);
  m_dir.Write("seek.bin", bytes);
  CFileStream stream(WidePath("seek.bin").c_str(), STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  // The read-ahead now holds the first 64 KB; every step reads 8 bytes after its seek.
  ASSERT_EQ(ReadText(&stream, 100), bytes.substr(0, 100));
  // The rows run in order on one stream, so relative seeks count from the 8 bytes read after the
  // row before. After 100000 the position is 100008, and -99990 brings it to 18; that read ends at
  // 26, and -27 would go to -1 and fails.
  struct Step {
    const char* what;
    LONG offset;
    int origin;
    LONG expected;  // where the stream stands after the seek; -1: it fails and nothing moves
  } steps[] = {
      {"back inside", -60, SEEK_CUR, 40},
      {"forward inside", 30000, SEEK_SET, 30000},
      {"to the read-ahead's first byte", 0, SEEK_SET, 0},
      {"to its end", 65536, SEEK_SET, 65536},
      {"past it", 100000, SEEK_SET, 100000},
      {"back before it from a later block", -99990, SEEK_CUR, 18},
      {"before the start", -27, SEEK_CUR, -1},
      {"before the start by offset", -1, SEEK_SET, -1},
      {"an unknown origin", 0, 7, -1},
      {"from the end", -1000, SEEK_END, (LONG)bytes.size() - 1000},
      {"past the end", 10, SEEK_END, (LONG)bytes.size() + 10},
  };
  LONG at = 100;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(stream.Seek(s.offset, s.origin), s.expected >= 0);
    // A failed seek leaves the expected position alone, and the read below then shows that the
    // data still comes from there.
    if (s.expected >= 0) at = s.expected;
    ASSERT_EQ(stream.Tell(), at);
    // A seek past the end is allowed, but there is nothing to read there, so only the position is
    // checked.
    if (at + 8 <= (LONG)bytes.size()) {
      ASSERT_EQ(ReadText(&stream, 8), bytes.substr(at, 8));
      at += 8;
    }
  }
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(FileStreamTest, WritesLandWhereTheReadsStopped) {
  m_dir.Write("rw.bin", "abcdefghij");
  CFileStream stream(WidePath("rw.bin").c_str(), STREAM_READ | STREAM_WRITE);
  ASSERT_EQ(stream.Open(), 0);
  EXPECT_EQ(ReadText(&stream, 3), "abc");  // the read-ahead holds the whole file
  // "XY" has to land on "de" at offset 3, although filling the read-ahead took the underlying file
  // further on.
  ASSERT_TRUE(stream.Write("XY", 1, 2));   // no seek between: the stream puts the file in place
  EXPECT_EQ(stream.Tell(), 5);
  EXPECT_EQ(ReadText(&stream, 2), "fg");  // nor between a write and a read
  // The reads and writes so far add up to 7, so "Z" replaces 'h'.
  ASSERT_TRUE(stream.Write("Z", 1, 1));
  ASSERT_TRUE(stream.Seek(0, SEEK_SET));
  // Reading everything again through the same stream shows that no bytes buffered before the
  // writes are served.
  EXPECT_EQ(ReadText(&stream, 10), "abcXYfgZij");
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(FileBytes(Path("rw.bin")), "abcXYfgZij");
}

// Seeded mixes of reads of every size, seeks, tells, size queries and writes, against the bytes
// the file must hold: read-only streams (the stream's own buffering alone) and update streams
// (with the C library's buffer under it for the writes).
TEST_F(FileStreamTest, MixedOperationsMatchThePlainBytes) {
  for (uint32_t start : {4242u, 77u, 123456u}) {
    // The casts give both elements the same type, which the braced list needs for its type to be
    // deduced.
    for (DWORD flags : {(DWORD)STREAM_READ, (DWORD)(STREAM_READ | STREAM_WRITE)}) {
      // The trace names the flags and the seed, which is what it takes to run a failing mix again.
      SCOPED_TRACE("flags " + std::to_string(flags) + ", seed " + std::to_string(start));
      std::string model = Pattern(300 * 1024);
      m_dir.Write("mix.bin", model);
      CFileStream stream(WidePath("mix.bin").c_str(), flags);
      ASSERT_EQ(stream.Open(), 0);
      uint32_t seed = start;
      auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the generator needs no masking. The shift
        // drops the low 8 bits, which repeat after short cycles in a generator of this form.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
      };
      int64_t at = 0;
      for (int step = 0; step < 4000; ++step) {
        // Kinds 0 to 2 are short reads, 3 a read of up to 90000 bytes, 4 and 5 relative seeks, 6
        // and 7 absolute ones, 8 the queries and 9 a write. A read-only stream turns 9 into
        // another long read.
        const uint32_t kind = next() % 10;
        if (kind < 4 || (kind == 9 && !(flags & STREAM_WRITE))) {
          const size_t n = kind < 3 ? 1 + next() % 700 : 1 + next() % 90000;
          // The model decides beforehand whether the read can be met in full; otherwise the
          // expected text is the short marker.
          const bool whole = at + (int64_t)n <= (int64_t)model.size();
          const std::string got = ReadText(&stream, n);
          ASSERT_EQ(FirstDifference(got, whole ? model.substr((size_t)at, n) : "<short>"), "same")
              << "step " << step << ": " << n << " bytes at " << at;
          // A short read consumes what was left; past the end there is nothing to consume.
          if (whole)
            at += (int64_t)n;
          else if (at < (int64_t)model.size())
            at = (int64_t)model.size();
        } else if (kind < 6) {
          // The delta runs from -2000 to 1999. A seek past the end is valid and may be followed by
          // a read or a write there; only a target below 0 fails, and then the position stays.
          const LONG delta = (LONG)(next() % 4000) - 2000;
          const bool ok = at + delta >= 0;
          ASSERT_EQ(stream.Seek(delta, SEEK_CUR), ok) << "step " << step;
          if (ok) at += delta;
        } else if (kind < 8) {
          at = (int64_t)(next() % model.size());
          ASSERT_TRUE(stream.Seek((LONG)at, SEEK_SET));
        } else if (kind == 8) {
          ASSERT_EQ(stream.Tell(), (LONG)at) << "step " << step;
          DWORD left = 0;
          ASSERT_TRUE(stream.GetBytesLeft(&left));
          // Past the end the answer is 0: the plain subtraction would turn negative and wrap to a
          // huge unsigned count.
          ASSERT_EQ(left, at < (int64_t)model.size() ? (DWORD)(model.size() - at) : 0u) << "step " << step;
        } else {
          const std::string text(1 + next() % 40, (char)('A' + next() % 26));
          ASSERT_TRUE(stream.Write(text.data(), 1, (DWORD)text.size())) << "step " << step;
          // The model grows first because replace throws if its start lies past the end. A write
          // beyond the end thus leaves zero bytes in the gap, and the file is expected to hold the
          // same.
          if ((size_t)at + text.size() > model.size()) model.resize((size_t)at + text.size());
          model.replace((size_t)at, text.size(), text);
          at += (int64_t)text.size();
        }
      }
      EXPECT_EQ(stream.Close(), 0);
      // This catches writes that the stream read back correctly but that never reached the file,
      // or reached it at the wrong offset.
      EXPECT_EQ(FirstDifference(FileBytes(Path("mix.bin")), model), "same");
    }
  }
}

// Owns the packer that the streams only borrow. TearDown closes the record before the members are
// destroyed, so the file is no longer open when TempDir goes.
class PackerStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = m_dir.File("s.pak");
    // "one" holds 4 bytes and "two" 3. The order matters: "two" comes last, so reading past it
    // meets the end of the packer, while "one" has another entry behind it.
    ASSERT_TRUE(PackerWriter().Add("one", std::string("\x01\x02\x03\x04", 4)).Add("two", "xyz").WriteTo(path));
    ASSERT_TRUE(OpenPackerRecord(path, &m_record));
  }
  void TearDown() override { ClosePackerRecord(&m_record); }
  TempDir m_dir;
  // Value-initialised, as GoogleTest runs TearDown even when SetUp failed before the record was
  // opened.
  PackerRecord m_record{};
};

TEST_F(PackerStreamTest, OpenTable) {
  // This record is only value-initialised, never opened, so it stands for a packer without a file.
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
  // The stream has no position of its own; it reads from the record's file, which lookups move.
  // Opening it before the lookups shows that it picks up the later position.
  CPackerStream stream(&m_record, STREAM_READ | STREAM_SWAP_READ);
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  // The second lookup overrides the first, so the read returns "xyz".
  ASSERT_EQ(PackerLookup(u"two", &m_record), 0);
  char text[3];
  ASSERT_TRUE(stream.Read(text, 1, 3));
  EXPECT_EQ(std::string(text, 3), "xyz");
  EXPECT_FALSE(stream.Read(text, 1, 1));  // the end of the packer

  // A new lookup also recovers from having hit the end of the file.
  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  BYTE buffer[4];
  ASSERT_TRUE(stream.Read(buffer, 2, 2));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{2, 1, 4, 3}));
  EXPECT_FALSE(stream.Write(buffer, 1, 1));
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  // Tell stays 0 even after the 4 bytes just read, so it cannot serve as a position here.
  EXPECT_EQ(stream.Tell(), 0);
}

TEST_F(PackerStreamTest, CloseLeavesThePackerOpen) {
  CPackerStream stream(&m_record, STREAM_READ);
  ASSERT_EQ(stream.Open(), 0);
  EXPECT_EQ(stream.Close(), 0);
  // Close resets the stream's own flags but leaves the record's file open, so a second stream over
  // the same record can go on reading.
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
  // The count is available before Open, since the block's size is known from construction.
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 6u);
  // Zero elements touch neither the buffer, which may be null, nor the count, so the 4-byte read
  // below leaves 6 - 4 = 2.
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
  // A closed memory stream answers with 0 left, whereas a file stream that is not open refuses the
  // question.
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 0u);
}

TEST_F(FileStreamTest, BytesLeftKeepsThePosition) {
  {
    // The inner block destroys the writer and so flushes the file before the stream opens it.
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
  // Measuring the rest must not move the position: the next byte is still 'd'.
  EXPECT_EQ(text[0], 'd');
  EXPECT_EQ(stream.Close(), 0);
}

TEST_F(PackerStreamTest, BytesLeftEndsWithTheEntry) {
  // The lookup comes before Open because the count is bounded by the entry it selected.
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
  // Overrides just what it needs to be instantiated, so GetBytesLeft is the base version, which
  // reports failure. StreamHolds treats that as a no, even for zero elements.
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
