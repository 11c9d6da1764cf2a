// The four decoders, driven through C3DTextureRaw::MakeFromAddress: every image kind of the
// fixtures, the decoder choice by name, and broken or lying data.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "ImageWriters.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "image/3DTextureRaw.h"

namespace {

using Pixels = std::vector<uint8_t>;

// Holds copies of what the texture reported, so a test can inspect the result after the texture
// itself is gone. The pixel list stays empty when the texture has no buffer.
struct Decoded {
  HRESULT hr = 0;
  int bits = 0, width = 0, height = 0;
  Pixels pixels;
};

class ImageReaders : public testing::Test {
 protected:
  // Runs one decode from start to end on a fresh texture, so no case can see leftovers of the case
  // before it. The name is passed along because it picks the decoder. An empty input still reaches
  // the decoder as a non-null pointer with length 0.
  Decoded Decode(const std::string& bytes, const WCHAR* name) {
    // An exactly sized block, so that a read one byte past the end is caught by the sanitizer.
    std::unique_ptr<BYTE[]> block(new BYTE[bytes.size()]);
    memcpy(block.get(), bytes.data(), bytes.size());
    C3DTextureRaw raw(si.get());
    Decoded d;
    d.hr = raw.MakeFromAddress(block.get(), (DWORD)bytes.size(), name);
    d.bits = raw.m_byBits;
    d.width = raw.m_wWidth;
    d.height = raw.m_wHeight;
    // Rows are taken as tightly packed, with no padding: 2 x 2 at 24 bits gives 12 bytes. The cast
    // comes first so that the whole product is computed in size_t and not in int.
    if (raw.m_pPixels)
      d.pixels.assign(raw.m_pPixels, raw.m_pPixels + (size_t)d.width * d.height * (d.bits / 8));
    return d;
  }

