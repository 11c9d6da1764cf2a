/*
 * Assembles a complete small set of game data in memory as a map from file name to bytes, then
 * packs it into one archive. GameDataFrom takes pictures, font, strings and levels from the given
 * sources and makes simple ones where the sources leave them out. The font comes before the
 * strings, because the tables are stored by the glyph codes it yields. The level, profile and
 * model builders must agree on their counts. A failed step stores its text in the folder's error,
 * which WriteGameDataFolder checks before it writes.
 */
#include "GameDataFolder.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "CharsetFixtures.h"
#include "ImageWriters.h"
#include "LabelsFileWriter.h"
#include "LayeredMenuFileWriter.h"
#include "LevelFileWriter.h"
#include "MenuDialogFileWriter.h"
#include "HudFileWriter.h"
#include "ModelWriters.h"
#include "PackerWriter.h"
#include "ParamsText.h"
#include "RawWriter.h"
#include "TextTableWriter.h"
#include "TimerFileWriter.h"
#include "model/3DObjectRaw.h"

namespace {

const char kFontCharset[] = "fonts/EFFLB.desktop.charset";
const char kFontPages[] = "fonts/EFFLB.desktop.";
const char kIndexed[] = ".utf8.indexed.ucs2.raw";

// Only the tested string is lowered, so the ending must be given in lower case: "Logo.PNG" matches
// ".png".
bool EndsWith(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (tolower((unsigned char)s[s.size() - end.size() + i]) != end[i]) return false;
  return true;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  // An all-blank string has to leave here, as substr would throw on a start of npos.
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The picture names the texts give as values: every texture the elements load by their keys.
std::vector<std::string> PictureNames(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    // A line counts as a comment only when the slashes are its first two characters; indented ones
    // are read as settings.
    if (equals == std::string::npos || line.compare(0, 2, "//") == 0) continue;
    const std::string value = Trim(line.substr(equals + 1));
    // Values with a percent sign or an inner space are not taken as file names. A line "LOGO =
    // Logo.PNG" with a carriage return at its end yields "Logo.PNG", already trimmed.
    if (value.find('%') != std::string::npos || value.find(' ') != std::string::npos) continue;
    if (EndsWith(value, ".png") || EndsWith(value, ".jpg") || EndsWith(value, ".tga")) names.push_back(value);
  }
  return names;
}

// A small picture of one colour, 4 x 4 (a power of two, as every texture must be).
std::string Png(uint32_t rgba) {
  PngFixture f;
  f.width = f.height = 4;
  f.colorType = 6;  // RGBA
  // Bytes go out from the highest to the lowest, so 0xFF8040FF becomes FF 80 40 FF for each of the
  // 16 pixels.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 4; ++k) f.rows.push_back((uint8_t)(rgba >> (24 - 8 * k)));
  return WritePngBytes(f);
}

std::string Jpeg() {
  JpegFixture f;
  f.width = f.height = 8;
  f.pixels.assign(8 * 8 * 3, 0x80);
  return WriteJpegBytes(f);
}

// A quad model of n groups over the given rectangle.
std::string QuadModel(int groups, float width, float height) {
  ModelFile m;
  m.flags = MODEL_POSITIONS | MODEL_UV | MODEL_DIFFUSE;
  for (int i = 0; i < groups; ++i) {
    ModelGroup g;
    // The record holds the group's number, first vertex, vertex count, first index, index count
    // and triangle count: group 1 gets 1, 4, 4, 6, 6, 2.
    g.record[0] = i;
    g.record[1] = 4 * i;
    g.record[2] = 4;
    g.record[3] = 6 * i;
    g.record[4] = 6;
    g.record[5] = 2;
    m.groups.push_back(g);
    // The indices stay 0 to 3 in each group and are not raised by 4 * i. The two triangles share
    // the edge between corners 1 and 2.
    for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) m.indices.push_back(k);
    const float corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    for (const auto& c : corners) {
      ModelVertex v;
      v.x = c[0];
      v.y = c[1];
      v.diffuse = 0xFF406080u;
      // Divides by the size, so width and height must not be zero; the coordinates then run from 0
      // to 1 over the quad.
      v.u = c[0] / width;
      v.v = c[1] / height;
      m.vertices.push_back(v);
    }
  }
  return Write3dxBytes(m);
}

