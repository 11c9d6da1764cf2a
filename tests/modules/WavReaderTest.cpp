// The RIFF/WAVE reader and the mmio calls under it, on fixture files in a temporary folder.
#include <gtest/gtest.h>

#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

#include "ResultCodes.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "WideStrings.h"
#include "audio_dsound/WavReader.h"

namespace {

// Takes ints so that a value above 0x7F, such as 0xF9, needs no cast at the call. Each is narrowed
// to one byte, and a zero is kept because the string grows by appending.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Reads all the data of an open reader in pieces of `piece` bytes.
std::string ReadAll(CWavReader& reader, DWORD piece) {
  std::string out;
  std::vector<BYTE> buffer(piece);
  for (;;) {
    DWORD got = 0;
    EXPECT_EQ(reader.Read(buffer.data(), piece, &got), K_OK);
    // The end of the data arrives as a successful read of zero bytes, not as an error code. The
    // check above is non-fatal, so this break also ends the loop when a read fails with nothing
    // delivered.
    if (got == 0) break;
    out.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  return out;
}

const std::string kStereo16 = wav::Tone(2, 44100, 16, 300, 1000.0, 0.5);
const std::string kMono8 = wav::Tone(1, 22050, 8, 301, 440.0, 0.8);
const std::string kMono16 = wav::Ramp16(150);

// One file and what the reader must report for it. The size and data.size() differ just in the
// truncated case, where the data stops inside a frame.
struct LoadCase {
  const char* name;
  std::string file;
  WORD tag, channels;
  DWORD rate;
  WORD bits;
  WORD cbSize;
  std::string extra;    // the format's extra bytes
  DWORD size;           // m_dwSize
  std::string data;     // what Read delivers
};

std::vector<LoadCase> LoadCases() {
  // Sixteen bytes of fields, a two-byte extra size holding 2, then those two bytes: a format chunk
  // of 20 bytes.
  const std::string adpcmFmt = wav::FormatFields(0x11, 1, 22050, 4) + wav::Le16(2) + Bytes({0xF9, 0x01});
  const std::string floatFmt = wav::FormatFields(3, 1, 44100, 32);
  // 101 bytes are 50 whole 16-bit mono frames and half of the next, so the expected size rounds up
  // to 51 * 2 = 102 while Read delivers 101.
  const std::string truncatedData = kMono16.substr(0, 101);
  return {
      {"16-bit stereo 44.1 kHz", wav::PcmFile(2, 44100, 16, kStereo16), 1, 2, 44100, 16, 0, "",
       DWORD(kStereo16.size()), kStereo16},
      {"8-bit mono 22.05 kHz with an odd data size", wav::PcmFile(1, 22050, 8, kMono8), 1, 1, 22050, 8, 0, "",
       DWORD(kMono8.size()), kMono8},
      {"other chunks around, odd-sized ones padded",
       wav::Riff("WAVE", wav::Chunk("LIST", "INFOabc") + wav::PcmFormatChunk(1, 11025, 16) +
                             wav::Chunk("fact", "xyz") + wav::Chunk("data", kMono16) + wav::Chunk("cue ", "1")),
       1, 1, 11025, 16, 0, "", DWORD(kMono16.size()), kMono16},
      {"PCM with an 18-byte format chunk",
       wav::Riff("WAVE", wav::Chunk("fmt ", wav::FormatFields(1, 1, 8000, 16) + wav::Le16(0)) +
                             wav::Chunk("data", kMono16)),
       1, 1, 8000, 16, 0, "", DWORD(kMono16.size()), kMono16},
      {"non-PCM (tag 0x11) with two extra bytes",
       wav::Riff("WAVE", wav::Chunk("fmt ", adpcmFmt) + wav::Chunk("data", "0123456789")), 0x11, 1, 22050, 4, 2,
       Bytes({0xF9, 0x01}), 10, "0123456789"},
      // A 16-byte chunk has no extra-size field: reading one would take "da" of "data".
      {"non-PCM in a 16-byte format chunk",
       wav::Riff("WAVE", wav::Chunk("fmt ", floatFmt) + wav::Chunk("data", "abcdefgh")), 3, 1, 44100, 32, 0, "",
       8, "abcdefgh"},
      {"an extra size beyond its chunk is cut to the chunk",
       wav::Riff("WAVE", wav::Chunk("fmt ", wav::FormatFields(2, 1, 22050, 4) + wav::Le16(0xFFFF) + "XY") +
                             wav::Chunk("data", "0123")),
       2, 1, 22050, 4, 2, "XY", 4, "0123"},
      // The buffer takes the whole frames present, the cut one completed with silence later.
      {"a data chunk longer than the file",
       wav::Riff("WAVE", wav::PcmFormatChunk(1, 44100, 16) + wav::ChunkSized("data", 1000000, truncatedData)), 1, 1,
       44100, 16, 0, "", 102, truncatedData},
  };
}

// Each case gets a new reader but the same file name, so the reader has to be finished with the
// file before the next case overwrites it. A failed ASSERT leaves the whole test, and the
// remaining cases do not run.
TEST(WavReaderTest, LoadsHeadersAndData) {
  TempDir dir;
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    dir.Write("sound.wav", c.file);
    CWavReader reader;
    ASSERT_EQ(reader.Create(), K_OK);
    ASSERT_EQ(reader.OpenFile(WideFromBytes(dir.File("sound.wav")).c_str()), K_OK);
    ASSERT_NE(reader.m_pwfx, nullptr);
    const WAVEFORMATEX& f = *reader.m_pwfx;
    EXPECT_EQ(f.wFormatTag, c.tag);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nSamplesPerSec, c.rate);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    // The product is taken before the division: 2 * 16 / 8 gives 4, and the mono four-bit formats
    // give 1 * 4 / 8 = 0.
    EXPECT_EQ(f.nBlockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(f.cbSize, c.cbSize);
    // The extra bytes lie directly behind the structure in the same block, so m_pwfx + 1 points at
    // the first of them and cbSize tells how many may be read.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.m_pwfx + 1), f.cbSize), c.extra);
    EXPECT_EQ(reader.m_dwSize, c.size);
    EXPECT_EQ(ReadAll(reader, 64), c.data);
    EXPECT_EQ(reader.Rewind(), K_OK);
    // Pieces of 7 bytes split 16-bit samples between two reads. Getting the same bytes again also
    // shows that Rewind returns to the start of the data and not of the file.
    EXPECT_EQ(ReadAll(reader, 7), c.data);
    // The reference f points into the format that Close gives up, so nothing may use it from here
    // on.
    reader.Close();
    EXPECT_EQ(reader.m_pwfx, nullptr);
  }
}

// Every file here must fail in OpenFile itself, not at the first Read. An empty data chunk is
// refused just like a missing one.
TEST(WavReaderTest, RefusesBrokenFiles) {
  const std::string fmt = wav::PcmFormatChunk(1, 22050, 8);
  // Two cases depend on exact sizes. The file ending inside the format chunk keeps 12 bytes of
  // RIFF header and form, 8 of chunk header and 10 of format data. The cut format chunk declares
  // 28 bytes (16 of fields, 2 of extra size, 10 of extra data) but holds 20.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"an empty file", ""},
      {"not RIFF", "RIFX" + wav::Le32(4) + "WAVE" + fmt + wav::Chunk("data", "1234")},
      {"RIFF of another form", wav::Riff("AVI ", fmt + wav::Chunk("data", "1234"))},
      {"no format chunk", wav::Riff("WAVE", wav::Chunk("data", "1234"))},
      {"a format chunk shorter than 16 bytes",
       wav::Riff("WAVE", wav::Chunk("fmt ", wav::FormatFields(1, 1, 22050, 8).substr(0, 14)) +
                             wav::Chunk("data", "1234"))},
      {"a file ending inside the format chunk", wav::Riff("WAVE", fmt).substr(0, 12 + 8 + 10)},
      {"a format chunk cut by the end of the file",
       wav::Riff("WAVE", wav::ChunkSized("fmt ", 28, wav::FormatFields(2, 1, 22050, 4) + wav::Le16(10) + "ab"))},
      {"no data chunk", wav::Riff("WAVE", fmt + wav::Chunk("fact", "1234"))},
      {"an empty data chunk", wav::Riff("WAVE", fmt + wav::Chunk("data", ""))},
      {"a data chunk outside the RIFF chunk", wav::Riff("WAVE", fmt) + wav::Chunk("data", "1234")},
      {"a chunk size running past the file before the data",
       wav::Riff("WAVE", fmt + wav::ChunkSized("junk", 0xFFFFFFF0u, "") + wav::Chunk("data", "1234"))},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("bad.wav", c.file);
    CWavReader reader;
    EXPECT_EQ(reader.OpenFile(WideFromBytes(dir.File("bad.wav")).c_str()), K_FAIL);
    // A refused file must leave neither a format nor an open handle behind, even when the failure
    // comes after the format chunk was read.
    EXPECT_EQ(reader.m_pwfx, nullptr);
    EXPECT_EQ(reader.m_hmmio, nullptr);
    // Starts at 1 so that the zero expected below proves that a failing Read writes the count.
    DWORD got = 1;
    BYTE byte;
    EXPECT_EQ(reader.Read(&byte, 1, &got), K_FAIL);
    EXPECT_EQ(got, 0u);
  }
  CWavReader reader;
  EXPECT_EQ(reader.OpenFile(WideFromBytes(dir.File("missing.wav")).c_str()), K_FAIL);
  EXPECT_EQ(reader.OpenFile(nullptr), K_FAIL);
}