  // googletest builds a new fixture object for each test, so this is shared by the decodes of one
  // test but not between tests.
  std::unique_ptr<SharedInfos> si{new SharedInfos()};
};

// Rows are given top row first and already packed as the bit depth demands, with each row starting
// on a new byte. Palette, transparency and interlacing keep the fixture's defaults until the
// caller sets them.
PngFixture Png(uint32_t w, uint32_t h, int colorType, int bitDepth, Pixels rows) {
  PngFixture f;
  f.width = w;
  f.height = h;
  f.colorType = colorType;
  f.bitDepth = bitDepth;
  f.rows = std::move(rows);
  return f;
}

// Colour fixtures and what they decode to: rows bottom first, 8-bit channels.
struct PngCase {
  const char* name;
  PngFixture fixture;
  // The expected depth tells the channel layout: 8 is grey, 16 grey with alpha, 24 RGB and 32
  // RGBA.
  int bits;
  Pixels expected;
};

std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  // The top row is 1 to 6 and the bottom row 7 to 12. Only the row order is reversed in the
  // result; pixels within a row and channels within a pixel keep their order.
  cases.push_back({"rgb", Png(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                   24, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}});
  cases.push_back({"rgba", Png(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 32,
                   {5, 6, 7, 8, 1, 2, 3, 4}});
  cases.push_back({"grey 8", Png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {10, 20, 30, 40}), 8,
                   {30, 40, 10, 20}});
  // Low depths are packed from the high bit and scale up to the full 0..255 range.
  cases.push_back({"grey 1", Png(3, 2, PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x60}), 8,
                   {0, 255, 255, 255, 0, 255}});
  // 0x60 starts with the bit pairs 01 and 10, so the top row is 1, 2 and scales by 85 to 85, 170.
  // 0xC0 gives 3, 0, which becomes 255, 0 and is stored first.
  cases.push_back({"grey 2", Png(2, 2, PNG_COLOR_TYPE_GRAY, 2, {0x60, 0xC0}), 8,
                   {255, 0, 85, 170}});
  // Four-bit samples scale by 17: 0x1F holds 1 and 15, giving 17 and 255, and 0x80 holds 8 and 0,
  // giving 136 and 0.
  cases.push_back({"grey 4", Png(2, 2, PNG_COLOR_TYPE_GRAY, 4, {0x1F, 0x80}), 8,
                   {136, 0, 17, 255}});
  cases.push_back({"grey alpha", Png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 255, 20, 128}), 16,
                   {10, 255, 20, 128}});
  {
    // The bytes are palette indices: 0, 1 on top and 2, 0 below. The bottom row therefore decodes
    // to blue, red and comes first.
    PngFixture f = Png(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 0});
    f.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The fixture is copied into the list here, so the alpha values set on it afterwards affect
    // only the next case.
    cases.push_back({"palette", f, 24, {0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0}});
    // Entry 2 has no tRNS value, so it is opaque.
    f.paletteAlpha = {0, 128};
    cases.push_back({"palette with tRNS", f, 32,
                     {0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 128}});
    // Two indices share a byte, high half first: 0x21 is entries 2, 1 and 0x02 is entries 0, 2.
    // Without alpha values the result stays at 24 bits.
    PngFixture low = Png(2, 2, PNG_COLOR_TYPE_PALETTE, 4, {0x21, 0x02});
    low.palette = f.palette;
    cases.push_back({"palette 4", low, 24, {255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0}});
  }
  {
    // A single transparent grey adds an alpha channel to the whole picture, taking it from 8 to 16
    // bits. Both pixels of value 20 get alpha 0, the others 255.
    PngFixture f = Png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {10, 20, 30, 20});
    f.hasTransparentColor = true;
    f.transparentGrey = 20;
    cases.push_back({"grey with tRNS", f, 16, {30, 255, 20, 0, 10, 255, 20, 0}});
  }
  {
    // The second pixel matches the transparent colour in all three channels and gets alpha 0; the
    // first matches in none and gets 255.
    PngFixture f = Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    f.hasTransparentColor = true;
    f.transparentRed = 4;
    f.transparentGreen = 5;
    f.transparentBlue = 6;
    cases.push_back({"rgb with tRNS", f, 32, {1, 2, 3, 255, 4, 5, 6, 0}});
  }
  // 16-bit samples keep their high byte: 0x12FF gives 0x12 (rounding would give 0x13).
  cases.push_back({"rgb 16", Png(1, 2, PNG_COLOR_TYPE_RGB, 16,
                                 {0x12, 0xFF, 0x34, 0x80, 0xFF, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x80, 0x00}),
                   24, {0x00, 0x00, 0x80, 0x12, 0x34, 0xFF}});
  cases.push_back({"grey 16", Png(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xFF, 0x01, 0x80}), 8,
                   {0xAB, 0x01}});
  // Alpha is cut down like the colour samples: 0x1090 becomes 0x10.
  cases.push_back({"grey alpha 16",
                   Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x7F, 0xFF, 0x10, 0x90}), 16,
                   {0x7F, 0x10}});
  cases.push_back({"rgba 16", Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                                  {0x01, 0xFF, 0x02, 0xFF, 0x03, 0xFF, 0x04, 0xFF}),
                   32, {1, 2, 3, 4}});
  return cases;
}

TEST_F(ImageReaders, EveryPngKindDecodesToEightBitChannelsBottomRowFirst) {
  for (const PngCase& c : PngCases()) {
    const std::string bytes = WritePngBytes(c.fixture);
    // Stops here if the writer produced nothing, since the decode would then fail for lack of
    // input and say nothing about the decoder.
    ASSERT_FALSE(bytes.empty()) << c.name;
    const Decoded d = Decode(bytes, u"pic.png");
    EXPECT_EQ(d.hr, K_OK) << c.name;
    EXPECT_EQ(d.bits, c.bits) << c.name;
    EXPECT_EQ(d.width, (int)c.fixture.width) << c.name;
    EXPECT_EQ(d.height, (int)c.fixture.height) << c.name;
    EXPECT_EQ(d.pixels, c.expected) << c.name;
  }
}

