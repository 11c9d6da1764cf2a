// The sample game's pictures: each picture's default label, and the three intro logos drawn
// by the whole program over the data built from data/, read back from the window: each shows
// the white ink of its label over a colour of its own.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Pictures.h"
#include "TempDir.h"
#include "image/ImageCodecs.h"
#include "ProgramRun.h"

namespace {

TEST(SamplePictures, ALabelIsThePictureNameWithoutFolderExtensionOrSize) {
  const struct {
    const char* name;
    const char* label;
  } cases[] = {
      {"textures.Desktop/toolbar.1024x45.png", "toolbar"},
      {"textures/buttons.ingame.png", "buttons.ingame"},
      {"textures.Desktop/logo_editeur.obrant.1024x768.jpg", "logo_editeur.obrant"},
      {"textures/particule.4x4.png", "particule"},
      {"textures/x4.png", "x4"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureLabel(c.name), c.label) << c.name;
}

// The alpha values of a drawn picture, from its own decoder.
std::vector<BYTE> Alphas(const std::string& png) {
  DecodedImage image;
  DecodeFailure why;
  std::vector<BYTE> alphas;
  if (DecodePng(reinterpret_cast<const BYTE*>(png.data()), png.size(), &image, &why) != 0 || image.byBits != 32)
    return alphas;
  for (size_t i = 3; i < (size_t)image.wWidth * image.wHeight * 4; i += 4) alphas.push_back(image.pPixels[i]);
  free(image.pPixels);
  return alphas;
}

TEST(SamplePictures, AClearPictureHoldsNothingAndAColouredOneIsOpaque) {
  TempDir dir;
  const std::string path = dir.Path() + "/pictures.txt";
  std::ofstream(path) << "* = 6080A0 203050 -\ntextures/clear.png = clear\n";
  GameDataSources sources;
  DrawPictures(path, {"textures/clear.png", "textures/other.png"}, &sources);
  const std::vector<BYTE> clear = Alphas(sources.pictures["textures/clear.png"]);
  const std::vector<BYTE> other = Alphas(sources.pictures["textures/other.png"]);
  ASSERT_FALSE(clear.empty());
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(*std::max_element(clear.begin(), clear.end()), 0);
  EXPECT_EQ(*std::min_element(other.begin(), other.end()), 255);
}

// A frame of a logo: its label's ink, and the mean colour of the rest.
struct LogoFrame {
  int ink = 0;
  int rgb[3] = {0, 0, 0};
};
// Every frame of each logo state; the one halfway through shows the logo alone, past the
// cross-fade from the screen before.
std::map<int, std::vector<LogoFrame>> g_logos;
int g_frames = 0;

class LogosWorld : public PlayedSampleWorld {
 public:
  void Render() override {
    PlayedSampleWorld::Render();
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4 && m_nNextState == eStateNone) Look(m_nState);
  }
  HRESULT Frame() override {
    const HRESULT hr = PlayedSampleWorld::Frame();
    if (++g_frames > 1500 || m_nState == eStateMainMenu) PostQuitMessage(0);
    return hr;
  }

 private:
  // White pixels in the middle of the screen are the label's; the others give the colour.
  static void Look(int state) {
    std::vector<unsigned char> pixels(1024 * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    LogoFrame frame;
    long sum[3] = {0, 0, 0}, rest = 0;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const unsigned char* p = &pixels[((size_t)y * 1024 + x) * 4];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
          if (x > 256 && x < 768 && y > 192 && y < 576) ++frame.ink;
          continue;
        }
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
        ++rest;
      }
    for (int k = 0; k < 3; ++k) frame.rgb[k] = rest ? (int)(sum[k] / rest) : 0;
    g_logos[state].push_back(frame);
  }
};

CManagedWorld* CreateLogosWorld() { return new LogosWorld(); }

class SampleLogos : public SampleProgramTest {};

TEST_F(SampleLogos, TheThreeIntroLogosShowTheirLabelsInColoursOfTheirOwn) {
  g_logos.clear();
  g_frames = 0;
  EXPECT_EQ(RunSample(CreateLogosWorld), 0);

  ASSERT_EQ(g_logos.size(), 3u);
  std::vector<LogoFrame> logos;
  for (const auto& state : g_logos) {
    const LogoFrame& logo = state.second[state.second.size() / 2];
    // A label's two lines of letters at least 40 units high.
    EXPECT_GT(logo.ink, 2000) << "logo state " << state.first;
    logos.push_back(logo);
  }
  for (size_t a = 0; a < logos.size(); ++a)
    for (size_t b = a + 1; b < logos.size(); ++b) {
      int difference = 0;
      for (int k = 0; k < 3; ++k) difference += abs(logos[a].rgb[k] - logos[b].rgb[k]);
      EXPECT_GT(difference, 30) << "logos " << a << " and " << b;
    }
}

}  // namespace
