// The backgrounds around the changes of screen: the intro pictures in their places with the
// splash screens preferred, the logo timer as the world's logo states drive it, the loading
// pictures' mirroring, the level's loading background, and what each render draws.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Background.h"
#include "Params.h"
#include "ParamsText.h"
#include "Random.h"
#include "RecordingObjects.h"
#include "UiFixture.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

// The two arrays pair by index: UseParams writes LOGO_TEXTURE_ALPHA = logo_alpha.png, and
// NameLogos puts the name ALPHA, not the file, in a logo place.
const char* const kLogoNames[LOGO_COUNT] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA"};
const char* const kLogoFiles[LOGO_COUNT] = {"logo_alpha.png", "logo_bravo.png", "logo_charlie.png", "logo_delta.png"};

// Holds one CBackground and the game text it reads. A test opens the packer, names the logos and
// writes any splash files first, and calls Load last, because Load already picks and loads the
// first intro picture.
class BackgroundTest : public UiFixture {
 protected:
  // The virtual size matches the splash file names that WriteSplash makes, and a frame factor of 1
  // lets the timer test count one tick a frame. The data path ends in a slash, as file names are
  // expected directly behind it.
  void SetUp() override {
    UiFixture::SetUp();
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_dFrameFactor = 1.0;
    StrCopyW(si->m_szDataPath, MAX_PATH, WideFromBytes(dir.Path() + "/").c_str());
    UseParams({});
  }
  // The background goes first, while the base fixture is still set up. The shared pointer to the
  // game text is cleared because params belongs to this fixture and dies with it.
  void TearDown() override {
    if (background) background->Unload();
    background.reset();
    si->m_pGameParams = nullptr;
    UiFixture::TearDown();
  }

  // The game text's keys for the four logos and the caller's lines after them.
  void UseParams(std::initializer_list<const char*> extra) {
    std::vector<std::string> lines = {"[LOGOS_INTRO]"};
    for (int i = 0; i < LOGO_COUNT; ++i)
      lines.push_back(std::string("LOGO_TEXTURE_") + kLogoNames[i] + " = " + kLogoFiles[i]);
    for (const char* line : extra) lines.push_back(line);
    text = "\xEF\xBB\xBF////////\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    // The parameters are built over the address of text's buffer. text is a member declared before
    // params, so it is destroyed after them.
    params.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size()));
    si->m_pGameParams = params.get();
  }
  // The packer with the loading pictures, the background and the logos, less the one left out.
  void OpenTextures(const std::string& without = "") {
    // The contents are just the letters "png", not a picture. That is enough while the renderer
    // fakes its texture loads; a test that turns the faking off has to pack real pictures. Leaving
    // one name out makes exactly that load fail.
    PackerWriter packer;
    for (const char* name : {"loading_lower_right.png", "loading_centered.png", "dlg_background.png"})
      if (without != name) packer.Add(name, "png");
    for (const char* name : kLogoFiles)
      if (without != name) packer.Add(name, "png");
    packer.Add("level_1.png", "png");
    packer.Add("level_2.png", "png");
    OpenPacker(packer);
    // The packer's world forgets the game text: it was given none.
    si->m_pGameParams = params.get();
  }
  // The logos named in places 0 to 3 (an empty text leaves the place empty).
  void NameLogos(const std::vector<const char*>& names) {
    int place = 0;
    for (const char* name : names) StrCopyW(data.m_aszLogoTexture[place++], 32, WideFromBytes(name).c_str());
  }
  void WriteSplash(int number, const std::string& bytes = "jpeg") {
    dir.Write("splashscreen_" + std::to_string(number) + "_1024x768.jpg", bytes);
  }
  std::string SplashPath(int number) const {
    return dir.Path() + "/splashscreen_" + std::to_string(number) + "_1024x768.jpg";
  }
  // Each call starts with a new object and deletes the one before, so the tests that load in a
  // loop call Unload at the end of each round.
  HRESULT Load() {
    background.reset(new CBackground(si));
    return background->Load();
  }
  // The texture loads since the last call.
  std::vector<std::string> TakeLoads() {
    std::vector<std::string> loads = renderer->textureLoads;
    renderer->textureLoads.clear();
    return loads;
  }
  // The last load of an intro picture since the last call, the test's folder written as "*".
  std::string LogoLoad() {
    // This empties the whole list through TakeLoads, so loads of other pictures are dropped too
    // and a second call returns an empty text. Replacing the folder by "*" lets the case table
    // hold fixed texts although the temporary folder's name changes with every run.
    std::string load;
    for (const std::string& l : TakeLoads())
      if (l.find("loading_") == std::string::npos && l.find("dlg_background") == std::string::npos) load = l;
    const size_t at = load.find(dir.Path());
    if (at != std::string::npos) load.replace(at, dir.Path().size(), "*");
    return load;
  }
  // Vertices 0 to 3 belong to the small loading picture and 4 to 7 to the big one.
  Vec2 LoadingUV(int vertex) {
    Vec2 uv;
    C3DObject* o = background->m_pLoadingObject;
    o->Lock();
    o->GetVertexUV(&uv, vertex);
    o->Unlock(false);
    return uv;
  }
  // The cast holds only because the fixture's renderer hands out RecordingObjects; with another
  // renderer it would be undefined.
  RecordingObject* ScreenObject() { return static_cast<RecordingObject*>(background->m_pScreenObject); }
  std::string Tag(C3DObject* o) { return static_cast<RecordingObject*>(o)->tag; }

  std::unique_ptr<CBackground> background;
  std::string text;
  std::unique_ptr<CParamsFromAddress> params;
};

