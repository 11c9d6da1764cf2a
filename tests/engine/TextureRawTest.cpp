// C3DTextureRaw itself: pixel ownership, the power-of-two rule, the box-filter shrink, the
// PNG writer and the loads from file and packer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "ImageWriters.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "image/3DTextureRaw.h"

namespace {

using Pixels = std::vector<uint8_t>;

// Returns a copy, so a result stays valid after the image is released or replaced. The size comes
// from the image's own fields with no row padding: 1 x 2 at 24 bits is 1 * 2 * 3 = 6 bytes. An
// image without pixels gives an empty vector.
Pixels PixelsOf(const C3DTextureRaw& raw) {
  if (!raw.m_pPixels) return {};
  return Pixels(raw.m_pPixels,
                raw.m_pPixels + (size_t)raw.m_wWidth * raw.m_wHeight * (raw.m_byBits / 8));
}

// An uncompressed 24-bit TGA of any size, pixel (x, y) in file order = (x, y, x + y) as RGB.
std::string TgaOfSize(uint16_t w, uint16_t h) {
  std::string bytes = TgaHeader(2, w, h, 24);
  // TGA stores blue first, so the blue value x + y leads and the red value x comes last. The masks
  // keep each value in one byte: x = 299 is written as 43.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bytes += Bytes({(x + y) & 0xFF, y & 0xFF, x & 0xFF});
  return bytes;
}

// Each test gets a new fixture, so the switches and maximum sizes it sets in the shared infos do
// not reach the next test.
class TextureRaw : public testing::Test {
 protected:
  std::unique_ptr<SharedInfos> si{new SharedInfos()};
  TempDir dir;
};

TEST_F(TextureRaw, CopyAttachAndReleaseOwnThePixels) {
  C3DTextureRaw raw(si.get());
  EXPECT_EQ(raw.Create(), K_OK);
  Pixels source = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(raw.CopyFromPixels(1, 2, 24, source.data()), K_OK);
  // Changing the source after the copy shows that the image holds its own bytes and not the
  // caller's pointer.
  source[0] = 99;
  EXPECT_EQ(raw.m_wWidth, 1);
  EXPECT_EQ(raw.m_wHeight, 2);
  EXPECT_EQ(raw.m_byBits, 24);
  EXPECT_EQ(PixelsOf(raw), (Pixels{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(raw.CopyFromPixels(2, 2, 8, nullptr), K_FAIL);
  EXPECT_EQ(PixelsOf(raw), (Pixels{1, 2, 3, 4, 5, 6})) << "a failed copy keeps the image";

  // The block comes from malloc and is not freed here: AttachPixels takes over the pointer itself,
  // unlike CopyFromPixels, which duplicates the bytes.
  BYTE* block = static_cast<BYTE*>(malloc(2));
  block[0] = 7;
  block[1] = 8;
  ASSERT_EQ(raw.AttachPixels(2, 1, 8, block), K_OK);
  EXPECT_EQ(raw.m_pPixels, block);
  EXPECT_EQ(PixelsOf(raw), (Pixels{7, 8}));

  EXPECT_EQ(raw.Release(), K_OK);
  EXPECT_EQ(raw.m_pPixels, nullptr);
  // The three fields are unsigned, so their sum can be 0 only when each of them is 0.
  EXPECT_EQ(raw.m_wWidth + raw.m_wHeight + raw.m_byBits, 0);
}

enum Source { MEMORY, FILE_ON_DISK, PACKER };

// What is left of a load once the local raw image in Load is gone; the pixels are not kept.
struct LoadResult {
  HRESULT hr;
  int width, height;
};

class TextureRawLoads : public TextureRaw {
 protected:
  // Sends the same bytes through one of the three entry points, so that a table can compare them.
  // The name matters in every route, because its extension picks the decoder.
  LoadResult Load(Source source, const std::string& bytes, const std::string& name) {
    C3DTextureRaw raw(si.get());
    HRESULT hr = K_FAIL;
    if (source == MEMORY) {
      const std::u16string wide = WideFromBytes(name);
      hr = raw.MakeFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(),
                               wide.c_str());
    } else if (source == FILE_ON_DISK) {
      dir.Write(name, bytes);
      hr = raw.LoadFromFile(WideFromBytes(dir.File(name)).c_str());
    } else {
      PackerWriter packer;
      // The neighbours put the wanted entry away from the start and the end of the packer, so the
      // load has to use the position and size that PackerLookup left in the record.
      packer.Add("first.bin", "xx").Add(name, bytes).Add("last.bin", "yy");
      const std::string path = dir.File("data.pak");
      // EXPECT is used here because gtest's ASSERT macros return without a value, which does not
      // compile in a function that returns a LoadResult.
      EXPECT_TRUE(packer.WriteTo(path));
      PackerRecord* record = new PackerRecord();
      EXPECT_TRUE(OpenPackerRecord(path, record));
      EXPECT_EQ(PackerLookup(WideFromBytes(name).c_str(), record), K_OK);
      hr = raw.LoadFromPacker(record);
      ClosePackerRecord(record);
      delete record;
    }
    return {hr, raw.m_wWidth, raw.m_wHeight};
  }
};

TEST_F(TextureRawLoads, PowerOfTwoRuleByOrigin) {
  const std::string odd = TgaOfSize(300, 200);
  const std::string even = TgaOfSize(256, 128);
  const std::string broken = TgaHeader(2, 4, 4, 24);  // no pixels
  // A small maximum shows that an image kept under the switch is never shrunk.
  si->m_dwCurrentMaxTextureWidth = 64;
  si->m_dwCurrentMaxTextureHeight = 64;
  // The 256 x 128 image ends as 64 x 64 because each side is reduced on its own, the width by 4
  // and the height by 2; the proportions are not kept. A refused 300 x 200 image still reports its
  // size, and a refusal from memory has a code different from the one for file and packer.
  const struct {
    const char* name;
    Source source;
    bool rule;
    const std::string* bytes;
    HRESULT hr;
    int width, height;
  } cases[] = {
      {"memory, 300 x 200, rule on", MEMORY, true, &odd, K_NOT_POWER_OF_TWO_MEMORY, 300, 200},
      {"file, 300 x 200, rule on", FILE_ON_DISK, true, &odd, K_NOT_POWER_OF_TWO, 300, 200},
      {"packer, 300 x 200, rule on", PACKER, true, &odd, K_NOT_POWER_OF_TWO, 300, 200},
      {"memory, 300 x 200, rule off", MEMORY, false, &odd, K_OK, 300, 200},
      {"file, 300 x 200, rule off", FILE_ON_DISK, false, &odd, K_OK, 300, 200},
      {"packer, 300 x 200, rule off", PACKER, false, &odd, K_OK, 300, 200},
      {"memory, 256 x 128, rule on", MEMORY, true, &even, K_OK, 64, 64},
      {"file, 256 x 128, rule on", FILE_ON_DISK, true, &even, K_OK, 64, 64},
      {"packer, 256 x 128, rule on", PACKER, true, &even, K_OK, 64, 64},
      // A failed decode leaves 0 x 0, which the rule refuses too.
      {"memory, broken, rule on", MEMORY, true, &broken, K_NOT_POWER_OF_TWO_MEMORY, 0, 0},
      {"file, broken, rule on", FILE_ON_DISK, true, &broken, K_NOT_POWER_OF_TWO, 0, 0},
      {"packer, broken, rule on", PACKER, true, &broken, K_NOT_POWER_OF_TWO, 0, 0},
      {"memory, broken, rule off", MEMORY, false, &broken, K_FAIL, 0, 0},
      {"file, broken, rule off", FILE_ON_DISK, false, &broken, K_FAIL, 0, 0},
      {"packer, broken, rule off", PACKER, false, &broken, K_FAIL, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    si->m_bPowerOfTwoOnly = c.rule;
    // Cleared for each case, since a code left by the previous one could pass for the expected
    // one.
    si->m_iLastError = 0;
    const LoadResult r = Load(c.source, *c.bytes, "pic" + std::to_string(n++) + ".tga");
    EXPECT_EQ(r.hr, c.hr) << c.name;
    EXPECT_EQ(r.width, c.width) << c.name;
    EXPECT_EQ(r.height, c.height) << c.name;
    // The two size codes are also stored as the last error. A plain K_FAIL from a broken image is
    // only returned, so the last error must still be 0 then.
    const bool sizeCode = c.hr == K_NOT_POWER_OF_TWO || c.hr == K_NOT_POWER_OF_TWO_MEMORY;
    EXPECT_EQ(si->m_iLastError, sizeCode ? c.hr : 0) << c.name;
  }
}

TEST_F(TextureRawLoads, MissingFileAnswersCannotOpenBeforeTheSizeRule) {
  // With the rule on, an image of 0 x 0 would answer K_NOT_POWER_OF_TWO. The switch is set so that
  // the test can tell whether opening the file is checked first.
  si->m_bPowerOfTwoOnly = 1;
  C3DTextureRaw raw(si.get());
  EXPECT_EQ(raw.LoadFromFile(WideFromBytes(dir.File("absent.png")).c_str()), K_CANNOT_OPEN_FILE);
  EXPECT_EQ(si->m_iLastError, K_CANNOT_OPEN_FILE);
}

TEST_F(TextureRawLoads, EveryKindLoadsFromFileAndPacker) {
  PngFixture png;
  png.width = 2;
  png.height = 2;
  png.colorType = PNG_COLOR_TYPE_GRAY;
  png.rows = {1, 2, 3, 4};
  JpegFixture jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.components = 1;
  jpeg.pixels.assign(64, 128);
  // Every size here is a power of two, so the size rule would accept each of them. The first two
  // names contain a folder, which must work both as a path on disk and as an entry name.
  const struct {
    const char* name;
    std::string bytes;
    int bits, width, height;
  } cases[] = {
      {"textures/a.tga", TgaOfSize(4, 2), 24, 4, 2},
      {"textures/b.png", WritePngBytes(png), 8, 2, 2},
      {"c.jpg", WriteJpegBytes(jpeg), 8, 8, 8},
      {"d.raw", RawTextureBytes(), 24, 256, 256},
  };
  for (const auto& c : cases)
    for (Source source : {FILE_ON_DISK, PACKER}) {
      const LoadResult r = Load(source, c.bytes, c.name);
      EXPECT_EQ(r.hr, K_OK) << c.name << " " << source;
      EXPECT_EQ(r.width, c.width) << c.name << " " << source;
      EXPECT_EQ(r.height, c.height) << c.name << " " << source;
    }
}

TEST_F(TextureRawLoads, PackerEntryIsReadOnlyToItsEnd) {
  // The entry holds the first half of a PNG and the next entry the rest: a reader that ran
  // past its entry would see a whole picture.
  PngFixture f;
  f.width = 8;
  f.height = 8;
  f.colorType = PNG_COLOR_TYPE_RGB;
  // 8 x 8 pixels of 3 bytes make 192; the factor 11 wraps at 256 and gives varied bytes.
  for (int i = 0; i < 192; ++i) f.rows.push_back((uint8_t)(i * 11));
  const std::string png = WritePngBytes(f);
  for (const char* kind : {"png", "tga", "jpg"}) {
    std::string bytes = png;
    if (std::string(kind) == "tga") bytes = TgaOfSize(8, 8);
    if (std::string(kind) == "jpg") {
      JpegFixture j;
      j.width = 16;
      j.height = 16;
      j.pixels.assign(16 * 16 * 3, 90);
      bytes = WriteJpegBytes(j);
    }
    const size_t cut = bytes.size() / 2;
    PackerWriter packer;
    const std::string name = std::string("cut.") + kind;
    // AddRaw places the second half straight after the entry, while the entry's recorded size
    // covers just the first half.
    packer.Add(name, bytes.substr(0, cut)).AddRaw(bytes.substr(cut));
    const std::string path = dir.File(std::string("cut-") + kind + ".pak");
    ASSERT_TRUE(packer.WriteTo(path));
    PackerRecord* record = new PackerRecord();
    ASSERT_TRUE(OpenPackerRecord(path, record));
    ASSERT_EQ(PackerLookup(WideFromBytes(name).c_str(), record), K_OK);
    C3DTextureRaw raw(si.get());
    // K_FAIL is the answer of a failed decode with the size rule off. With the rule on, the
    // resulting 0 x 0 would give K_NOT_POWER_OF_TWO instead.
    EXPECT_EQ(raw.LoadFromPacker(record), K_FAIL) << kind;
    EXPECT_EQ(raw.m_pPixels, nullptr) << kind;
    ClosePackerRecord(record);
    delete record;
  }
}

TEST_F(TextureRawLoads, PackerRecordWithoutFileFails) {
  C3DTextureRaw raw(si.get());
  EXPECT_EQ(raw.LoadFromPacker(nullptr), K_FAIL);
  // This record was never opened, so it is deleted without ClosePackerRecord. It must fail in the
  // same way as the null pointer above.
  PackerRecord* record = new PackerRecord();
  EXPECT_EQ(raw.LoadFromPacker(record), K_FAIL);
  delete record;
}

TEST_F(TextureRaw, ShrinkOf512By256ToMaximum256AveragesNeighbours) {
  // Rows of alternating 10 and 13 in every channel: each output pixel is their mean, 11.
  std::string bytes = TgaHeader(2, 512, 256, 24);
  // Even columns hold 10 and odd ones 13, so a pair of neighbours sums to 23, and 23 / 2 is cut to
  // 11. Rounding up would give 12.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x) bytes += Bytes({x % 2 ? 13 : 10, x % 2 ? 13 : 10, x % 2 ? 13 : 10});
  si->m_bPowerOfTwoOnly = 1;
  si->m_dwCurrentMaxTextureWidth = 256;
  si->m_dwCurrentMaxTextureHeight = 256;
  C3DTextureRaw raw(si.get());
  // No call to Resize follows: the load itself shrinks the image. The width is halved and the
  // height, already at its maximum, stays.
  ASSERT_EQ(raw.MakeFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(),
                                u"wide.tga"),
            K_OK);
  EXPECT_EQ(raw.m_wWidth, 256);
  EXPECT_EQ(raw.m_wHeight, 256);
  EXPECT_EQ(PixelsOf(raw), Pixels(256 * 256 * 3, 11));
}

TEST_F(TextureRaw, ResizeTable) {
  // 4 x 4 grey, value 16 * row + column, rows bottom first.
  Pixels grey;
  // For i = 6 the row is 1 and the column 2, so the value is 18. No two pixels are equal, which
  // makes a wrong choice of neighbours visible in the means.
  for (int i = 0; i < 16; ++i) grey.push_back((uint8_t)(16 * (i / 4) + i % 4));
  // 2 x 2 RGBA with distinct channels.
  const Pixels rgba = {0, 10, 100, 255, 1, 11, 101, 254, 2, 12, 102, 253, 3, 13, 103, 0};
  // A box spans as many pixels as its side shrinks. Height only: the first column gives (0 + 16 +
  // 32 + 48) / 4 = 24. To one pixel: the sum 408 / 16 = 25.5 gives 25. The last channel of the
  // RGBA case is (255 + 254 + 253 + 0) / 4 = 190. An unusable maximum on one side, 3 or 0, also
  // stops the other side from shrinking, although its 2 would be valid.
  const struct {
    const char* name;
    int width, height, bits;
    Pixels pixels;
    DWORD maxW, maxH;
    int newW, newH;
    Pixels expected;
  } cases[] = {
      // Means truncate: (0 + 1 + 16 + 17) / 4 = 8.5 gives 8.
      {"4 x 4 to 2 x 2", 4, 4, 8, grey, 2, 2, 2, 2, {8, 10, 40, 42}},
      {"width only", 4, 4, 8, grey, 2, 64, 2, 4, {0, 2, 16, 18, 32, 34, 48, 50}},
      {"height only", 4, 4, 8, grey, 8, 1, 4, 1, {24, 25, 26, 27}},
      {"to one pixel", 4, 4, 8, grey, 1, 1, 1, 1, {25}},
      {"channels apart", 2, 2, 32, rgba, 1, 1, 1, 1, {1, 11, 101, 190}},
      {"already small enough", 4, 4, 8, grey, 4, 8, 4, 4, grey},
      {"maximum not a power of two", 4, 4, 8, grey, 3, 2, 4, 4, grey},
      {"maximum zero", 4, 4, 8, grey, 0, 2, 4, 4, grey},
      {"image not a power of two", 3, 1, 8, {1, 2, 3}, 1, 1, 3, 1, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    si->m_dwCurrentMaxTextureWidth = c.maxW;
    si->m_dwCurrentMaxTextureHeight = c.maxH;
    C3DTextureRaw raw(si.get());
    ASSERT_EQ(raw.CopyFromPixels((WORD)c.width, (WORD)c.height, (BYTE)c.bits, c.pixels.data()), K_OK);
    // Resize is called directly, as CopyFromPixels does not shrink. It answers K_OK even when it
    // leaves the image as it was.
    EXPECT_EQ(raw.Resize(u"t.png"), K_OK) << c.name;
    EXPECT_EQ(raw.m_wWidth, c.newW) << c.name;
    EXPECT_EQ(raw.m_wHeight, c.newH) << c.name;
    EXPECT_EQ(raw.m_byBits, c.bits) << c.name;
    EXPECT_EQ(PixelsOf(raw), c.expected) << c.name;
  }
}

TEST_F(TextureRaw, SavedPngReadsBackUpsideDown) {
  for (int bits : {8, 16, 24, 32}) {
    // Neither the width 3 nor the total layout is symmetric, so swapped sides or rows would show.
    // As 3 is not a power of two, the read back needs the size rule to be off.
    const int w = 3, h = 2;
    Pixels pixels;
    for (int i = 0; i < w * h * bits / 8; ++i) pixels.push_back((uint8_t)(i * 9 + bits));
    C3DTextureRaw raw(si.get());
    ASSERT_EQ(raw.CopyFromPixels(w, h, (BYTE)bits, pixels.data()), K_OK);
    // The 16-bit case is saved as .PNG to cover the upper-case extension; the mixed .Png is
    // refused in SaveFailures.
    const std::string path = dir.File("out" + std::to_string(bits) + (bits == 16 ? ".PNG" : ".png"));
    ASSERT_EQ(raw.SaveToFile(WideFromBytes(path).c_str()), K_OK) << bits;

    C3DTextureRaw back(si.get());
    ASSERT_EQ(back.LoadFromFile(WideFromBytes(path).c_str()), K_OK) << bits;
    EXPECT_EQ(back.m_byBits, bits);
    EXPECT_EQ(back.m_wWidth, w);
    EXPECT_EQ(back.m_wHeight, h);
    // The first stored row was written on top, and reading stores the top row last.
    const size_t stride = (size_t)w * bits / 8;
    // With two rows the flip is a swap. At 8 bits the stored bytes 8, 17, 26, 35, 44, 53 come back
    // as 35, 44, 53, 8, 17, 26.
    Pixels flipped(pixels.begin() + stride, pixels.end());
    flipped.insert(flipped.end(), pixels.begin(), pixels.begin() + stride);
    EXPECT_EQ(PixelsOf(back), flipped) << bits;
  }
}

TEST_F(TextureRaw, SaveFailures) {
  const Pixels pixels = {1, 2, 3, 4};
  C3DTextureRaw raw(si.get());
  ASSERT_EQ(raw.CopyFromPixels(2, 2, 8, pixels.data()), K_OK);

  const std::string bmp = dir.File("out.bmp");
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(bmp).c_str()), K_FAIL);
  EXPECT_EQ(fopen(bmp.c_str(), "rb"), nullptr) << "nothing is written for a name that is not PNG";
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("out.Png")).c_str()), K_FAIL);

  // Cleared first, so the code read below must come from this save. The folder does not exist, and
  // SaveToFile does not create it.
  si->m_iLastError = 0;
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("missing/folder/out.png")).c_str()),
            K_CANNOT_CREATE_PICTURE);
  EXPECT_EQ(si->m_iLastError, K_CANNOT_CREATE_PICTURE);

  C3DTextureRaw empty(si.get());
  EXPECT_EQ(empty.SaveToFile(WideFromBytes(dir.File("empty.png")).c_str()), K_FAIL);
  C3DTextureRaw oddBits(si.get());
  // CopyFromPixels takes a depth of 40 bits, 5 bytes for the one pixel, so the depth is refused
  // only when saving. The temporary vector may end with the statement because its bytes are
  // copied.
  ASSERT_EQ(oddBits.CopyFromPixels(1, 1, 40, Pixels(5).data()), K_OK);
  EXPECT_EQ(oddBits.SaveToFile(WideFromBytes(dir.File("odd.png")).c_str()), K_FAIL);
}

}  // namespace
