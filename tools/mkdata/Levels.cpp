/*
 * Turns the list in levels.txt into named file contents. Each line picks a builder from
 * kLevelKinds, which fills a LevelBuild, and BuildLevels merges the results into one map. A
 * level's index and its first tooltip number are the counts gathered so far, so lines must be
 * handled in order. Once all levels are built, their type codes and tooltip types go into
 * _construct.raw, and the tutorial table into _menu_tuto.raw.
 */
#include "Levels.h"

#include "GameDataFolder.h"
#include "MiniGameLevels.h"
#include "RawWriter.h"
#include "SceneLevel.h"
#include "Sources.h"

// The first word of a level's value in levels.txt is looked up here. A row may have a null
// builder: its name is then known, but BuildLevels refuses to build it.
const LevelKind kLevelKinds[] = {
    {"scene", BuildSceneLevel},   {"match3", BuildMatch3Level}, {"sliding", BuildSlidingLevel},
    {"shoot", BuildShootLevel},   {"jigsaw", BuildJigsawLevel},
};
const size_t kLevelKindCount = sizeof kLevelKinds / sizeof kLevelKinds[0];

namespace {

// Both switches of the construction on.
const uint8_t kConstructSwitches[2] = {1, 1};
// The most levels and tooltips the game takes.
const unsigned kMostLevels = 128, kMostTooltips = 128;
const long kTutorialEntries = 50;

// The result points into kLevelKinds, so nobody has to free it; null for an unknown name.
const LevelKind* KindNamed(const std::string& name) {
  for (size_t i = 0; i < kLevelKindCount; ++i)
    if (name == kLevelKinds[i].name) return &kLevelKinds[i];
  return nullptr;
}

std::string KindNames() {
  std::string names;
  for (size_t i = 0; i < kLevelKindCount; ++i) names += std::string(i ? ", " : "") + kLevelKinds[i].name;
  return names;
}

std::string ConstructFile(const std::vector<uint32_t>& levels, const std::vector<uint32_t>& tooltips) {
  RawWriter w;
  // Each list follows its own count, so that a reader can tell where it ends and the next part
  // begins.
  w.U32(1).U32((uint32_t)levels.size());
  for (uint32_t type : levels) w.U32(type);
  w.U32((uint32_t)tooltips.size());
  for (uint32_t type : tooltips) w.U32(type);
  return w.U8(kConstructSwitches[0]).U8(kConstructSwitches[1]).Data();
}

// "<entry> = <string id>" lines, "*" for every entry not named.
std::vector<uint32_t> ReadTutorialTable(const std::string& path) {
  // -1 marks an entry without a line of its own. It cannot be mistaken for a string id, as those
  // are read within 0 .. 0xFFFF.
  std::vector<long> ids(kTutorialEntries, -1);
  long others = -1;
  for (const SourceLine& l : ReadKeyedLines(path)) {
    const long id = ReadInteger(path, l.number, l.value, 0, 0xFFFF);
    if (l.key == "*")
      others = id;
    else
      ids[(size_t)ReadInteger(path, l.number, l.key, 0, kTutorialEntries - 1)] = id;
  }
  std::vector<uint32_t> table;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Filled in after all lines are read, so "*" may stand anywhere in the file. With "* = 7" and
    // "3 = 12", entry 3 gets 12 and the other 49 get 7.
    if (ids[i] < 0 && others < 0) throw SourceError(path + ": no text for entry " + std::to_string(i) + " and no \"*\" line");
    table.push_back((uint32_t)(ids[i] < 0 ? others : ids[i]));
  }
  return table;
}

}  // namespace

std::vector<uint32_t> TutorialTable(const std::string& sources) { return ReadTutorialTable(sources + "/tutorial.txt"); }

std::map<std::string, std::string> BuildLevels(const std::string& sources, std::map<uint32_t, std::string>* texts) {
  const std::string list = sources + "/levels.txt";
  std::map<std::string, std::string> entries;
  std::vector<uint32_t> levelTypes, tooltipTypes;
  for (const SourceLine& l : ReadKeyedLines(list)) {
    const std::vector<std::string> w = Words(l.value);
    // The lines below use w[1] and kind without further tests, relying on Fail not to return.
    if (w.size() != 2) Fail(list, l.number, "expected \"<index> = <kind> <source file>\"");
    const LevelKind* kind = KindNamed(w[0]);
    if (!kind) Fail(list, l.number, "\"" + w[0] + "\" is no kind of level (" + KindNames() + ")");
    if (!kind->build) Fail(list, l.number, "levels of kind \"" + w[0] + "\" cannot be built yet");
    // The key must equal the number of levels built so far: after 0 and 1 only 2 is accepted,
    // which catches gaps, repeats and swapped lines.
    if (ReadInteger(list, l.number, l.key, 0, kMostLevels - 1) != (long)levelTypes.size())
      Fail(list, l.number, "expected level " + std::to_string(levelTypes.size()) + " next (levels are listed in play order)");
    // The name is appended to the levels folder. Two dots are refused anywhere in it, even in
    // "a..b.txt".
    if (w[1].find("..") != std::string::npos || w[1][0] == '/')
      Fail(list, l.number, "\"" + w[1] + "\" is not a file of levels/");
    LevelBuild build;
    // All levels share one tooltip list, so a builder is told where its own begin: after levels
    // with 3 and 2 tooltips, the next starts at 5.
    build.firstTooltip = (unsigned)tooltipTypes.size();
    kind->build(sources + "/levels/" + w[1], (unsigned)levelTypes.size(), &build);
    // The count is known only after the build. Exactly 128 in total still passes.
    if (tooltipTypes.size() + build.tooltipTypes.size() > kMostTooltips)
      Fail(list, l.number, "the levels bring more than " + std::to_string(kMostTooltips) + " tooltips");
    for (auto& entry : build.entries) {
      // Without this check the later level would silently replace the earlier one's file.
      if (entries.count(entry.first)) Fail(list, l.number, "\"" + entry.first + "\" is made by two levels");
      entries[entry.first] = std::move(entry.second);
    }
    // A caller that does not want the texts passes null. Where two levels give the same id, insert
    // keeps the first text.
    if (texts) texts->insert(build.texts.begin(), build.texts.end());
    // Added only now, because the size of levelTypes is the current level's index throughout the
    // loop body.
    levelTypes.push_back(build.typeCode);
    tooltipTypes.insert(tooltipTypes.end(), build.tooltipTypes.begin(), build.tooltipTypes.end());
  }
  if (levelTypes.empty()) throw SourceError(list + ": no level");
  entries[std::string(GAME_RAW_FOLDER) + "_construct.raw"] = ConstructFile(levelTypes, tooltipTypes);
  RawWriter tutorial;
  for (uint32_t id : TutorialTable(sources)) tutorial.U32(id);
  entries[std::string(GAME_RAW_FOLDER) + "_menu_tuto.raw"] = tutorial.Data();
  return entries;
}
