// The sample game's levels: "levels.txt" lists them in play order, one line
// "<index> = <kind> <source file>" with the source under "levels/", and each kind's builder
// turns its source into the packer entries of that level. The construction file is written
// from the list and the tooltips the levels bring.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct LevelBuild {
  // The level's type code in the construction.
  uint32_t typeCode = 0;
  // Packer entries by stored name ("_raw.full.Win32/_level_<index>.raw" and its models, the
  // level's pictures, its tooltips' files).
  std::map<std::string, std::string> entries;
  // Given to the builder: the index the level's first tooltip takes in the construction.
  unsigned firstTooltip = 0;
  // The type codes of the tooltips the level brings, numbered from firstTooltip.
  std::vector<uint32_t> tooltipTypes;
  // The string ids the level shows, each with the place ("<file>:<line>") its source names it.
  std::map<uint32_t, std::string> texts;
};

// Builds level <index> from its source; a mistake is thrown as SourceError
// "<file>:<line>: <reason>".
using LevelBuilder = void (*)(const std::string& sourcePath, unsigned index, LevelBuild* out);

// The kinds a level line may name; a kind whose builder is null is refused.
struct LevelKind {
  const char* name;
  LevelBuilder build;
};
extern const LevelKind kLevelKinds[];
extern const size_t kLevelKindCount;

// Every level of "<sources>/levels.txt" built, with the construction file and the tutorial
// table: the entries by stored name, and in *texts (when given) the string ids the levels
// show with where they are named. A mistake is thrown as SourceError.
std::map<std::string, std::string> BuildLevels(const std::string& sources,
                                               std::map<uint32_t, std::string>* texts = nullptr);

// The string ids of the tutorial pages, from "<sources>/tutorial.txt": 50 entries, each
// "<entry> = <string id>", with "* = <string id>" for the entries not given.
std::vector<uint32_t> TutorialTable(const std::string& sources);
