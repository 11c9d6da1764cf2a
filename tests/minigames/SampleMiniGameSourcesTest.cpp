// The mini-game level sources of the sample game refused where they would make a level that
// cannot be played as written: each mistake is named by its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CaseNames.h"
#include "MiniGameLevels.h"
#include "Sources.h"
#include "TempDir.h"

namespace {

// One edit to a sample source, and the refusal it must cause. The rest of the sample stays as it
// is, so the error comes from the edit.
struct SourceCase {
  std::string name;
  // Has to be the builder for the kind of level that the source describes.
  LevelBuilder builder;
  std::string source;
  // The sample's text replaced (appended when what is empty) ...
  std::string what, with;
  // ... and the line and reason of the refusal.
  int line;
  // Compared in full, so rewording a message in the data tool means changing it here too.
  std::string reason;
};

// Binary mode keeps the line endings as stored. A file that can't be opened gives an empty string,
// not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SampleMiniGameSources : public testing::TestWithParam<SourceCase> {};

// The texts to replace must match the samples exactly, line breaks included, and the line numbers
// count lines of the edited text. Adding or removing lines in a sample can therefore shift the
// numbers expected here.
INSTANTIATE_TEST_SUITE_P(
    Refused, SampleMiniGameSources,
    testing::Values(
        SourceCase{"too few gems", BuildMatch3Level, "gems.match3.txt", "kind = diamond 4890E8\nkind = triangle E8C040\n",
                   "", 12,
                   "a match-three level needs 3 to 16 \"kind\" lines"},
        SourceCase{"a sound the table lacks", BuildMatch3Level, "gems.match3.txt", "move sound = sounds/click.wav",
                   "move sound = sounds/bell.wav", 22, "\"sounds/bell.wav\" is not a sound of sounds.txt"},
        SourceCase{"a key of no level", BuildMatch3Level, "gems.match3.txt", "", "speed = 3\n", 25,
                   "\"speed\" is not a key of this level"},
        SourceCase{"a start already solved", BuildSlidingLevel, "crates.sliding.txt",
                   "start = . . C .\nstart = D D C .", "start = T . C .\nstart = T D C .", 21,
                   "the start is already solved"},
        SourceCase{"a solution already solved", BuildSlidingLevel, "crates.sliding.txt",
                   "solution = T . C .\nsolution = T . C .\nsolution = . D D .",
                   "solution = . . C .\nsolution = T . C .\nsolution = T D D .", 25, "the solution board is already solved"},
        SourceCase{"a block that changes its shape", BuildSlidingLevel, "crates.sliding.txt",
                   "solution = . D D .", "solution = . D . D", 22, "block D has another shape than at the start"},
        SourceCase{"a block the board lacks", BuildSlidingLevel, "crates.sliding.txt", "", "block = E both 808080\n",
                   14, "block E is not on the board"},
        SourceCase{"spawns of more least than most seconds", BuildShootLevel, "gallery.shoot.txt",
                   "spawn every = 1 2", "spawn every = 3 2", 18, "the least is above the most"},
        SourceCase{"a slide without a hole", BuildJigsawLevel, "mosaic.jigsaw.txt", "moves = exchange",
                   "moves = exchange slide vertical", 9, "\"slide\" needs a \"hole\""},
        SourceCase{"a slide with no way to go", BuildJigsawLevel, "mosaic.jigsaw.txt",
                   "moves = exchange\nhole = none", "moves = slide\nhole = 8", 9,
                   "\"slide\" and \"lines\" need \"horizontal\" or \"vertical\""}),
    NameOfCase());

// Writes the edited source to a temporary folder, builds it and compares the error thrown.
TEST_P(SampleMiniGameSources, NameTheFileAndLine) {
  const SourceCase& c = GetParam();
  TempDir dir;
  const std::string data = SAMPLE_GAME_SOURCES;
  std::string text = ReadFile(data + "/levels/" + c.source);
  if (c.what.empty()) {
    text += c.with;
  } else {
    // Stops the case when the sample no longer holds the text; replace would otherwise throw on a
    // position of npos.
    ASSERT_NE(text.find(c.what), std::string::npos) << c.what;
    // Only the first occurrence is changed.
    text.replace(text.find(c.what), c.what.size(), c.with);
  }
  // The source beside the sound table, as the sample keeps them.
  std::filesystem::create_directories(dir.File("levels"));
  // The builder gets this path and the expected message starts with it, so the error must name the
  // copy, not the sample.
  const std::string path = dir.File("levels/" + c.source);
  // The sound table is copied unchanged, one folder above the source. Each temporary stream closes
  // at the end of its check, so both files are complete before the builder reads them.
  ASSERT_TRUE(std::ofstream(dir.File("sounds.txt")) << ReadFile(data + "/sounds.txt"));
  ASSERT_TRUE(std::ofstream(path) << text);
  LevelBuild build;
  try {
    c.builder(path, 3, &build);
    // Reached only when the builder returns without throwing.
    ADD_FAILURE() << "the source was taken";
  } catch (const SourceError& e) {
    // The whole text must match: for the first case, the path, then ":12: ", then the reason.
    EXPECT_EQ(std::string(e.what()), path + ":" + std::to_string(c.line) + ": " + c.reason);
  }
}

}  // namespace