TEST_F(ImageReaders, InterlacedPngMatchesTheSamePictureWrittenPlain) {
  // 13 x 11 touches every Adam7 pass with partial blocks.
  PngFixture f = Png(13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
  // The factors make neighbouring columns, rows and channels differ, so a misplaced pixel shows
  // up. Pixel (1, 0) is 17, 77, 137, 197; larger sums wrap at 256.
  for (uint32_t y = 0; y < f.height; ++y)
    for (uint32_t x = 0; x < f.width; ++x)
      for (int c = 0; c < 4; ++c) f.rows.push_back((uint8_t)(x * 17 + y * 5 + c * 60));
  Pixels expected;
  // The decrement sits in the condition because y is unsigned: the body sees 10 down to 0 and the
  // loop then ends. Each row is 52 bytes, so row 10 starts at byte 520.
  for (uint32_t y = f.height; y-- > 0;)
    expected.insert(expected.end(), f.rows.begin() + y * f.width * 4,
                    f.rows.begin() + (y + 1) * f.width * 4);

  // Both passes are compared with the same expected pixels, so the plain pass also proves that the
  // expectation itself is right.
  for (bool interlaced : {false, true}) {
    f.interlaced = interlaced;
    const Decoded d = Decode(WritePngBytes(f), u"pic.png");
    EXPECT_EQ(d.hr, K_OK) << interlaced;
    EXPECT_EQ(d.bits, 32) << interlaced;
    EXPECT_EQ(d.pixels, expected) << interlaced;
  }
}

// Builds a valid 4 x 4 RGB picture whose 48 sample bytes all differ. It is the base for the
// damaged files and also the PNG sample of the decoder choice test.
std::string SmallPng() {
  PngFixture f = Png(4, 4, PNG_COLOR_TYPE_RGB, 8, Pixels(48));
  for (size_t i = 0; i < f.rows.size(); ++i) f.rows[i] = (uint8_t)(i * 37);
  return WritePngBytes(f);
}

TEST_F(ImageReaders, BrokenPngsFailWithoutAnImage) {
  const std::string good = SmallPng();
  // The undamaged file has to decode first; otherwise the failures below would prove nothing about
  // the damage.
  ASSERT_EQ(Decode(good, u"a.png").hr, K_OK);

  std::string badFirst = good;
  badFirst[0] = 0x88;
  std::string badSignature = good;
  // Byte 3 is the G of the PNG signature. The first byte is left intact, so this case fails only
  // if the check goes beyond that byte.
  badSignature[3] = 'X';
  std::string badCrc = good;
  // The end chunk takes the last 12 bytes and the checksum before it 4 more, so 20 from the end
  // still falls in chunk data. XOR with a nonzero value is sure to change the byte.
  badCrc[good.size() - 20] ^= 0x55;  // inside the image data

  // Both pictures carry all their pixels, so their size is the only unusual thing about them.
  // 65536 is the smallest value that no longer fits in 16 bits.
  PngFixture wide = Png(70000, 1, PNG_COLOR_TYPE_GRAY, 8, Pixels(70000, 7));
  PngFixture tall = Png(1, 65536, PNG_COLOR_TYPE_GRAY, 8, Pixels(65536, 7));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", good.substr(0, 1)},
      {"seven bytes", good.substr(0, 7)},
      {"signature only", good.substr(0, 8)},
      {"bad first byte", badFirst},
      {"bad signature", badSignature},
      {"cut in the header", good.substr(0, 20)},
      {"cut in the image data", good.substr(0, good.size() - 30)},
      {"cut before the end chunk", good.substr(0, good.size() - 12)},
      {"damaged image data", badCrc},
      {"70000 x 1", WritePngBytes(wide)},
      {"1 x 65536", WritePngBytes(tall)},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.bytes, u"a.png");
    EXPECT_EQ(d.hr, K_FAIL) << c.name;
    // One sum checks that width, height and depth were all left at zero, so a failed decode does
    // not report a half-set image.
    EXPECT_EQ(d.width + d.height + d.bits, 0) << c.name;
    EXPECT_TRUE(d.pixels.empty()) << c.name;
  }
}

