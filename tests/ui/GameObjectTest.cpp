// What every game object shares: models from the packer with localised texture names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameObject.h"
#include "PackerWriter.h"
#include "RecordingObjects.h"
#include "Screen.h"
#include "UiFixture.h"
#include "model/3DObjectRaw.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

// A packer finder that holds the names given and remembers what it was asked.
std::set<std::string> g_entries;
// Keeps order and repeats, so the tests can count look-ups as well as see their names.
std::vector<std::string> g_asked;

// The finder is a plain function pointer and can carry no state, hence the globals. It leaves the
// record untouched: only the result code matters to these tests.
HRESULT FakeFinder(const WCHAR* name, PackerRecord*) {
  g_asked.push_back(Utf8(name));
  return g_entries.count(g_asked.back()) ? 0 : (HRESULT)0x80000001;
}

class GameObjectTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The globals outlive each test, so names from the one before would otherwise still be found.
    g_entries.clear();
    g_asked.clear();
  }

  // Runs LocalizeTextureNames over a model whose groups carry these names.
  std::vector<std::string> Localize(const std::vector<std::string>& names, int language) {
    // The tests pair 1 with "fr", 2 with "es", 3 with "de" and 4 with "it".
    world.m_pStringsManager->m_nLanguage = language;
    PFN_GETRESPACKER saved = si->pfGetResPacker;
    si->pfGetResPacker = FakeFinder;
    C3DObjectRaw raw(si);
    EXPECT_EQ(raw.Create((DWORD)names.size(), 0, 0), 0);
    for (size_t g = 0; g < names.size(); ++g) {
      std::string name = names[g].substr(0, MODEL_NAME_SIZE);
      // Copies no terminator: a shorter name relies on the field being zeroed by Create, and one
      // of MODEL_NAME_SIZE bytes fills it completely. That is why the names are read back with
      // strnlen.
      memcpy(raw.m_pData->m_pTextureNames[g], name.data(), name.size());
    }
    object.LocalizeTextureNames(&raw);
    // Restored before returning, so the fake finder serves only this one call.
    si->pfGetResPacker = saved;
    std::vector<std::string> out;
    for (size_t g = 0; g < names.size(); ++g)
      out.push_back(std::string(raw.m_pData->m_pTextureNames[g], strnlen(raw.m_pData->m_pTextureNames[g], MODEL_NAME_SIZE)));
    return out;
  }

  // Built before SetUp has run, when there is no shared state yet; each test therefore sets
  // m_pSharedInfos itself.
  CGameObject object{nullptr, 0};
};

TEST_F(GameObjectTest, LocalizedNamesOnlyWhereThePackerHoldsThem) {
  object.m_pSharedInfos = si;
  g_entries = {"textures/wall.fr.png", "sky.fr.jpg"};
  const std::vector<std::string> names = {"textures/wall.png", "textures/door.png", "sky.jpg", "noext", ""};
  EXPECT_EQ(Localize(names, 1),
            (std::vector<std::string>{"textures/wall.fr.png", "textures/door.png", "sky.fr.jpg", "noext", ""}));
  // A name without a dot and an empty name cost no look-up.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"textures/wall.fr.png", "textures/door.fr.png", "sky.fr.jpg"}));
}

TEST_F(GameObjectTest, ConsecutiveEqualNamesCostOneLookup) {
  object.m_pSharedInfos = si;
  g_entries = {"wall.de.png"};
  EXPECT_EQ(Localize({"wall.png", "wall.png", "floor.png", "wall.png"}, 3),
            (std::vector<std::string>{"wall.de.png", "wall.de.png", "floor.png", "wall.de.png"}));
  // Only the answer for the name just before is reused: the second "wall.png" is free, but the
  // last one is asked again because "floor.png" came between.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"wall.de.png", "floor.de.png", "wall.de.png"}));
}

TEST_F(GameObjectTest, AnAnswerDoesNotOutliveALanguageChange) {
  object.m_pSharedInfos = si;
  g_entries = {"wall.fr.png"};
  EXPECT_EQ(Localize({"wall.png"}, 1), std::vector<std::string>{"wall.fr.png"});
  // The same name follows directly, so an answer remembered without its language would wrongly
  // give the French texture again.
  EXPECT_EQ(Localize({"wall.png"}, 2), std::vector<std::string>{"wall.png"});
  EXPECT_EQ(g_asked.back(), "wall.es.png");
}

