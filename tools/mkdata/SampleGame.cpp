/*
 * Builds the data folder from text sources, first in memory and then on disk. Build collects
 * params, languages, pictures and levels in one GameDataSources, keeps the sounds beside it, and
 * has GameDataFrom turn the sources into a folder of entries. Once the texts and the sound table
 * are checked, it writes a work folder, adds the profile and the loose sounds, and renames it to
 * the target. Mistakes travel as exceptions, which BuildSampleGame turns into false and a message.
 */
#include "SampleGame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "BuiltinParams.h"
#include "GameDataFolder.h"
#include "Languages.h"
#include "Levels.h"
#include "Pictures.h"
#include "Sources.h"
#include "TextTableWriter.h"
#include "VirginProfile.h"
#include "WavWriter.h"

namespace fs = std::filesystem;

namespace {

const uint32_t kRate = 22050;

// The external params go in as written, once each line is a section, a key or a comment.
std::string ReadParams(const std::string& path) {
  const std::string text = ReadSource(path);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string t = Trim(line);
    if (t.empty() || t.compare(0, 2, "//") == 0) continue;
    // A section must close its bracket on the same line; a line of another kind passes with "="
    // anywhere in it.
    if (t[0] == '[' ? t.back() != ']' : t.find('=') == std::string::npos)
      Fail(path, number, "expected \"[SECTION]\" or \"KEY = value\"");
  }
  return text;
}

// Limits v to -1..1 before scaling, so the cast cannot overflow: 1.0 gives 32767, 0.5 gives 16384
// and -3.0 gives -32767.
int16_t Clip(double v) { return (int16_t)std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0); }

std::string Samples16(const std::vector<double>& wave) {
  std::string bytes;
  for (double v : wave) {
    // Unsigned, so that the shift below brings in no sign bits; the low byte goes first, as WAV
    // samples need.
    const uint16_t s = (uint16_t)Clip(v);
    bytes.push_back((char)(s & 0xFF));
    bytes.push_back((char)(s >> 8));
  }
  return bytes;
}

// A tone that fades out, a burst of noise, or a loop of notes climbing through a chord.
std::string Sound(const std::string& path, const SourceLine& l) {
  const std::vector<std::string> w = Words(l.value);
  auto number = [&](size_t i) {
    char* end = nullptr;
    const double v = i < w.size() ? strtod(w[i].c_str(), &end) : 0.0;
    // The missing word is tested first, since end is still null then; *end is non-zero when
    // something follows the number, as in "440x".
    if (i >= w.size() || *end || v <= 0 || v > 60000) Fail(path, l.number, "expected a positive number");
    return v;
  };
  std::vector<double> wave;
  const double pi = 3.14159265358979;
  if (!w.empty() && w[0] == "tone" && w.size() == 3) {
    const double hz = number(1);
    // Milliseconds to frames, rounded down: 500 ms gives 11025.
    const size_t frames = (size_t)(number(2) * kRate / 1000);
    for (size_t i = 0; i < frames; ++i)
      wave.push_back(0.5 * sin(2 * pi * hz * i / kRate) * (1.0 - (double)i / frames));
  } else if (!w.empty() && w[0] == "noise" && w.size() == 2) {
    const size_t frames = (size_t)(number(1) * kRate / 1000);
    // A fixed seed gives the same noise on every run.
    uint32_t seed = 12345;
    for (size_t i = 0; i < frames; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Fifteen bits of the seed, 0 to 32767, become a value from -1 to just under 1, then fade
      // linearly towards silence.
      wave.push_back(0.4 * ((double)(seed >> 16 & 0x7FFF) / 16384.0 - 1.0) * (1.0 - (double)i / frames));
    }
  } else if (!w.empty() && w[0] == "music" && w.size() == 2) {
    const size_t frames = (size_t)(number(1) * kRate / 1000);
    const double notes[] = {220.0, 277.18, 329.63, 440.0};
    // A quarter second, rounded down to 5512 frames; i / note picks the note, and t runs from 0
    // towards 1 inside it, so each note fades before the next begins.
    const size_t note = kRate / 4;
    for (size_t i = 0; i < frames; ++i) {
      const double hz = notes[(i / note) % 4];
      const double t = (double)(i % note) / note;
      wave.push_back(0.3 * sin(2 * pi * hz * i / kRate) * (1.0 - t));
    }
  } else {
    Fail(path, l.number, "expected \"tone <hz> <ms>\", \"noise <ms>\" or \"music <ms>\"");
  }
  return wav::PcmFile(1, kRate, 16, Samples16(wave));
}