// One Show call and what it should load: "" when it must fail and load nothing.
struct ShowStep {
  int logo;  // 1 to 4
  std::string load;
};

// One setup of logo names and splash files with the results expected from Load and from a series
// of Show calls. The steps build on each other, since whether a call loads depends on the picture
// already up.
struct LogoSequenceCase {
  const char* label;
  std::vector<const char*> names;
  bool splash1, splash2;
  int first;              // what the world reads after Load: the first intro place, or -1
  std::string firstLoad;  // what Load loaded as the first picture, "" for nothing
  std::vector<ShowStep> shows;
};
// Failure messages then print the label instead of the struct's raw bytes.
void PrintTo(const LogoSequenceCase& c, std::ostream* os) { *os << c.label; }

class LogoSequenceTest : public BackgroundTest, public testing::WithParamInterface<LogoSequenceCase> {};

// Load brings up the first filled place. After that a Show call fails without loading when its
// place is empty or its picture is the one already up; otherwise it loads. In FourLogos, logo 1
// fails right after Load, yet loads again once logo 4 has replaced it.
TEST_P(LogoSequenceTest, ShowsEachPictureOnce) {
  const LogoSequenceCase& c = GetParam();
  OpenTextures();
  NameLogos(c.names);
  if (c.splash1) WriteSplash(1);
  if (c.splash2) WriteSplash(2);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(background->GetFirstLogo(), c.first);
  EXPECT_EQ(LogoLoad(), c.firstLoad);
  // The table is indexed by logo number less one, as the steps count logos from 1.
  HRESULT (CBackground::*const show[4])() = {&CBackground::ShowFirstLogo, &CBackground::ShowSecondLogo,
                                              &CBackground::ShowThirdLogo, &CBackground::ShowFourthLogo};
  for (size_t i = 0; i < c.shows.size(); ++i) {
    const ShowStep& step = c.shows[i];
    SCOPED_TRACE("show " + std::to_string(i) + ": logo " + std::to_string(step.logo));
    EXPECT_EQ((background.get()->*show[step.logo - 1])(), step.load.empty() ? kFail : 0);
    // LogoLoad has emptied the list after the step before, so what it returns here comes from this
    // call alone.
    EXPECT_EQ(LogoLoad(), step.load);
  }
}

// The record of a splash as LogoLoad returns it: "file" marks a loose file, where the logos out of
// the archive are recorded with "packer".
std::string Splash(int number) { return "file */splashscreen_" + std::to_string(number) + "_1024x768.jpg"; }