// OpenFile is called without Create here, and the same reader then goes through the end of its
// data, a rewind and a second file.
TEST(WavReaderTest, ReadsAcrossTheFileBufferAndStopsAtTheChunk) {
  // More than the mmio buffer, with a chunk after the data that must not be read.
  const std::string samples = wav::Ramp16(10000);
  TempDir dir;
  dir.Write("long.wav",
            wav::Riff("WAVE", wav::PcmFormatChunk(1, 44100, 16) + wav::Chunk("data", samples) +
                                  wav::Chunk("LIST", "INFOtrailer")));
  CWavReader reader;
  ASSERT_EQ(reader.OpenFile(WideFromBytes(dir.File("long.wav")).c_str()), K_OK);
  EXPECT_EQ(ReadAll(reader, 333), samples);
  // Reading at the end is no error: it succeeds and sets the count to zero, which the starting
  // value of 5 makes visible.
  DWORD got = 5;
  BYTE byte;
  EXPECT_EQ(reader.Read(&byte, 1, &got), K_OK);
  EXPECT_EQ(got, 0u);

  // One read bigger than the data is cut at its end.
  ASSERT_EQ(reader.Rewind(), K_OK);
  // The 100 bytes of spare room would take in the start of the LIST chunk if Read did not stop at
  // the end of the data chunk.
  std::vector<BYTE> all(samples.size() + 100);
  ASSERT_EQ(reader.Read(all.data(), DWORD(all.size()), &got), K_OK);
  EXPECT_EQ(got, samples.size());
  EXPECT_EQ(0, memcmp(all.data(), samples.data(), samples.size()));

  // Opening another file replaces the first.
  dir.Write("short.wav", wav::PcmFile(1, 8000, 8, "xyz"));
  // No Close comes before this second OpenFile, so the reader has to drop the old format and
  // position by itself. The three data bytes then arrive as a piece of 2 and a piece of 1.
  ASSERT_EQ(reader.OpenFile(WideFromBytes(dir.File("short.wav")).c_str()), K_OK);
  EXPECT_EQ(reader.m_pwfx->nSamplesPerSec, 8000u);
  EXPECT_EQ(ReadAll(reader, 2), "xyz");
}