TEST_F(ImageReaders, PngHeadersPromisingMoreThanTheDataFailAtOnce) {
  // 65535 x 65535 is 4294836225 pixels, just under 2^32, so a byte count at two or more bytes per
  // pixel no longer fits in 32 bits.
  for (uint32_t side : {20000u, 65535u}) {
    const auto start = std::chrono::steady_clock::now();
    const Decoded d = Decode(WriteLyingPngBytes(side, side), u"lie.png");
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(d.hr, K_FAIL) << side;
    // The limit catches a decoder that works through the promised pixels before it notices the
    // data is missing. The measured time includes building the file.
    EXPECT_LT(seconds, 1.0) << side;
  }
}

// Repeats one pixel value over the whole picture, so the loss from compression stays small and any
// pixel can be checked against the same colour. The value must hold one entry per component.
JpegFixture FlatJpeg(int w, int h, int components, std::vector<uint8_t> value) {
  JpegFixture f;
  f.width = w;
  f.height = h;
  f.components = components;
  for (int i = 0; i < w * h; ++i) f.pixels.insert(f.pixels.end(), value.begin(), value.end());
  return f;
}

// IDCT output differs between libjpeg builds, so colours are compared within a tolerance.
void ExpectNear(const Pixels& actual, size_t offset, std::vector<int> expected, int tolerance,
                const std::string& what) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
  // carries on with its next check.
  ASSERT_GE(actual.size(), offset + expected.size()) << what;
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR((int)actual[offset + k], expected[k], tolerance) << what << " channel " << k;
}

TEST_F(ImageReaders, JpegColourGreyAndProgressiveDecode) {
  const struct {
    const char* name;
    JpegFixture fixture;
    int bits;
    std::vector<int> colour;
  } cases[] = {
      {"colour", FlatJpeg(16, 16, 3, {200, 100, 50}), 24, {200, 100, 50}},
      {"grey", FlatJpeg(16, 16, 1, {77}), 8, {77}},
      {"odd size", FlatJpeg(13, 7, 3, {20, 220, 120}), 24, {20, 220, 120}},
      {"progressive", [] {
         JpegFixture f = FlatJpeg(32, 24, 3, {30, 60, 240});
         f.progressive = true;
         return f;
       }(), 24, {30, 60, 240}},
      {"progressive grey", [] {
         JpegFixture f = FlatJpeg(24, 32, 1, {190});
         f.progressive = true;
         return f;
       }(), 8, {190}},
  };
  for (const auto& c : cases) {
    const std::string bytes = WriteJpegBytes(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.name;
    const Decoded d = Decode(bytes, u"pic.jpg");
    ASSERT_EQ(d.hr, K_OK) << c.name;
    EXPECT_EQ(d.bits, c.bits) << c.name;
    EXPECT_EQ(d.width, c.fixture.width) << c.name;
    EXPECT_EQ(d.height, c.fixture.height) << c.name;
    const size_t pixelBytes = (size_t)c.bits / 8;
    // Checks every seventh pixel. Seven shares no factor with the widths used (13, 16, 24, 32), so
    // the samples move across the columns from row to row.
    for (size_t p = 0; p < (size_t)d.width * d.height; p += 7)
      ExpectNear(d.pixels, p * pixelBytes, c.colour, 4, std::string(c.name) + " pixel " + std::to_string(p));
  }
}

TEST_F(ImageReaders, JpegRowsAreStoredBottomFirst) {
  // Top half red, bottom half blue: the first stored row is blue.
  JpegFixture f = FlatJpeg(16, 16, 3, {0, 0, 0});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Green stays 0 from the flat fill, so only red and blue are written. The halves meet at row
      // 8, on the edge of an 8 x 8 JPEG block.
      uint8_t* p = &f.pixels[(size_t)(y * 16 + x) * 3];
      p[0] = y < 8 ? 255 : 0;
      p[2] = y < 8 ? 0 : 255;
    }
  f.quality = 100;
  const Decoded d = Decode(WriteJpegBytes(f), u"rows.JPG");
  ASSERT_EQ(d.hr, K_OK);
  ExpectNear(d.pixels, 0, {0, 0, 255}, 24, "first stored row");
  // Offset 720 is the first pixel of row 15. The two rows checked are the farthest from the colour
  // border, where blending of the halves matters least.
  ExpectNear(d.pixels, 15 * 16 * 3, {255, 0, 0}, 24, "last stored row");
}