// In BothSplashes, places one and two come from the splash files although ALPHA and BRAVO are
// named, place three comes from the packer, and the empty place four fails. GetFirstLogo counts
// from 0, so SplashTwoAloneComesFirst expects 1. The labels become part of the test names, so they
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, LogoSequenceTest,
    testing::Values(
        LogoSequenceCase{"NoNamesNoSplash", {"", "", "", ""}, false, false, -1, "", {{1, ""}, {2, ""}, {3, ""}, {4, ""}}},
        LogoSequenceCase{"FourLogos",
                         {"ALPHA", "BRAVO", "CHARLIE", "DELTA"},
                         false,
                         false,
                         0,
                         "packer logo_alpha.png",
                         {{1, ""}, {2, "packer logo_bravo.png"}, {3, "packer logo_charlie.png"},
                          {4, "packer logo_delta.png"}, {4, ""}, {1, "packer logo_alpha.png"}, {1, ""}}},
        LogoSequenceCase{"SplashOnePreferred",
                         {"ALPHA", "BRAVO", "", ""},
                         true,
                         false,
                         0,
                         Splash(1),
                         {{1, ""}, {2, "packer logo_bravo.png"}, {3, ""}, {1, Splash(1)}}},
        LogoSequenceCase{"BothSplashes",
                         {"ALPHA", "BRAVO", "CHARLIE", ""},
                         true,
                         true,
                         0,
                         Splash(1),
                         {{2, Splash(2)}, {3, "packer logo_charlie.png"}, {4, ""}}},
        LogoSequenceCase{"SplashTwoAloneComesFirst", {"", "", "", ""}, false, true, 1, Splash(2),
                         {{1, ""}, {2, ""}, {3, ""}}},
        LogoSequenceCase{"ThirdPlaceOnly", {"", "", "CHARLIE", ""}, false, false, 2, "packer logo_charlie.png",
                         {{3, ""}, {4, ""}, {1, ""}, {2, ""}}},
        LogoSequenceCase{"SplashesNeverInThirdOrFourth", {"", "", "", "DELTA"}, true, true, 0, Splash(1),
                         {{3, ""}, {4, "packer logo_delta.png"}, {2, Splash(2)}}}),
    [](const testing::TestParamInfo<LogoSequenceCase>& info) { return std::string(info.param.label); });

TEST_F(BackgroundTest, SplashScreensAreLooseFilesOfTheVirtualSize) {
  OpenTextures();
  NameLogos({"ALPHA"});
  WriteSplash(1);
  // A splash of another size is another file.
  dir.Write("splashscreen_2_800x600.jpg", "jpeg");
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(LogoLoad(), Splash(1));
  EXPECT_EQ(background->m_bSplash1, 1);
  // The virtual size is 1024 by 768, so the 800 by 600 file is not taken for the second splash.
  EXPECT_EQ(background->m_bSplash2, 0);
}

// Each case leaves a single picture out of the packer. The logo counts only when a place names it,
// so the last case also names CHARLIE; the others name none, which leaves the missing picture as
// the sole reason to fail.
TEST_F(BackgroundTest, TheFirstLoadFailsWhenAPictureIsMissingOrBroken) {
  struct Case {
    const char* label;
    const char* without;  // left out of the packer
    const char* logo;
  };
  for (const Case& c : {Case{"small loading picture", "loading_lower_right.png", ""},
                        Case{"big loading picture", "loading_centered.png", ""},
                        Case{"background", "dlg_background.png", ""},
                        Case{"a named logo", "logo_charlie.png", "CHARLIE"}}) {
    SCOPED_TRACE(c.label);
    OpenTextures(c.without);
    NameLogos({"", "", c.logo});
    EXPECT_EQ(Load(), kFail);
    // Unload must also cope with a background whose Load stopped part way, as each case here
    // leaves one.
    background->Unload();
  }
}