// The loose sound files by their path in the data folder; every one but the music is listed
// in the sound table, in the order given.
std::map<std::string, std::string> SynthesiseSounds(const std::string& path, std::vector<std::u16string>* table) {
  std::map<std::string, std::string> files;
  for (const SourceLine& l : ReadKeyedLines(path)) {
    // Build joins the key to the work folder, and joining an absolute path would replace that
    // folder altogether.
    if (l.key.find("..") != std::string::npos || l.key[0] == '/')
      Fail(path, l.number, "\"" + l.key + "\" leaves the data folder");
    files[l.key] = Sound(path, l);
    // Each byte becomes one UTF-16 unit, so names must be ASCII. The table keeps the source's
    // order, which the map of files, sorted by name, does not.
    if (l.key != "sounds/music.wav") table->push_back(std::u16string(l.key.begin(), l.key.end()));
  }
  if (!files.count("sounds/music.wav")) throw SourceError(path + ": no \"sounds/music.wav\"");
  return files;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Every tutorial page and every text a level names is a text of the language table.
void CheckTexts(const std::string& sources, const std::map<uint32_t, std::string>& levelTexts,
                const std::vector<std::u16string>& table) {
  std::map<uint32_t, std::string> texts = levelTexts;
  // emplace keeps the entry of an id that a level names already, so the message points at the
  // level's source.
  for (uint32_t id : TutorialTable(sources)) texts.emplace(id, sources + "/tutorial.txt");
  for (const auto& text : texts)
    if (text.first >= table.size() || table[text.first].empty())
      throw SourceError(text.second + ": string " + std::to_string(text.first) + " is not in strings/" +
                        GAME_DATA_LANGUAGE + ".txt");
}

// The game itself saves the new game of the folder, which then holds it.
void AddVirginProfile(GameDataFolder* folder, const fs::path& work) {
  // Works on the folder already on disk, so Build must write it first; the second write below then
  // adds the profile.
  std::string profile, error;
  if (!MakeVirginProfile(work.string(), &profile, &error)) throw std::runtime_error(error);
  folder->entries[std::string(GAME_RAW_FOLDER) + "_profile.full.raw"] = profile;
  if (!WriteGameDataFolder(*folder, work.string(), &error)) throw std::runtime_error(error);
}

void Build(const std::string& sources, const fs::path& target) {
  const std::string gameText(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
  const std::string engineText(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
  GameDataSources s;
  s.externalParams = ReadParams(sources + "/HiddenObjects.External.Desktop.ini");
  std::vector<std::string> notes;
  ReadLanguages(sources + "/strings", GAME_DATA_STRING_COUNT, &s, &notes);
  for (const std::string& note : notes) fprintf(stderr, "mkdata: %s\n", note.c_str());
  DrawPictures(sources + "/pictures.txt", GamePictureNames(gameText, engineText), &s);
  std::vector<std::u16string> soundNames;
  const std::map<std::string, std::string> sounds = SynthesiseSounds(sources + "/sounds.txt", &soundNames);

  std::map<uint32_t, std::string> levelTexts;
  s.levels = BuildLevels(sources, &levelTexts);
  CheckTexts(sources, levelTexts, s.languages[GAME_DATA_LANGUAGE][""]);

  GameDataFolder folder = GameDataFrom(s, gameText, engineText);
  if (!folder.error.empty()) throw std::runtime_error(folder.error);
  TextTableWriter soundTable;
  for (const std::u16string& name : soundNames) soundTable.Add(name);
  std::string tableBytes, error;
  if (!soundTable.Build(&tableBytes, &error)) throw SourceError(sources + "/sounds.txt: " + error);
  folder.entries["strings/_sounds.ascii.ucs2.raw"] = tableBytes;

  // The folder is made whole beside the target, then takes its place.
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  fs::create_directories(parent);
  // mkdtemp fills in the X's in place, so it needs a writable string. Being beside the target
  // keeps the rename within one directory.
  std::string pattern = (parent / (target.filename().string() + ".XXXXXX")).string();
  if (!mkdtemp(&pattern[0])) throw std::runtime_error(parent.string() + ": no room for a work folder");
  const fs::path work = pattern;
  try {
    if (!WriteGameDataFolder(folder, work.string(), &error)) throw std::runtime_error(error);
    AddVirginProfile(&folder, work);
    for (const auto& sound : sounds) WriteFile(work / sound.first, sound.second);
    // mkdtemp makes the folder for its owner alone; others get to read it here.
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // A rename cannot replace a folder that holds files, so the old one goes first. Whatever
    // throws before this leaves it untouched.
    fs::remove_all(target);
    fs::rename(work, target);
  } catch (...) {
    std::error_code ignored;
    // The error_code form does not throw on a failed removal, so the first exception is the one
    // passed on.
    fs::remove_all(work, ignored);
    throw;
  }
}

}  // namespace

bool BuildSampleGame(const std::string& sourceFolder, const std::string& dataFolder, std::string* error) {
  try {
    Build(sourceFolder, fs::path(dataFolder));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}