ScreenDefinitionSpec Definition(int subObjects) {
  ScreenDefinitionSpec d;
  for (int i = 0; i < subObjects; ++i) {
    SubObjectSpec s;
    s.flags = 1;  // visible
    d.subObjects.push_back(s);
  }
  return d;
}

// The new game of this data: its levels (two sub-objects each), the menus', labels' and
// timer's sub-objects counted; no level under way, level 0 and its first param chosen.
std::string VirginProfile(int levels, int params) {
  RawWriter w("Tarn", 259);
  // The 4 stands for the single sub-objects of two menus, the labels and the timer made in
  // AddRawFiles, and each level adds 2: one level gives 6. Changing those definitions means
  // changing this sum.
  w.U16(79).U32((uint32_t)levels).U32(0).U32((uint32_t)(4 + 2 * levels)).U32((uint32_t)(levels * params));
  w.U8(0).U8(0).U8(0).F32(0.0f).U8(0).U8(0).F32(0.0f).U8(0).U8(0);
  w.U8(0).U8(0).U8(0).U16(0).U8(0).U8(0).U8(0).Bytes(std::string(8, '\0'));
  for (int i = 0; i < levels; ++i) w.F32(0.0f).U8(0).U8(0);  // each level's time
  w.I32(-1).I32(0).I32(0).F32(0.0f).U8(0).F32(-1.0f).F32(0.0f).F32(0.0f).I32(-1).I32(-1).I32(-1);
  w.Bytes(HintProfileBytes(1, 0.0f, 0xFFFF));
  w.Bytes(ToolbarProfileBytes(ToolbarProfileSpec()));
  w.Bytes(TimerStateBytes({{1, 1.0f}}, 0.0f, 0, 0.0f));
  LevelStateSpec level;
  // Two entries, matching the two sub-objects that ShapeGameLevels defines for each level.
  level.screen = {{1, 1.0f}, {1, 1.0f}};
  level.params.resize((size_t)params);
  for (int i = 0; i < levels; ++i) w.Bytes(LevelStateBytes(level));
  return w.Data();
}