TEST_F(BackgroundTest, ABrokenSplashScreenFailsTheLoadWithItsPath) {
  // With the faking off the renderer decodes what it is given, so the three other pictures must be
  // valid PNG data for the splash to be the one that fails.
  renderer->fakeTextureLoads = false;
  PngFixture png;
  png.width = png.height = 2;
  png.colorType = 2;  // RGB
  // Two by two pixels of three bytes each make 12.
  png.rows.assign(12, 0x80);
  const std::string picture = WritePngBytes(png);
  PackerWriter packer;
  for (const char* name : {"loading_lower_right.png", "loading_centered.png", "dlg_background.png"})
    packer.Add(name, picture);
  OpenPacker(packer);
  // Opening the packer resets this pointer, as it does in OpenTextures.
  si->m_pGameParams = params.get();
  // The file exists under the right name, so it is chosen as the first picture and fails only when
  // it is decoded.
  WriteSplash(1, "not a jpeg at all");
  const std::string log = dir.File("game.log");
  StrCopyW(si->m_szLogPath, MAX_PATH, WideFromBytes(log).c_str());
  EXPECT_EQ(Load(), kFail);
  std::ifstream in(log);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The message is searched for within the log, so other lines around it do not matter.
  EXPECT_NE(written.find("# CBackground::LoadSplash failed! (\"" + SplashPath(1) + "\")\n"), std::string::npos)
      << written;
  si->m_szLogPath[0] = 0;
}

