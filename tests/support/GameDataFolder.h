// Lays out the smallest data folder the game starts from: the main packer with every entry the
// world's load reads (external params, every texture the built-in texts name, a character-set
// font baked from a free face, the symbol and string tables of one language with its credits
// and legal lines, and the ".raw" files of the menus, the head-up display, the construction
// with one level, the labels, the timer and the tutorial table, each with its models). The
// sample game grows from it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CharsetFixtures.h"

struct GameDataFolder {
  // Packer entries by their stored names.
  std::map<std::string, std::string> entries;
  // Why the folder could not be made; empty when it was.
  std::string error;
};

// The raw data folder of this build, as the packer names its entries.
#define GAME_RAW_FOLDER "_raw.full.Win32/"
// The language the folder holds strings for.
#define GAME_DATA_LANGUAGE "en"
// Entries of the language table: "T0", "T1" ...
#define GAME_DATA_STRING_COUNT 200
// The free face the font is baked from, at this character and space size.
#define GAME_FONT_FACE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#define GAME_FONT_CHAR_SIZE 30
#define GAME_FONT_SPACE_SIZE 3

// A language's tables by their suffix ("" for the language table, ".commons",
// ".credits_main", ".copyrights").
typedef std::map<std::string, std::vector<std::u16string>> GameDataTables;

// A character-set font baked beforehand: its description, the pictures of its pages, and the
// glyph code under which each character of the tables is stored.
struct GameDataFont {
  CharsetDesc desc;
  std::vector<std::string> pages;
  std::map<char16_t, uint16_t> glyphs;
};

// What a data set is made of besides its fixed files: the external params, each language's
// tables by its code ("en", "fr" ...), pictures by name in place of the flat ones, and the font
// (when it has no pages, one page of the free face's Latin-1 characters is baked).
struct GameDataSources {
  std::string externalParams;
  std::map<std::string, GameDataTables> languages;
  std::map<std::string, std::string> pictures;
  // The game's make-up in place of the one level: the construction, every level's and
  // tooltip's files with their models and pictures, the tutorial table and the virgin
  // profile that go with them (taking the place of the fixed ones). Empty keeps the one
  // level and its profile.
  std::map<std::string, std::string> levels;
  GameDataFont font;
};

// The characters of the first font page in slot order: a character no text uses (its code 0
// would end a text), then the Latin-1 ones from the space on.
std::u16string GameFontFirstPage();
// That page baked from the free face at the game's sizes; the reason when it could not be.
std::string BakeGameFontFirstPage(CharsetBakeResult* result);

// The sources of the smallest start: numbered placeholder strings, flat pictures.
GameDataSources MinimalGameSources();

// Every texture the built-in game and engine texts name.
std::vector<std::string> GamePictureNames(const std::string& gameText, const std::string& engineText);

// Every entry of a start over the sources, built over the built-in game and engine texts (the
// texture names are taken from them).
GameDataFolder GameDataFrom(const GameDataSources& sources, const std::string& gameText,
                            const std::string& engineText);
GameDataFolder MinimalGameData(const std::string& gameText, const std::string& engineText);

// The construction, the levels and the virgin profile of a game of that many hidden-object
// levels (two sub-objects each) of that many params each, in place of the folder's own.
void ShapeGameLevels(GameDataFolder* f, int levels, int params);

// Another language's tables (by suffix, as in GameDataSources), in the symbols of the font
// baked from the first page alone.
bool AddGameLanguage(GameDataFolder* f, const std::string& code, const GameDataTables& tables);

// A text as the tables over that font store it: each character as the font's symbol for it.
std::u16string GameDataIndexed(const std::u16string& text);

// Writes "<dataFolder>/Tarn_full_Win32.pak" with the entries; false with *error set otherwise.
bool WriteGameDataFolder(const GameDataFolder& folder, const std::string& dataFolder, std::string* error);

// The entries a step of the world's load reads from a file of its own, in load order: removing
// one stops the load at that step.
std::vector<std::string> GameDataFilesOfTheLoad();