// libjpeg's default error handler ends the process, so reaching the next case after a fatal error
// is part of what is tested here.
TEST_F(ImageReaders, BrokenCmykAndLyingJpegsFailAndTheProcessGoesOn) {
  // Varied pixels make the compressed scan long, so the cut at six tenths of the file lands inside
  // it and not in the headers.
  JpegFixture big = FlatJpeg(64, 64, 3, {0, 0, 0});
  for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = (uint8_t)(i * 13 + i / 200);
  const std::string good = WriteJpegBytes(big);
  ASSERT_EQ(Decode(good, u"a.jpg").hr, K_OK);

  std::string garbage = good.substr(0, 2) + std::string(200, '\x5A');
  // A lossless frame: a process libjpeg refuses with an error.
  std::string lossless = good;
  const size_t frame = good.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // The byte after 0xFF is the marker code: 0xC0 announces a baseline frame, 0xC3 a lossless one.
  // The rest of the file is unchanged.
  lossless[frame + 1] = '\xC3';
  // A quantisation table that ends before its length says.
  std::string badTable = good;
  const size_t table = good.find("\xFF\xDB");
  ASSERT_NE(table, std::string::npos);
  // The two bytes after the marker are the big-endian segment length, which counts itself. A
  // length of 10 leaves 8 bytes, one for the table number and 7 of the 64 values.
  badTable[table + 2] = 0;
  badTable[table + 3] = 10;
  JpegFixture cmyk = FlatJpeg(16, 16, 4, {10, 20, 30, 40});
  JpegFixture ycck = cmyk;
  ycck.ycck = true;
  // Patching the size to 64 x 256 promises four times the pixels the scan holds, while the end
  // marker is still in place.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a jpeg", std::string(64, 'x')},
      {"start marker only", good.substr(0, 2)},
      {"cut in the header", good.substr(0, 100)},
      {"cut mid-scan", good.substr(0, good.size() * 6 / 10)},
      {"cut before the end marker", good.substr(0, good.size() - 2)},
      {"garbage after the start marker", garbage},
      {"lossless process", lossless},
      {"bad table length", badTable},
      {"scan ends early with an end marker", PatchJpegSize(good, 64, 256)},
      {"size far beyond the data", PatchJpegSize(good, 65000, 65000)},
      {"cmyk", WriteJpegBytes(cmyk)},
      {"ycck", WriteJpegBytes(ycck)},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const Decoded d = Decode(c.bytes, u"a.jpg");
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(d.hr, K_FAIL) << c.name;
    EXPECT_EQ(d.width + d.height + d.bits, 0) << c.name;
    EXPECT_LT(seconds, 1.0) << c.name;
  }
}

// A failing case expects zero for depth and size and no pixels, so the same checks serve good and
// bad files.
struct TgaCase {
  const char* name;
  std::string bytes;
  HRESULT hr;
  int bits, width, height;
  Pixels expected;
};