TEST_F(BackgroundTest, TheLogoTimerAsTheLogoStatesDriveIt) {
  UseParams({"LOGOS_SECONDS_SHOWED = 1.0"});  // 30 ticks
  OpenTextures();
  NameLogos({"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
  ASSERT_EQ(Load(), 0);
  // The world's logo states: 1 to 3 move on when the tick ends the logo, 4 when the time is over.
  int state = 1, frames = 0;
  // Plays one frame of the world's logo states. The click is applied before the timer is asked,
  // which is why a skipped logo ends on the same frame. In state 4 IsLogoTimeOver is the only
  // timer call, so it has to advance the time as well as report it.
  auto frame = [&](bool click) {
    ++frames;
    if (click) background->SkipLogo();
    if (state < 4) {
      if (background->TickLogoTimer()) ++state;
    } else if (background->IsLogoTimeOver()) {
      ++state;
    }
  };
  // Logo 1 runs its 30 ticks and ends on the 31st.
  while (state == 1 && frames < 100) frame(false);
  // Thirty calls use up the 30 ticks and the next one reports the end.
  EXPECT_EQ(frames, 31);
  // A click on logo 2 ends it on the same frame.
  for (int i = 0; i < 5; ++i) frame(false);
  frame(true);
  // Logo 2 had run only 5 frames, so the click alone moved the state from 2 to 3.
  EXPECT_EQ(state, 3);
  // Logo 3 runs whole; logo 4 has no reset and ends when its time is over.
  frames = 0;
  while (state == 3 && frames < 100) frame(false);
  EXPECT_EQ(frames, 31);
  frames = 0;
  while (state == 4 && frames < 100) frame(false);
  EXPECT_EQ(frames, 31);
  EXPECT_TRUE(background->IsLogoTimeOver());
  // Once the time is over there is nothing left to skip.
  EXPECT_EQ(background->SkipLogo(), kFail);
  // At a frame factor of 3 a logo ends on its 11th frame.
  si->m_dFrameFactor = 3.0;
  // Logo 4 ended without a reset, so the time has to be cleared by hand before the next count.
  background->m_fLogoTime = 0;
  frames = 0;
  while (!background->TickLogoTimer() && frames < 100) ++frames;
  // The loop counts only the calls that return false: ten steps of 3 reach 30, and the eleventh
  // call ends the logo uncounted.
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(background->m_fLogoTime, 0.0f);
}

// The expected mirroring is predicted by making the same random draws as ShuffleLoading from the
// same seed, then compared with the texture coordinates of both pictures.
TEST_F(BackgroundTest, ShuffleMirrorsEachLoadingPictureOnItsOwnDraw) {
  struct Case {
    const char* flags;
    const char* small;
    const char* big;
  };
  for (const Case& c : {Case{"both", "LOADING_SMALL_ENABLE_RANDOM = 1", "LOADING_BIG_ENABLE_RANDOM = 1"},
                        Case{"small only", "LOADING_SMALL_ENABLE_RANDOM = 1", "LOADING_BIG_ENABLE_RANDOM = 0"},
                        Case{"big only", "LOADING_SMALL_ENABLE_RANDOM = 0", "LOADING_BIG_ENABLE_RANDOM = 1"},
                        Case{"neither", "LOADING_SMALL_ENABLE_RANDOM = 0", "LOADING_BIG_ENABLE_RANDOM = 0"}}) {
    SCOPED_TRACE(c.flags);
    UseParams({"[LOADING]", c.small, c.big});
    OpenTextures();
    ASSERT_EQ(Load(), 0);
    const bool small = background->m_bSmallRandom, big = background->m_bBigRandom;
    bool sawMirrored = false, sawUpright = false;
    for (DWORD seed = 1; seed <= 12; ++seed) {
      RandomSeed(si, seed);
      bool mirrorSmall = false, mirrorBig = false;
      // A draw is made only for an enabled picture, the small one first. With "big only" the big
      // picture therefore takes the first number; an extra or swapped draw would break the
      // prediction. The upper half of the range means mirrored.
      if (small) mirrorSmall = RandomNext(si) >= 0x80000000u;
      if (big) mirrorBig = RandomNext(si) >= 0x80000000u;
      // Seeding again makes ShuffleLoading see the numbers just drawn here.
      RandomSeed(si, seed);
      background->ShuffleLoading();
      for (int group = 0; group < 2; ++group) {
        const bool mirrored = group == 0 ? mirrorSmall : mirrorBig;
        (mirrored ? sawMirrored : sawUpright) = true;
        const float left = mirrored ? 1.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
          const Vec2 uv = LoadingUV(group * 4 + k);
          // Odd vertices lie on the right edge. Upright they have u = 1 and the left ones 0;
          // mirrored it is the other way round, while v stays the same.
          EXPECT_EQ(uv.x, k % 2 ? 1.0f - left : left) << "group " << group << " vertex " << k;
          EXPECT_EQ(uv.y, k < 2 ? 0.0f : 1.0f);
        }
      }
    }
    // Twelve seeds have to produce both outcomes, otherwise the comparison could pass without a
    // picture ever being mirrored. With both flags off everything stays upright.
    if (small || big) {
      EXPECT_TRUE(sawMirrored && sawUpright);
    }
    background->Unload();
  }
}

TEST_F(BackgroundTest, TheLevelBackgroundLoadsOncePerName) {
  OpenTextures();
  ASSERT_EQ(Load(), 0);
  // Drops the loads made by Load, so that the lists below hold level pictures only.
  TakeLoads();
  // Without a level background the layers skip it.
  background->RenderLayers(false, false, false, true);
  EXPECT_TRUE(renderer->drawCalls.empty());
  EXPECT_EQ(background->SetBackgroundTexture(u"level_1.png"), 0);
  EXPECT_EQ(background->SetBackgroundTexture(u"level_1.png"), 0);
  // Two calls with the same name leave one load; a new name loads again.
  EXPECT_EQ(TakeLoads(), std::vector<std::string>{"packer level_1.png"});
  EXPECT_EQ(background->SetBackgroundTexture(u"level_2.png"), 0);
  EXPECT_EQ(TakeLoads(), std::vector<std::string>{"packer level_2.png"});
  // No such picture is packed. The failed call must still leave a background that can be drawn,
  // with the object's texture and m_pLevelBackground in agreement.
  EXPECT_EQ(background->SetBackgroundTexture(u"level_9.png"), kFail);
  background->RenderLayers(false, false, false, true);
  EXPECT_EQ(renderer->drawCalls, std::vector<std::string>{"RenderGroup " + Tag(background->m_pScreenObject) + " 2"});
  EXPECT_EQ(ScreenObject()->GetTexture(eBackgroundLevel, 0), background->m_pLevelBackground);
}

TEST_F(BackgroundTest, EachRenderDrawsItsGroupsInItsColour) {
  UseParams({"[ABUSE]", "ABUSE_COLOR_A = 200", "ABUSE_COLOR_R = 16", "ABUSE_COLOR_G = 0", "ABUSE_COLOR_B = 260"});
  OpenTextures();
  NameLogos({"ALPHA"});
  ASSERT_EQ(Load(), 0);
  ASSERT_EQ(background->SetBackgroundTexture(u"level_1.png"), 0);
  // The tags tell the two objects apart in the recorded draws, where each entry is the object's
  // tag and the group number.
  const std::string screen = Tag(background->m_pScreenObject), loading = Tag(background->m_pLoadingObject);
  struct Case {
    const char* label;
    std::function<void()> render;
    std::vector<std::string> draws;
    // Only the last colour is recorded, so when all layers are drawn it is the opaque black of
    // group 3, not the white of the level background drawn before it.
    DWORD lastColor;  // of the screen object
  };
  // The draws are compared in order, which also fixes the layering: level background, black, small
  // picture, big picture. The abuse colour packs alpha, red, green and blue: 200 is C8, 16 is 10,
  // 0 is 00, and 260 is 0x104, of which 04 remains. A fade of 100 gives alpha 0x64 over black.
  const std::vector<Case> cases = {
      {"logo", [&] { background->RenderLogo(); }, {"RenderGroup " + screen + " 0"}, 0xFFFFFFFF},
      // The colour keys keep their low 8 bits.
      {"abuse", [&] { background->RenderAbuseOverlay(); }, {"RenderGroup " + screen + " 1"}, 0xC8100004},
      {"fade", [&] { background->RenderFade(100); }, {"RenderGroup " + screen + " 3"}, 0x64000000},
      {"loading screen",
       [&] { background->RenderLoadingScreen(); },
       {"RenderGroup " + screen + " 3", "RenderGroup " + loading + " 1"},
       0xFF000000},
      {"every layer",
       [&] { background->RenderLayers(true, true, true, true); },
       {"RenderGroup " + screen + " 2", "RenderGroup " + screen + " 3", "RenderGroup " + loading + " 0",
        "RenderGroup " + loading + " 1"},
       0xFF000000},
      {"small and background",
       [&] { background->RenderLayers(true, false, false, true); },
       {"RenderGroup " + screen + " 2", "RenderGroup " + loading + " 0"},
       0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    renderer->drawCalls.clear();
    c.render();
    EXPECT_EQ(renderer->drawCalls, c.draws);
    EXPECT_EQ(ScreenObject()->lastRenderColor, c.lastColor);
  }
  // Four quads over the virtual screen around its centre, the object at the centre.
  RecordingObject* o = ScreenObject();
  o->Lock();
  // Vertices 0 and 3 of a quad are opposite corners, half of 1024 by 768 away from the centre.
  for (int g = 0; g < eBackgroundGroupCount; ++g) {
    Vec3 a, d;
    o->GetVertexPosition(&a, g * 4);
    o->GetVertexPosition(&d, g * 4 + 3);
    EXPECT_EQ(a.x, -512.0f);
    EXPECT_EQ(a.y, -384.0f);
    EXPECT_EQ(d.x, 512.0f);
    EXPECT_EQ(d.y, 384.0f);
  }
  o->Unlock(false);
  // Elements 12 and 13 hold the translation, which moves the quads to cover 0 to 1024 and 0 to
  // 768.
  EXPECT_EQ(o->m_pMatrix->m[12], 512.0f);
  EXPECT_EQ(o->m_pMatrix->m[13], 384.0f);
}

TEST_F(BackgroundTest, ReleaseLogoHandsThePictureBack) {
  OpenTextures();
  NameLogos({"ALPHA", "BRAVO"});
  ASSERT_EQ(Load(), 0);
  // Counted after Load, so the difference is the logo's texture alone and a picture released twice
  // or kept would show.
  const int before = renderer->liveTextures;
  background->ReleaseLogo();
  EXPECT_EQ(renderer->liveTextures, before - 1);
  EXPECT_EQ(ScreenObject()->GetTexture(eBackgroundLogo, 0), nullptr);
  // Nothing is left to show or to draw.
  EXPECT_EQ(background->ShowSecondLogo(), kFail);
  renderer->drawCalls.clear();
  background->RenderLogo();
  EXPECT_TRUE(renderer->drawCalls.empty());
}

}  // namespace