TEST(WavReaderTest, MemoryAndPackerSources) {
  // Declared before the reader and therefore destroyed after it, so the bytes stay valid for as
  // long as the reader may look at them.
  const std::string block = "0123456789";
  CWavReader reader;
  ASSERT_EQ(reader.OpenMemory(reinterpret_cast<const BYTE*>(block.data()), DWORD(block.size())), K_OK);
  // A memory source is taken as bare sample data: no header is parsed, there is no format, and all
  // ten bytes come back.
  EXPECT_EQ(reader.m_pwfx, nullptr);
  EXPECT_EQ(ReadAll(reader, 4), block);
  EXPECT_EQ(reader.Rewind(), K_OK);
  EXPECT_EQ(ReadAll(reader, 3), block);
  reader.Close();
  PackerRecord record = {};
  EXPECT_EQ(reader.OpenPacker(&record), K_FAIL);
}

// ---- the mmio calls themselves ------------------------------------------------------------

class MmioTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file, so a test closes one handle before it opens the next. The
  // name is kept as a member because mmioOpenW takes a writable string pointer.
  HMMIO Open(const std::string& bytes, DWORD flags = MMIO_ALLOCBUF, LPMMIOINFO info = nullptr) {
    m_dir.Write("f.bin", bytes);
    m_path = WideFromBytes(m_dir.File("f.bin"));
    return mmioOpenW(m_path.data(), info, flags);
  }
  // The fixture is constructed anew for each test, so no file is carried over from one test to
  // another.
  TempDir m_dir;
  std::u16string m_path;
};

