// The C3DTexture base: its own slot answers, the name it keeps, and the three loads that
// decode through a temporary raw image before calling the back end's MakeTextureFromRaw.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageWriters.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "render/3DTexture.h"

namespace {

using Pixels = std::vector<uint8_t>;

// A back end that keeps what it was given, as a device texture would.
class RecordingTexture : public C3DTexture {
 public:
  using C3DTexture::C3DTexture;

  // Logs the call before looking at the result set by the test, so a refused release is still
  // visible in calls. It then returns early and leaves the pixels and the base's fields alone.
  HRESULT Release() override {
    calls.push_back("Release");
    if (FAILED(releaseResult)) return releaseResult;
    pixels.clear();
    return C3DTexture::Release();
  }

  // The name is recorded as it arrives, before the base cuts it. A failure set by the test returns
  // before the size or the kept name changes. On success the pixels are copied, since they belong
  // to the caller's temporary raw image, and the base call then stores the cut name.
  HRESULT MakeTextureFromRaw(WORD w, WORD h, BYTE bits, const BYTE* p, const WCHAR* name) override {
    calls.push_back("MakeTextureFromRaw");
    givenName = name ? std::u16string(name) : u"(null)";
    if (FAILED(makeResult)) return makeResult;
    m_wBits = bits;
    m_wWidth = w;
    m_wHeight = h;
    pixels.assign(p, p + (size_t)w * h * (bits / 8));
    return C3DTexture::MakeTextureFromRaw(w, h, bits, p, name);
  }

  // The marker keeps a missing name apart from an empty one, which a large cut can produce.
  std::u16string Name() const { return m_szName ? std::u16string(m_szName) : u"(null)"; }

  std::vector<std::string> calls;
  std::u16string givenName;
  Pixels pixels;
  HRESULT releaseResult = K_OK;
  HRESULT makeResult = K_OK;
};

class Texture : public testing::Test {
 protected:
  // The fixture owns the texture. The vector holds pointers, so an address returned earlier stays
  // valid when the vector grows.
  RecordingTexture* NewTexture() {
    textures.emplace_back(new RecordingTexture(si.get()));
    return textures.back().get();
  }