TEST_F(ImageReaders, TgaTable) {
  // In run-length data a packet byte holds the pixel count minus one in its low seven bits, and
  // the high bit marks a repeat. 0x81 repeats one pixel twice, 0x00 is one literal pixel, and 0x83
  // fills a whole 2 x 2 image across its rows. 0x82 after one literal makes four pixels where
  // three fit, so it fails. Rows are expected in file order, not reversed as for PNG and JPEG.
  const TgaCase cases[] = {
      {"24 uncompressed, BGR to RGB", TgaHeader(2, 2, 1, 24) + Bytes({1, 2, 3, 4, 5, 6}), K_OK, 24,
       2, 1, {3, 2, 1, 6, 5, 4}},
      {"32 uncompressed keeps file row order", TgaHeader(2, 1, 2, 32) + Bytes({1, 2, 3, 4, 5, 6, 7, 8}),
       K_OK, 32, 1, 2, {3, 2, 1, 4, 7, 6, 5, 8}},
      {"top-left origin bit is ignored",
       TgaHeader(2, 1, 2, 24, 0x20) + Bytes({1, 2, 3, 4, 5, 6}), K_OK, 24, 1, 2,
       {3, 2, 1, 6, 5, 4}},
      {"extra bytes after the pixels", TgaHeader(2, 1, 1, 24) + Bytes({1, 2, 3, 9, 9}), K_OK, 24,
       1, 1, {3, 2, 1}},
      {"run-length, repeat then literal",
       TgaHeader(10, 3, 1, 24) + Bytes({0x81, 1, 2, 3, 0x00, 4, 5, 6}), K_OK, 24, 3, 1,
       {3, 2, 1, 3, 2, 1, 6, 5, 4}},
      {"run-length 32, literal then repeat",
       TgaHeader(10, 2, 2, 32) + Bytes({0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 9, 10, 11, 12}), K_OK,
       32, 2, 2, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 11, 10, 9, 12}},
      {"run-length packets cross rows",
       TgaHeader(10, 2, 2, 24) + Bytes({0x83, 7, 8, 9}), K_OK, 24, 2, 2,
       {9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7}},
      {"run-length, last packet one pixel too many",
       TgaHeader(10, 3, 1, 24) + Bytes({0x00, 1, 2, 3, 0x82, 4, 5, 6}), K_FAIL, 0, 0, 0, {}},
      {"run-length, literal packet too long",
       TgaHeader(10, 2, 1, 24) + Bytes({0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}), K_FAIL, 0, 0, 0, {}},
      {"run-length, data ends in a packet",
       TgaHeader(10, 3, 1, 24) + Bytes({0x02, 1, 2, 3, 4, 5}), K_FAIL, 0, 0, 0, {}},
      {"run-length, data ends between packets",
       TgaHeader(10, 3, 1, 24) + Bytes({0x80, 1, 2, 3}), K_FAIL, 0, 0, 0, {}},
      {"colour-mapped", TgaHeader(1, 1, 1, 24) + Bytes({1, 2, 3}), K_FAIL, 0, 0, 0, {}},
      {"grey", TgaHeader(3, 1, 1, 24) + Bytes({1, 2, 3}), K_FAIL, 0, 0, 0, {}},
      {"image identifier", [] {
         std::string h = TgaHeader(2, 1, 1, 24);
         // Byte 0 of the header is the length of the identifier that sits between header and
         // pixels. The extra 0 in the data is that identifier, so the file is well formed and
         // still has to be refused.
         h[0] = 1;
         return h + Bytes({0, 1, 2, 3});
       }(), K_FAIL, 0, 0, 0, {}},
      {"16 bits", TgaHeader(2, 1, 1, 16) + Bytes({1, 2}), K_FAIL, 0, 0, 0, {}},
      {"width 0", TgaHeader(2, 0, 1, 24) + Bytes({1, 2, 3}), K_FAIL, 0, 0, 0, {}},
      {"height 0", TgaHeader(2, 1, 0, 24) + Bytes({1, 2, 3}), K_FAIL, 0, 0, 0, {}},
      {"header only", TgaHeader(2, 1, 1, 24), K_FAIL, 0, 0, 0, {}},
      {"header cut", TgaHeader(2, 1, 1, 24).substr(0, 17), K_FAIL, 0, 0, 0, {}},
      {"empty", "", K_FAIL, 0, 0, 0, {}},
      {"pixels cut", TgaHeader(2, 2, 2, 24) + std::string(11, '\1'), K_FAIL, 0, 0, 0, {}},
      {"huge size, few pixels", TgaHeader(2, 65535, 65535, 32) + std::string(64, '\1'), K_FAIL, 0,
       0, 0, {}},
      {"huge run-length size, few packets",
       TgaHeader(10, 65535, 65535, 32) + Bytes({0xFF, 1, 2, 3, 4}), K_FAIL, 0, 0, 0, {}},
  };
  for (const TgaCase& c : cases) {
    const Decoded d = Decode(c.bytes, u"pic.tga");
    EXPECT_EQ(d.hr, c.hr) << c.name;
    EXPECT_EQ(d.bits, c.bits) << c.name;
    EXPECT_EQ(d.width, c.width) << c.name;
    EXPECT_EQ(d.height, c.height) << c.name;
    EXPECT_EQ(d.pixels, c.expected) << c.name;
  }
}