TEST_F(MmioTest, DescendsIntoChunksAndAscendsPastPadding) {
  // Offsets in this file: RIFF header and form 0 to 11, "odd " header 12, its data 20 to 22, pad
  // byte 23, "next" header 24, its data 32 and 33, "tail" from 34.
  const std::string file = wav::Riff("WAVE", wav::Chunk("odd ", "abc") + wav::Chunk("next", "12")) + "tail";
  HMMIO h = Open(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff = {};
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
  EXPECT_EQ(riff.dwDataOffset, 8u);
  // The form type takes 4 bytes, "odd " takes 8 + 3 and a pad byte, "next" takes 8 + 2. The RIFF
  // chunk therefore ends at 8 + 26 = 34, just before "tail".
  EXPECT_EQ(riff.cksize, 4u + 12u + 10u);

  MMCKINFO odd = {};
  ASSERT_EQ(mmioDescend(h, &odd, &riff, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(odd.ckid, mmioFOURCC('o', 'd', 'd', ' '));
  EXPECT_EQ(odd.cksize, 3u);
  EXPECT_EQ(odd.dwDataOffset, 20u);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 20);
  // Ascending goes to the end of the chunk rounded up to an even offset: 20 + 3 = 23 becomes 24.
  // Without the rounding the next header would be read one byte early.
  ASSERT_EQ(mmioAscend(h, &odd, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 24);  // past the pad byte

  MMCKINFO next = {};
  ASSERT_EQ(mmioDescend(h, &next, &riff, 0), MMSYSERR_NOERROR);
  char two[2];
  EXPECT_EQ(mmioRead(h, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "12");

  // Searching stops at the parent's end, even with bytes after it.
  MMCKINFO want = {};
  want.ckid = mmioFOURCC('t', 'a', 'i', 'l');
  // Offset 12 is the first child header, just behind the form type. A search starts at the current
  // position, so each one below needs its own seek.
  mmioSeek(h, 12, SEEK_SET);
  EXPECT_EQ(mmioDescend(h, &want, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioSeek(h, 12, SEEK_SET);
  want.ckid = mmioFOURCC('n', 'e', 'x', 't');
  EXPECT_EQ(mmioDescend(h, &want, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(want.dwDataOffset, 32u);
  // A RIFF chunk of another form is not found by MMIO_FINDRIFF.
  mmioSeek(h, 0, SEEK_SET);
  MMCKINFO form = {};
  // MMIO_FINDRIFF takes the wanted form from fccType, whereas MMIO_FINDCHUNK takes the wanted id
  // from ckid.
  form.fccType = mmioFOURCC('A', 'V', 'I', ' ');
  EXPECT_EQ(mmioDescend(h, &form, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
}

// With no parent chunk given, the file's end is the one bound on these searches. Each must finish
// with "not found" instead of looping or wrapping around: a zero-sized chunk still has to move the
// search on by its 8 header bytes.
TEST_F(MmioTest, LyingSizesEndTheSearch) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a size past the end", wav::ChunkSized("junk", 0xFFFFFFFFu, "abc")},
      {"a header cut short", std::string("jun")},
      {"zero-sized chunks to the end", wav::Chunk("a   ", "") + wav::Chunk("b   ", "") + "c"},
      {"a RIFF header without its form", std::string("RIFF") + wav::Le32(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HMMIO h = Open(c.file);
    ASSERT_NE(h, nullptr);
    // Cleared for each case, because mmioDescend uses this structure for its results as well as
    // for the wanted id.
    MMCKINFO want = {};
    want.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(h, &want, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
  }
}

TEST_F(MmioTest, BufferAccessAdvancesToAnEmptyBufferAtTheEnd) {
  std::string bytes(20000, '\0');
  // The pattern repeats every 256 bytes and 4096 is a multiple of that, so full buffers look
  // alike; the lBufOffset check in the loop is what tells them apart.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  MMIOINFO open = {};
  open.cchBuffer = 4096;
  HMMIO h = Open(bytes, MMIO_ALLOCBUF, &open);
  ASSERT_NE(h, nullptr);
  MMIOINFO info;
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(info.cchBuffer, 4096);
  // Nothing has been read yet, so the two pointers are equal and the loop below begins with an
  // advance.
  EXPECT_EQ(info.pchNext, info.pchEndRead);
  std::string seen;
  int advances = 0;
  for (;;) {
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      ++advances;
      // An advance at the end of the file still succeeds. Pointers that stay equal after it are
      // the sign that no bytes are left.
      if (info.pchNext == info.pchEndRead) break;
      EXPECT_EQ(info.lBufOffset, LONG(seen.size()));
    }
    // This moves the pointer in the local copy alone. The handle learns of it through mmioAdvance
    // or mmioSetInfo, which is why mmioSetInfo comes before the seek that checks the position.
    seen += *info.pchNext++;
  }
  EXPECT_EQ(seen, bytes);
  // Four full buffers cover 4 * 4096 = 16384 bytes and the fifth holds the other 3616.
  EXPECT_EQ(advances, 6);  // five fills and the empty one
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 20000);

  // Handing back a pointer outside the buffer is refused.
  mmioSeek(h, 100, SEEK_SET);
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  MMIOINFO bad = info;
  bad.pchNext = info.pchBuffer + info.cchBuffer + 1;
  EXPECT_EQ(mmioSetInfo(h, &bad, 0), MMSYSERR_INVALPARAM);

  // Reads and seeks share the buffer's position.
  char piece[3];
  EXPECT_EQ(mmioSeek(h, -5, SEEK_END), 19995);
  EXPECT_EQ(mmioRead(h, piece, 3), 3);
  EXPECT_EQ(std::string(piece, 3), bytes.substr(19995, 3));
  // Five bytes were left after the seek: the first read took three, this one gets the remaining
  // two, and the next gets none.
  EXPECT_EQ(mmioRead(h, piece, 3), 2);
  EXPECT_EQ(mmioRead(h, piece, 3), 0);
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
}

TEST_F(MmioTest, UnbufferedHandlesAndRefusals) {
  // Without MMIO_ALLOCBUF the handle has no buffer, so mmioAdvance is refused while seeks and
  // reads still work.
  HMMIO h = Open("abcdef", MMIO_READ);
  ASSERT_NE(h, nullptr);
  MMIOINFO info;
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(info.pchBuffer, nullptr);
  EXPECT_EQ(mmioAdvance(h, &info, MMIO_READ), MMIOERR_UNBUFFERED);
  char text[6];
  EXPECT_EQ(mmioSeek(h, 2, SEEK_SET), 2);
  // Six bytes are asked for at offset 2 of a six-byte file, so the count returned is the four that
  // remain.
  EXPECT_EQ(mmioRead(h, text, 6), 4);
  EXPECT_EQ(std::string(text, 4), "cdef");
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  // A closed handle is refused rather than used.
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(mmioRead(h, text, 1), -1);

  MMIOINFO result = {};
  // Opening for writing fails, and the reason comes back in wErrorRet of the structure that was
  // passed in.
  EXPECT_EQ(Open("x", MMIO_WRITE, &result), nullptr);
  EXPECT_NE(result.wErrorRet, 0u);
  std::u16string missing = WideFromBytes(m_dir.File("missing.wav"));
  // Cleared so that the error left by the previous open cannot satisfy the check below.
  result = {};
  EXPECT_EQ(mmioOpenW(missing.data(), &result, MMIO_ALLOCBUF), nullptr);
  EXPECT_EQ(result.wErrorRet, UINT(MMIOERR_FILENOTFOUND));
}

// The first letter goes into the lowest byte: 'R' is 0x52 and ends the number 0x46464952. On a
// little-endian machine an id read from a file as a DWORD can thus be compared directly.
TEST(MmioFourccTest, PacksLettersLowFirst) {
  EXPECT_EQ(mmioFOURCC('R', 'I', 'F', 'F'), 0x46464952u);
  EXPECT_EQ(mmioFOURCC('f', 'm', 't', ' '), 0x20746D66u);
  EXPECT_EQ(MMIO_ALLOCBUF, 0x00010000);
  EXPECT_EQ(MMIO_FINDCHUNK, 0x0010);
}

}  // namespace