  // Declared before the textures, because members are destroyed in reverse order and the textures
  // use these infos.
  std::unique_ptr<SharedInfos> si{new SharedInfos()};
  std::vector<std::unique_ptr<RecordingTexture>> textures;
  TempDir dir;
};

const std::string kTga = TgaHeader(2, 2, 1, 24) + Bytes({1, 2, 3, 4, 5, 6});
// The file holds blue, green, red, so the bytes 1, 2, 3 become the pixel 3, 2, 1.
const Pixels kTgaPixels = {3, 2, 1, 6, 5, 4};

HRESULT FromMemory(C3DTexture* t, const std::string& bytes, const WCHAR* name) {
  return t->MakeTextureFromAddress(reinterpret_cast<const BYTE*>(bytes.data()),
                                   (DWORD)bytes.size(), name);
}

TEST_F(Texture, BaseSlotsAnswerAsTheEmptyDevice) {
  C3DTexture t(si.get());
  EXPECT_EQ(t.Create(), K_OK);
  EXPECT_FALSE(t.IsLoaded());
  EXPECT_EQ(t.Apply(0x08, 0), K_OK);
  EXPECT_EQ(t.Bind(1), K_OK);
  // Without a device, the calls that would have to deliver a picture fail and a pixel reads as 0,
  // whereas Apply and Bind have nothing to do and succeed.
  EXPECT_EQ(t.CopyFromScreen(0, 0, 640, 480), K_FAIL);
  EXPECT_EQ(t.GetPixelColor(0.5f, 0.5f), 0u);
  EXPECT_EQ(t.SaveTextureToFile(u"x.png"), K_FAIL);

  // Each size alone makes the texture loaded; Release clears all three but keeps the name.
  for (int which = 0; which < 3; ++which) {
    t.m_wBits = which == 0 ? 24 : 0;
    t.m_wWidth = which == 1 ? 4 : 0;
    t.m_wHeight = which == 2 ? 4 : 0;
    EXPECT_TRUE(t.IsLoaded()) << which;
  }
  // A cut of 0 keeps the name whole.
  si->m_iNameCut = 0;
  ASSERT_EQ(t.MakeTextureFromRaw(1, 1, 8, kTgaPixels.data(), u"kept.png"), K_OK);
  EXPECT_EQ(t.Release(), K_OK);
  EXPECT_FALSE(t.IsLoaded());
  EXPECT_EQ(std::u16string(t.m_szName), u"kept.png");
}

// A cut of -1 drops everything up to the last slash or backslash, whichever comes later. Other
// values drop that many characters: 5 removes "data/". The name "data/a.png" has 10 characters, so
// 10 and more leave an empty name, not a null one, and must not read past its end.
TEST_F(Texture, MakeTextureFromRawKeepsTheCutName) {
  const struct {
    int cut;
    const WCHAR* name;
    const WCHAR* kept;
  } cases[] = {
      {-1, u"data\\textures\\a.png", u"a.png"},
      {-1, u"data/textures/a.png", u"a.png"},
      {-1, u"data/tex\\a.png", u"a.png"},
      {-1, u"a.png", u"a.png"},
      {0, u"data/a.png", u"data/a.png"},
      {5, u"data/a.png", u"a.png"},
      {10, u"data/a.png", u""},
      {11, u"data/a.png", u""},
      {1000, u"data/a.png", u""},
  };
  for (const auto& c : cases) {
    si->m_iNameCut = c.cut;
    C3DTexture t(si.get());
    ASSERT_EQ(t.MakeTextureFromRaw(1, 1, 8, kTgaPixels.data(), c.name), K_OK);
    ASSERT_NE(t.m_szName, nullptr);
    EXPECT_EQ(std::u16string(t.m_szName), std::u16string(c.kept)) << c.cut;
    // The look-ups compare against the same cut.
    EXPECT_EQ(std::u16string(CutTextureName(c.name, c.cut)), std::u16string(c.kept)) << c.cut;
  }
  si->m_iNameCut = -1;
  C3DTexture t(si.get());
  ASSERT_EQ(t.MakeTextureFromRaw(1, 1, 8, kTgaPixels.data(), u"dir/first.png"), K_OK);
  ASSERT_EQ(t.MakeTextureFromRaw(1, 1, 8, kTgaPixels.data(), nullptr), K_OK);
  EXPECT_EQ(std::u16string(t.m_szName), u"first.png") << "no name keeps the old one";
  ASSERT_EQ(t.MakeTextureFromRaw(1, 1, 8, kTgaPixels.data(), u"dir/second.png"), K_OK);
  EXPECT_EQ(std::u16string(t.m_szName), u"second.png");
}

// The back end must receive the full name from each origin, while the base keeps the part after
// the last separator. The name of a packer load comes from the entry that PackerLookup found.
TEST_F(Texture, LoadsReleaseThenHandTheDecodedPixelsToTheBackEnd) {
  si->m_iNameCut = -1;
  PackerWriter packer;
  packer.Add("textures/in-packer.tga", kTga);
  const std::string pak = dir.File("data.pak");
  ASSERT_TRUE(packer.WriteTo(pak));
  dir.Write("loose/on-disk.tga", kTga);
  const std::u16string path = WideFromBytes(dir.File("loose/on-disk.tga"));

  for (int origin = 0; origin < 3; ++origin) {
    RecordingTexture* t = NewTexture();
    HRESULT hr = K_FAIL;
    std::u16string given, kept;
    if (origin == 0) {
      hr = FromMemory(t, kTga, u"mem/in-memory.tga");
      given = u"mem/in-memory.tga";
      kept = u"in-memory.tga";
    } else if (origin == 1) {
      PackerRecord* record = new PackerRecord();
      ASSERT_TRUE(OpenPackerRecord(pak, record));
      ASSERT_EQ(PackerLookup(u"textures/in-packer.tga", record), K_OK);
      hr = t->LoadTextureFromPacker(record);
      // The record goes away before the checks, so the kept name and pixels must not depend on it.
      ClosePackerRecord(record);
      delete record;
      given = u"textures/in-packer.tga";
      kept = u"in-packer.tga";
    } else {
      hr = t->LoadTextureFromFile(path.c_str());
      given = path;
      kept = u"on-disk.tga";
    }
    EXPECT_EQ(hr, K_OK) << origin;
    // The exact list also shows the order: the old picture is released before the new one is made,
    // and neither step runs twice.
    EXPECT_EQ(t->calls, (std::vector<std::string>{"Release", "MakeTextureFromRaw"})) << origin;
    EXPECT_EQ(t->givenName, given) << origin;
    EXPECT_EQ(t->Name(), kept) << origin;
    EXPECT_EQ(t->m_wWidth, 2);
    EXPECT_EQ(t->m_wHeight, 1);
    EXPECT_EQ(t->m_wBits, 24);
    EXPECT_EQ(t->pixels, kTgaPixels) << origin;
    EXPECT_TRUE(t->IsLoaded());
  }
}

TEST_F(Texture, FailedDecodeTouchesNothingAndAnswersFail) {
  si->m_bPowerOfTwoOnly = 1;
  const std::string odd = TgaHeader(2, 3, 1, 24) + Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The texture answers K_FAIL for every cause, and the last error holds the reason. An unknown
  // extension or empty data leaves a 0 x 0 raw image, which the rule refuses with the same code as
  // the 3 x 1 picture. The bytes under the .bmp name are a valid 2 x 1 TGA, so the name alone
  // makes that case fail.
  const struct {
    const char* name;
    std::string bytes;
    const WCHAR* textureName;
    HRESULT lastError;
  } cases[] = {
      {"size rule", odd, u"odd.tga", K_NOT_POWER_OF_TWO_MEMORY},
      {"unknown kind", kTga, u"pic.bmp", K_NOT_POWER_OF_TWO_MEMORY},
      {"empty", "", u"pic.tga", K_NOT_POWER_OF_TWO_MEMORY},
  };
  for (const auto& c : cases) {
    RecordingTexture* t = NewTexture();
    si->m_iLastError = 0;
    EXPECT_EQ(FromMemory(t, c.bytes, c.textureName), K_FAIL) << c.name;
    EXPECT_EQ(si->m_iLastError, c.lastError) << c.name;
    // Not even Release was called: decoding comes first, so a failed load leaves the texture's
    // present picture in place.
    EXPECT_TRUE(t->calls.empty()) << c.name;
  }
  RecordingTexture* t = NewTexture();
  si->m_iLastError = 0;
  EXPECT_EQ(t->LoadTextureFromFile(WideFromBytes(dir.File("absent.tga")).c_str()), K_FAIL);
  EXPECT_EQ(si->m_iLastError, K_CANNOT_OPEN_FILE);
  EXPECT_TRUE(t->calls.empty());
}

TEST_F(Texture, BackEndFailuresDecideTheAnswer) {
  RecordingTexture* releaseFails = NewTexture();
  releaseFails->releaseResult = K_OUT_OF_MEMORY;
  // A failed release is turned into K_FAIL and stops the load before the make step. A failure of
  // MakeTextureFromRaw, tested next, is passed on with its own code.
  EXPECT_EQ(FromMemory(releaseFails, kTga, u"a.tga"), K_FAIL);
  EXPECT_EQ(releaseFails->calls, std::vector<std::string>{"Release"});

  RecordingTexture* makeFails = NewTexture();
  makeFails->makeResult = K_OUT_OF_MEMORY;
  EXPECT_EQ(FromMemory(makeFails, kTga, u"a.tga"), K_OUT_OF_MEMORY);
  EXPECT_FALSE(makeFails->IsLoaded());
  EXPECT_EQ(makeFails->m_szName, nullptr);
}

TEST_F(Texture, ReloadReplacesThePreviousPicture) {
  si->m_iNameCut = 0;
  RecordingTexture* t = NewTexture();
  ASSERT_EQ(FromMemory(t, kTga, u"first.tga"), K_OK);
  ASSERT_EQ(FromMemory(t, RawTextureBytes(), u"second.raw"), K_OK);
  // Two loads make two pairs of Release and MakeTextureFromRaw.
  EXPECT_EQ(t->calls.size(), 4u);
  EXPECT_EQ(t->m_wWidth, 256);
  EXPECT_EQ(t->Name(), u"second.raw");
  // 256 * 256 * 3 bytes: nothing of the first picture's 6 bytes remains in front or behind.
  EXPECT_EQ(t->pixels.size(), 196608u);
}

}  // namespace