// The glyph code of each character of the first font page: its slot.
GlyphCodes FirstPageGlyphs() {
  const std::u16string characters = GameFontFirstPage();
  GlyphCodes glyphs;
  for (size_t i = 0; i < characters.size(); ++i) glyphs[characters[i]] = (uint16_t)i;
  return glyphs;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The sources' font, or one page of the free face's Latin-1 characters baked here.
bool AddFont(GameDataFolder* f, const GameDataFont& given, GlyphCodes* glyphs) {
  // The given glyph codes are taken along with the given pages and must belong to them, since the
  // string tables are encoded with these codes.
  if (!given.desc.pages.empty()) {
    f->entries[kFontCharset] = CharsetBytes(given.desc);
    for (size_t i = 0; i < given.pages.size(); ++i) f->entries[kFontPages + std::to_string(i) + ".png"] = given.pages[i];
    *glyphs = given.glyphs;
    return true;
  }
  CharsetBakeResult result;
  const std::string error = BakeGameFontFirstPage(&result);
  if (!error.empty()) {
    f->error = error;
    return false;
  }
  f->entries[kFontCharset] = CharsetBytes(result.desc);
  for (size_t i = 0; i < result.pagePngs.size(); ++i)
    f->entries[kFontPages + std::to_string(i) + ".png"] = result.pagePngs[i];
  *glyphs = FirstPageGlyphs();
  return true;
}

bool AddTable(GameDataFolder* f, const std::string& name, const std::vector<std::u16string>& entries,
              const GlyphCodes& glyphs) {
  // A table that cannot be expressed in the font's glyphs fails, and the error is prefixed with
  // the table's name. Entries added before it stay in the folder.
  TextTableWriter writer;
  for (const std::u16string& e : entries) writer.Add(e);
  std::string bytes, error;
  if (!writer.BuildIndexed(glyphs, &bytes, &error)) {
    f->error = name + ": " + error;
    return false;
  }
  f->entries["strings/" + name + kIndexed] = bytes;
  return true;
}

bool AddLanguageTables(GameDataFolder* f, const std::string& code, const GameDataTables& tables,
                       const GlyphCodes& glyphs) {
  // The key is a suffix to the language code, so an empty key names the main table and ".commons"
  // a second one beside it.
  for (const auto& table : tables)
    if (!AddTable(f, "_strings." + code + table.first, table.second, glyphs)) return false;
  return true;
}

bool AddStrings(GameDataFolder* f, const GameDataSources& sources, const GlyphCodes& glyphs) {
  // The symbol table is derived from the same glyph codes as the tables below, so both describe
  // one encoding.
  f->entries[std::string("strings/_symbols") + kIndexed] =
      TextTableWriter::SymbolTableFile(TextTableWriter::SymbolsFromGlyphs(glyphs));
  for (const auto& language : sources.languages)
    if (!AddLanguageTables(f, language.first, language.second, glyphs)) return false;
  return true;
}

std::vector<std::u16string> AsciiTable(const std::vector<std::string>& entries) {
  std::vector<std::u16string> table;
  for (const std::string& e : entries) table.push_back(Ascii(e));
  return table;
}

// One hidden-object scene and no tooltips, both construction switches on; or the levels given.
void AddLevels(GameDataFolder* f, const std::map<std::string, std::string>& levels) {
  if (levels.empty()) {
    ShapeGameLevels(f, 1, 1);
    return;
  }
  // Given levels are copied as they stand and nothing is generated beside them, so they have to
  // bring the construction file and the profile as well.
  for (const auto& entry : levels) f->entries[entry.first] = entry.second;
}

void AddRawFiles(GameDataFolder* f, const std::map<std::string, std::string>& levels) {
  const std::string raw = GAME_RAW_FOLDER;
  f->entries[raw + "_menu_dialog.raw"] = MenuDialogFile(MenuDialogFileSpec());
  f->entries[raw + "_menu_hint.raw"] = HudSoundFile(0xFFFF);
  f->entries[raw + "_menu_stars.raw"] = HudSoundFile(0xFFFF);
  for (int menu = 0; menu < 2; ++menu) {
    LayeredMenuFileSpec want;
    want.definition = Definition(1);
    MenuLayerSpec layer;
    layer.scale = 1.0f;
    want.layers.push_back(layer);
    want.value = (uint32_t)menu;
    const std::string name = raw + "_menu_" + std::to_string(menu);
    f->entries[name + ".raw"] = LayeredMenuFile(want);
    f->entries[name + ".obj.3dx"] = QuadModel(1, 1024.0f, 768.0f);
  }
  LabelsFileSpec labels;
  labels.definition = Definition(1);
  labels.labels.push_back(LabelSpec());
  f->entries[raw + "_labels_0.raw"] = LabelsFile(labels);
  f->entries[raw + "_labels_0.obj.3dx"] = QuadModel(1, 64.0f, 32.0f);
  TimerFileSpec timer;
  timer.definition = Definition(1);
  timer.size = 1.0f;
  f->entries[raw + "_timer_0.raw"] = TimerFile(timer);
  f->entries[raw + "_timer_0.obj.3dx"] = QuadModel(1, 64.0f, 32.0f);
  RawWriter tutorial;
  // Fifty values, 100 to 149, each different so that a mixed-up index shows.
  for (int i = 0; i < 50; ++i) tutorial.U32((uint32_t)(100 + i));
  f->entries[raw + "_menu_tuto.raw"] = tutorial.Data();
  AddLevels(f, levels);
}

}  // namespace