TEST_F(GameObjectTest, NamesThatWouldNotFitStayAsRead) {
  object.m_pSharedInfos = si;
  const std::string longExtension = "a." + std::string(31, 'x');  // 32 units with the dot
  const std::string fits = std::string(252, 'n') + ".png";          // 256 + ".fr" = 259 bytes
  const std::string tooLong = std::string(253, 'n') + ".png";       // would need 260 bytes
  const std::string noTerminator = std::string(MODEL_NAME_SIZE - 4, 'm') + ".png";
  // The finder holds the localised form of the 257-byte name too, so that name is refused for its
  // length and not for being absent.
  g_entries = {"a." + std::string(30, 'x'), std::string(252, 'n') + ".fr.png", std::string(253, 'n') + ".fr.png"};
  const std::vector<std::string> out = Localize({longExtension, fits, tooLong, noTerminator}, 1);
  EXPECT_EQ(out[0], longExtension);
  EXPECT_EQ(out[1], std::string(252, 'n') + ".fr.png");
  EXPECT_EQ(out[2], tooLong);
  EXPECT_EQ(out[3], noTerminator);
  // Lengths are checked before the packer is asked, so only the name that fits costs a look-up.
  EXPECT_EQ(g_asked.size(), 1u);
}

TEST_F(GameObjectTest, NoLanguageNoLookups) {
  object.m_pSharedInfos = si;
  // The English texture exists, so falling back to English by mistake would show in the result.
  g_entries = {"wall.en.png"};
  EXPECT_EQ(Localize({"wall.png"}, LANGUAGE_NONE), std::vector<std::string>{"wall.png"});
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(GameObjectTest, ModelsFromThePackerWithLocalisedTexturesOnTexturedMeshes) {
  OpenPacker(PackerWriter()
                 .Add("_raw/screen_0.obj.3dx", QuadModelBytes("wall.png"))
                 .Add("_raw/screen_0.col.3dx", QuadModelBytes("wall.png"))
                 .Add("wall.png", "png")
                 .Add("wall.it.png", "png"));
  world.m_pStringsManager->m_nLanguage = 4;
  CScreen screen(si, 0);
  ASSERT_EQ(screen.Create(), 0);
  ASSERT_EQ(screen.Load3DObjectFromPacker(screen.m_p3DObject, u"_raw/screen_0.obj.3dx"), 0);
  EXPECT_EQ(screen.m_p3DObject->m_nGroupCount, 1u);
  // Both textures are in the packer; the Italian one has to be loaded in place of the plain one,
  // not as well as it.
  EXPECT_EQ(renderer->textureLoads, std::vector<std::string>{"packer wall.it.png"});
  // The pick mesh applies no textures: its names are neither localised nor loaded.
  ASSERT_EQ(screen.Load3DObjectFromPacker(screen.m_p3DObjectCollision, u"_raw/screen_0.col.3dx"), 0);
  EXPECT_EQ(screen.m_p3DObjectCollision->m_nGroupCount, 1u);
  EXPECT_EQ(renderer->textureLoads.size(), 1u);

  EXPECT_EQ(screen.Load3DObjectFromPacker(screen.m_p3DObject, u"_raw/missing.obj.3dx"), kFail);
  EXPECT_EQ(screen.Load3DObjectFromPacker(nullptr, u"_raw/screen_0.obj.3dx"), kFail);
  screen.Release();
}

TEST_F(GameObjectTest, AModelWhoseTextureIsMissingFails) {
  // Two different failures: the first model can be read but names a texture the packer lacks, the
  // second entry is found but is no model.
  OpenPacker(PackerWriter().Add("m.obj.3dx", QuadModelBytes("gone.png")).Add("bad.obj.3dx", "not a model"));
  CScreen screen(si, 0);
  ASSERT_EQ(screen.Create(), 0);
  EXPECT_EQ(screen.Load3DObjectFromPacker(screen.m_p3DObject, u"m.obj.3dx"), kFail);
  EXPECT_EQ(screen.Load3DObjectFromPacker(screen.m_p3DObject, u"bad.obj.3dx"), kFail);
  screen.Release();
}

TEST_F(GameObjectTest, LoadedFlagFollowsLoadAndUnload) {
  object.m_pSharedInfos = si;
  EXPECT_EQ(object.m_bObjectsLoaded, 0);
  // Nothing is loaded for a bare object, yet the call succeeds and sets the flag.
  EXPECT_EQ(object.LoadObjects(), 0);
  EXPECT_EQ(object.m_bObjectsLoaded, 1);
  EXPECT_EQ(object.UnloadObjects(), 0);
  EXPECT_EQ(object.m_bObjectsLoaded, 0);
}

}  // namespace