TEST_F(ImageReaders, RawTextureMustBeExactly256By256Rgb) {
  const std::string bytes = RawTextureBytes();
  const Decoded d = Decode(bytes, u"pic.raw");
  ASSERT_EQ(d.hr, K_OK);
  EXPECT_EQ(d.bits, 24);
  EXPECT_EQ(d.width, 256);
  EXPECT_EQ(d.height, 256);
  // The file has no header, and its bytes come out unchanged, with neither rows nor channels
  // reordered.
  EXPECT_EQ(d.pixels, Pixels(bytes.begin(), bytes.end()));

  // The only accepted length is 256 * 256 * 3 = 196608. The sizes include one byte less, one byte
  // more and exactly double, so neither a minimum nor a multiple is enough.
  for (size_t size : {size_t(0), size_t(3), size_t(196607), size_t(196609), size_t(196608 * 2)}) {
    const Decoded bad = Decode(RawTextureBytes(size), u"pic.RAW");
    EXPECT_EQ(bad.hr, K_FAIL) << size;
    EXPECT_TRUE(bad.pixels.empty()) << size;
  }
}

enum Kind { NONE, TGA, PNG, JPEG, RAW };

TEST_F(ImageReaders, DecoderIsChosenByCaseSensitiveSubstringInOrder) {
  JpegFixture jf = FlatJpeg(8, 8, 3, {1, 2, 3});
  // Samples and kinds run in parallel: the sample at index k is valid only for the decoder in
  // kinds[k].
  const std::string samples[] = {TgaHeader(2, 1, 1, 24) + Bytes({1, 2, 3}), SmallPng(),
                                 WriteJpegBytes(jf), RawTextureBytes()};
  const Kind kinds[] = {TGA, PNG, JPEG, RAW};
  // The double names fix the order of the checks: TGA wins over PNG on either side, PNG over JPEG,
  // and JPEG over RAW. The match covers the whole path, so a folder called d.jpg decides for a
  // .raw file.
  const struct {
    const WCHAR* name;
    Kind kind;
  } cases[] = {
      {u"a.tga", TGA},       {u"a.TGA", TGA},         {u"a.png", PNG},
      {u"a.PNG", PNG},       {u"a.Png", NONE},        {u"a.jpg", JPEG},
      {u"a.JPG", JPEG},      {u"a.jpeg", NONE},       {u"a.Jpg", NONE},
      {u"a.raw", RAW},       {u"a.RAW", RAW},         {u"a.tga.png", TGA},
      {u"a.png.tga", TGA},   {u"x.png.jpg", PNG},     {u"d.jpg/pic.raw", JPEG},
      {u"a.pngg", PNG},      {u"a.png.bak", PNG},     {u"noext", NONE},
      {u"", NONE},           {nullptr, NONE},         {u"a.tgA", NONE},
  };
  for (const auto& c : cases) {
    Kind decodedAs = NONE;
    // The chosen decoder can't be seen directly, so each name is tried with all four samples, and
    // the one that decodes reveals it. If none does, the result stays NONE.
    for (int k = 0; k < 4; ++k) {
      if (Decode(samples[k], c.name).hr != K_OK) continue;
      EXPECT_EQ(decodedAs, NONE) << "two decoders accept one sample";
      decodedAs = kinds[k];
    }
    const std::u16string name = c.name ? c.name : u"(null)";
    EXPECT_EQ(decodedAs, c.kind) << std::string(name.begin(), name.end());
  }
}

}  // namespace