// Writes under fixed names, so calling it on a finished folder replaces its levels. Entries with
// higher numbers are not removed: going from three levels to one leaves the files of levels 1 and
// 2 in the map.
void ShapeGameLevels(GameDataFolder* f, int levels, int params) {
  const std::string raw = GAME_RAW_FOLDER;
  // Hidden-object scenes and no tooltips; both construction switches on.
  RawWriter construct;
  construct.U32(1).U32((uint32_t)levels);
  for (int i = 0; i < levels; ++i) construct.U32(0x4001);
  f->entries[raw + "_construct.raw"] = construct.U32(0).U8(1).U8(1).Data();
  for (int i = 0; i < levels; ++i) {
    LevelFileSpec level;
    // Two sub-objects, as many as the groups of both models below and the screen entries in the
    // profile.
    level.definition = Definition(2);
    level.params.resize((size_t)params);
    const std::string name = raw + "_level_" + std::to_string(i);
    f->entries[name + ".raw"] = LevelFile(level);
    f->entries[name + ".obj.3dx"] = QuadModel(2, 1024.0f, 768.0f);
    f->entries[name + ".col.3dx"] = QuadModel(2, 1024.0f, 768.0f);
  }
  // The profile is rebuilt with the same counts as the construction file, because it stores a time
  // and a state for each level.
  f->entries[raw + "_profile.full.raw"] = VirginProfile(levels, params);
}

// U+007F takes slot 0 and is left out of the run that follows. Space lands in slot 1, 'A' (65) in
// slot 34 and U+00E9 (233) in slot 201; the 224 characters fit the 256 slots of a page.
std::u16string GameFontFirstPage() {
  std::u16string characters(1, u'\x7F');
  for (char16_t c = 32; c < 256; ++c)
    if (c != 0x7F) characters.push_back(c);
  return characters;
}

std::string BakeGameFontFirstPage(CharsetBakeResult* result) {
  std::ifstream in(GAME_FONT_FACE, std::ios::binary);
  if (!in) return std::string("no free face at ") + GAME_FONT_FACE;
  const std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CharsetBakePage page;
  const std::u16string characters = GameFontFirstPage();
  page.characters.assign(characters.begin(), characters.end());
  const std::string error = BakeCharsetPages(face, GAME_FONT_CHAR_SIZE, GAME_FONT_SPACE_SIZE, {page}, result);
  return error.empty() ? error : "the font did not bake: " + error;
}

// Encodes with the glyph codes of the font baked here, so it suits a folder made without a font of
// its own in the sources.
bool AddGameLanguage(GameDataFolder* f, const std::string& code, const GameDataTables& tables) {
  return AddLanguageTables(f, code, tables, FirstPageGlyphs());
}

std::u16string GameDataIndexed(const std::u16string& text) {
  const SymbolTable symbols = TextTableWriter::SymbolsFromGlyphs(FirstPageGlyphs());
  std::u16string indexed;
  // Characters past the end of the symbol table are kept as they are.
  for (char16_t c : text) indexed += c < symbols.size() ? (char16_t)symbols[c] : c;
  return indexed;
}

// Font, pictures and levels stay empty, which makes GameDataFrom generate them. The texts carry
// their own index, such as "T7" for entry 7, so a test can tell which string it got.
GameDataSources MinimalGameSources() {
  GameDataSources s;
  s.externalParams = ParamsText({"[BRIGHTNESS]", "DEFAULT_BRIGHTNESS = 127"});
  std::vector<std::string> language, commons;
  for (int i = 0; i < GAME_DATA_STRING_COUNT; ++i) language.push_back("T" + std::to_string(i));
  for (int i = 0; i < 10; ++i) commons.push_back("C" + std::to_string(i));
  GameDataTables& tables = s.languages[GAME_DATA_LANGUAGE];
  tables[""] = AsciiTable(language);
  tables[".commons"] = AsciiTable(commons);
  tables[".credits_main"] = AsciiTable({"Credits", "A game"});
  tables[".copyrights"] = AsciiTable({"@https://example.org/", "Legal line"});
  return s;
}

std::vector<std::string> GamePictureNames(const std::string& gameText, const std::string& engineText) {
  std::vector<std::string> names;
  // Engine names come before game names although the parameters stand the other way round.
  // Repeated names are kept.
  for (const std::string& text : {engineText, gameText})
    for (const std::string& name : PictureNames(text)) names.push_back(name);
  return names;
}

GameDataFolder GameDataFrom(const GameDataSources& sources, const std::string& gameText,
                            const std::string& engineText) {
  GameDataFolder f;
  f.entries["HiddenObjects.External.Desktop.ini"] = sources.externalParams;
  uint32_t colour = 0xFF8040FFu;
  for (const std::string& name : GamePictureNames(gameText, engineText)) {
    const auto drawn = sources.pictures.find(name);
    if (drawn != sources.pictures.end())
      f.entries[name] = drawn->second;
    else
      f.entries[name] = EndsWith(name, ".jpg") ? Jpeg() : Png(colour);
    // The product wraps at 32 bits, and the low byte, which is alpha, is forced to 0xFF so that
    // the pictures stay opaque. The colour moves on for drawn pictures and JPEGs too, so it
    // depends only on the place in the list.
    colour = colour * 2654435761u | 0xFFu;
  }
  GlyphCodes glyphs;
  // AddFont must run first, as it fills the glyph codes AddStrings needs. On failure the partial
  // folder is returned with its error set.
  if (!AddFont(&f, sources.font, &glyphs) || !AddStrings(&f, sources, glyphs)) return f;
  AddRawFiles(&f, sources.levels);
  return f;
}

GameDataFolder MinimalGameData(const std::string& gameText, const std::string& engineText) {
  return GameDataFrom(MinimalGameSources(), gameText, engineText);
}

bool WriteGameDataFolder(const GameDataFolder& folder, const std::string& dataFolder, std::string* error) {
  if (!folder.error.empty()) {
    if (error) *error = folder.error;
    return false;
  }
  // The result is ignored because the folder may already exist; if it could not be made, the
  // packer's write below fails and reports it.
  mkdir(dataFolder.c_str(), 0700);
  PackerWriter packer;
  for (const auto& entry : folder.entries) packer.Add(entry.first, entry.second);
  if (!packer.WriteTo(dataFolder + "/Tarn_full_Win32.pak")) {
    if (error) *error = "the packer could not be written in " + dataFolder;
    return false;
  }
  return true;
}

// Each name is spelled as a key of the minimal folder's entries. Only level 0 is listed, so a
// folder shaped with more levels holds level files that do not appear here.
std::vector<std::string> GameDataFilesOfTheLoad() {
  const std::string raw = GAME_RAW_FOLDER;
  return {"HiddenObjects.External.Desktop.ini",
          kFontCharset,
          std::string("strings/_symbols") + kIndexed,
          raw + "_menu_dialog.raw",
          std::string("strings/_strings.") + GAME_DATA_LANGUAGE + kIndexed,
          raw + "_menu_hint.raw",
          raw + "_menu_stars.raw",
          raw + "_menu_0.raw",
          raw + "_menu_1.raw",
          raw + "_construct.raw",
          raw + "_level_0.raw",
          raw + "_labels_0.raw",
          raw + "_labels_0.obj.3dx",
          raw + "_timer_0.raw",
          raw + "_timer_0.obj.3dx",
          raw + "_menu_tuto.raw"};
}
