// The two built-in parameter texts: their layout, and every key with its value.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltinParams.h"
#include "Params.h"
#include "ResultCodes.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// One expected key. The value is the text GetString should return, including a remark behind the
// number where the text has one.
struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

// Collects the expected contents of one text. Each call returns the table itself, so a section can
// be written as one chain, and Add files its key under the section named by the latest In. An In
// must therefore come before the first Add, or the key lands in a section with an empty name.
class Table {
 public:
  // Every call also appends to the section order, so a section may be opened only once; a second
  // In with the same name would break the comparison in SectionsComeInTheirOrderOnce.
  Table& In(const std::string& section) {
    m_section = section;
    m_order.push_back(section);
    return *this;
  }
  Table& Add(const std::string& key, const std::string& value) {
    m_entries.push_back({m_section, key, value});
    return *this;
  }
  // Expands one colour into four keys: FOG_COLOR with 255, 212, 221, 238 becomes FOG_COLOR_A =
  // 255, FOG_COLOR_R = 212, FOG_COLOR_G = 221 and FOG_COLOR_B = 238.
  Table& Argb(const std::string& prefix, const char* a, const char* r, const char* g, const char* b) {
    return Add(prefix + "_A", a).Add(prefix + "_R", r).Add(prefix + "_G", g).Add(prefix + "_B", b);
  }
  // For colours the text stores without alpha. Using Argb for them would add an _A key that the
  // text does not have, and the coverage test would fail.
  Table& Rgb(const std::string& prefix, const char* r, const char* g, const char* b) {
    return Add(prefix + "_R", r).Add(prefix + "_G", g).Add(prefix + "_B", b);
  }
  // The nine keys of a framed box, in the order upper-left .. lower-right.
  Table& Nine(const std::vector<std::string>& files) {
    // The position in the list decides the key: files[4] becomes DLG_BODY_TEXTURE_FILE_NAME. A
    // list shorter than nine makes at() throw instead of reading past the end.
    static const char* const parts[] = {"UPPER_LEFT", "UPPER", "UPPER_RIGHT", "LEFT",       "BODY",
                                        "RIGHT",      "LOWER_LEFT", "LOWER", "LOWER_RIGHT"};
    for (size_t i = 0; i < 9; ++i) Add(std::string("DLG_") + parts[i] + "_TEXTURE_FILE_NAME", files.at(i));
    return *this;
  }
  // Both getters return references into the table, so the table must outlive their use; the tests
  // keep it in a local variable while they loop over the entries.
  const std::vector<Entry>& Entries() const { return m_entries; }
  const std::vector<std::string>& Order() const { return m_order; }

 private:
  std::string m_section;
  std::vector<Entry> m_entries;
  std::vector<std::string> m_order;
};

// The platform name ends some keys (LOGO_TEXTURE_001_WIN32) and stands inside others
// (DEFAULT_WIN32_WIDTH). The text also has a few IPHONE keys, which are added one by one because
// they exist only in some families.
const char* const kPlatforms[] = {"WIN32", "MACOS", "IPAD", "FLASHAS3"};

// What the engine text must hold. Values are compared as strings, so "1.0" and "1" are different
// here, and the sections must be opened in the order of the text.
Table EngineTable() {
  Table t;
  t.In("WORLD")
      .Add("ASK_ME_ON_START", "0")
      .Add("FULLSCREEN", "1")
      .Add("COLOR_DEPTH", "32")
      .Add("V_SYNC_ENABLE", "1")
      .Add("WIDTH", "1024")
      .Add("HEIGHT", "768")
      .Add("RESIZABLE", "0")
      .Add("SSE_ENABLE", "0")
      .Add("FRAME_TIMER", "0")
      .Add("SLEEP_TIMER", "0");  // its second line (15) is never reached
  t.In("CAMERA")
      .Add("VIEW_NEAR_DISTANCE", "1.0")
      .Add("VIEW_FAR_DISTANCE", "20000.0")
      .Add("VIEW_NEAR_DISTANCE_SCREEN", "-1000.0")
      .Add("VIEW_FAR_DISTANCE_SCREEN", "1000.0")
      .Add("VIEW_DEG_FIELD", "45.0");
  // The type values carry their remark, because GetString returns everything behind the equals
  // sign; GetInt still reads the 1 from the same line.
  t.In("LIGHT")
      .Add("LIGHT_1_ENABLE", "1")
      .Add("LIGHT_1_TYPE", "1 // 0=DIRECTIONAL, 1=POINT")
      .Add("LIGHT_1_POS_X", "0.0")
      .Add("LIGHT_1_POS_Y", "0.0")
      .Add("LIGHT_1_POS_Z", "-5000.0")
      .Add("LIGHT_1_DIFFUSE", "2.0")
      .Add("LIGHT_1_SPECULAR", "0.7")
      .Add("LIGHT_1_AMBIENT", "0.03")
      .Add("MATERIAL_1_DIFFUSE", "1.0")
      .Add("MATERIAL_1_SPECULAR", "1.0")
      .Add("MATERIAL_1_AMBIENT", "1.0")
      .Add("LIGHT_2_ENABLE", "0")
      .Add("LIGHT_2_TYPE", "1 // 0=DIRECTIONAL, 1=POINT")
      .Add("LIGHT_2_POS_X", "0.0")
      .Add("LIGHT_2_POS_Y", "0.0")
      .Add("LIGHT_2_POS_Z", "0.0")
      .Add("LIGHT_2_DIFFUSE", "0.04")
      .Add("LIGHT_2_SPECULAR", "0.0")
      .Add("LIGHT_2_AMBIENT", "0.0")
      .Add("MATERIAL_2_DIFFUSE", "1.0")
      .Add("MATERIAL_2_SPECULAR", "1.0")
      .Add("MATERIAL_2_AMBIENT", "1.0")
      .Add("ALPHA_ENABLE", "1")
      .Add("LIGHTING_ENABLE", "1")
      .Add("SPECULAR_ENABLE", "1")
      .Argb("COLOR_CLEAR", "0", "0", "0", "0")
      .Argb("AMBIENT_COLOR", "0", "0", "0", "0");
  t.In("POINT_SPRITE")
      .Add("MIN_SIZE", "0.0")
      .Add("MAX_SIZE", "10.0")
      .Add("ATTENUATION_0", "1.0")
      .Add("ATTENUATION_1", "0.0")
      .Add("ATTENUATION_2", "0.0");
  t.In("TEXT").Add("TEXT_ENABLE", "1").Argb("COLOR_TEXT", "0", "0", "255", "255");
  t.In("FOG")
      .Add("FOG_ENABLE", "0")
      .Add("FOG_START", "1000.0")
      .Add("FOG_END", "2000.0")
      .Add("FOG_DENSITY", "1.0")
      .Argb("FOG_COLOR", "255", "212", "221", "238");
  t.In("WIREFRAME").Add("RENDER_WIREFRAME_ENABLE", "0").Argb("WIREFRAME_COLOR", "0", "0", "150", "0");
  t.In("GAMMA_CORRECTION").Add("GAMMA_CORRECTION_ENABLE", "0");
  // Only the leading number is listed for these four keys; EveryKeyHasItsValue compares it as a
  // prefix and looks for the range remark separately.
  for (const char* key : {"GAMMA_INITIAL", "GAMMA_CORRECT_RED", "GAMMA_CORRECT_GREEN", "GAMMA_CORRECT_BLUE"}) {
    // Each value is followed by blanks and the range comment; only the number matters.
    t.Add(key, std::string(key) == "GAMMA_INITIAL" ? "128" : "0");
  }
  t.In("STENCIL_SHADOW")
      .Add("SHOW_CONSTRUCT", "0")
      .Add("STENCIL_SHADOW", "1")
      .Add("SHADOW_COLOR_FACTOR", "30 // 0=dark 255=ligth");
  return t;
}

// What the game text must hold, built like the engine table, with loops for families of keys that
// differ only in a platform, size or number.
Table GameTable() {
  Table t;
  // DATA_PATH_DEBUG is listed so that the coverage test finds the key; IsFreeText keeps its value
  // out of the comparison.
  t.In("PATH").Add("DATA_PATH_RELEASE", "./Data.Tarn.v2/").Add("DATA_PATH_DEBUG", "").Add("APP_NAME", "Tarn");
  t.In("CAMERA").Add("SPEED_FACTOR", "1.0").Add("DEFAULT_WIDTH", "1024").Add("DEFAULT_HEIGHT", "768");
  // Adds three keys for each platform, twelve in all, such as DEFAULT_IPAD_WIDTH. The Add calls
  // after the loop still belong to CAMERA, since no new section was opened.
  for (const char* p : kPlatforms) {
    const std::string k = std::string("DEFAULT_") + p;
    t.Add(k + "_WIDTH", "1024").Add(k + "_HEIGHT", "768").Add(k + "_FULLSCREEN", "1");
  }
  t.Add("MAX_ZOOM_REF_RATIO", "1.3")
      .Add("AUTO_CENTER_SPEED", "0.005")
      .Add("BACKGROUND_OBJECT_WIDTH", "1024")
      .Add("BACKGROUND_OBJECT_HEIGHT", "1024")
      .Add("BACKGROUND_TEXTURE_WIDTH", "1024")
      .Add("BACKGROUND_TEXTURE_HEIGHT", "768");
  // Sections and keys are looked up under exactly the spelling used here, so a name can only
  // change in the table and the text together.
  t.In("COLLSION_RATIO")
      .Add("ENABLE_COLLISION_RATIO", "0")
      .Add("EXTRA_COLLISION_RATIO", "1.1")
      .Add("HIDDEN_COLLISION_RATIO", "1.3")
      .Add("COLLECTION_COLLISION_RATIO", "1.3")
      .Add("BONUS_COLLISION_RATIO", "1.3")
      .Add("BUTTON_COLLISION_RATIO", "1.2")
      .Add("ARROW_COLLISION_RATIO", "1.5")
      .Add("GHOST_COLLISION_RATIO", "1.0")
      .Add("SILHOUETTE_COLLISION_RATIO", "1.0");
  t.In("TEXTURES")
      .Add("MIN_FILTER", "SMOOTH")
      .Add("MAG_FILTER", "SMOOTH")
      .Add("BLANK_TEXTURE_FILE_NAME", "textures/blank.png");
  // Each size gives one key and one file: 480x320 becomes SCREENSHOT_480x320_TEXTURE with
  // textures/screenshot.480x320.png.
  for (const char* size : {"480x320", "512x512", "960x640", "512x1024", "1024x512", "1024x768", "1024x1024"}) {
    t.Add(std::string("SCREENSHOT_") + size + "_TEXTURE", std::string("textures/screenshot.") + size + ".png");
  }
  t.Add("SCREENSHOT_FADE_RATIO_SPEED", "0.075");
  // The %d in the charset texture path is part of the stored value; the parameter readers hand it
  // on unexpanded.
  t.In("MAIN_FONT")
      .Add("LOAD_FONT_TYPE", "1")
      .Add("MAIN_FONT_TTF_FILE_PATH", "fonts/EFFLB.TTF")
      .Add("MAIN_FONT_TTF_CHAR_SIZE_REF", "30")
      .Add("MAIN_FONT_TTF_SPACE_SIZE_REF", "3")
      .Add("MAIN_FONT_GLYPH_FILE_PATH", "fonts/EFFLB.TTF.1024x256.30.3.glyph")
      .Add("MAIN_FONT_GLYPH_TEXTURE_PATH", "fonts/EFFLB.TTF.1024x256.30.3.png")
      .Add("MAIN_FONT_CHARSET_FILE_PATH", "fonts/EFFLB.desktop.charset")
      .Add("MAIN_FONT_CHARSET_TEXTURE_PATH", "fonts/EFFLB.desktop.%d.png");
  for (const char* font : {"MENU", "GAME", "TIMER", "TOOLBAR", "MOREGAMES", "LEGALS"}) {
    t.Add(std::string(font) + "_FONT_SIZE_WIDTH", "30").Add(std::string(font) + "_FONT_SIZE_HEIGHT", "30");
  }
  t.Add("POPUP_TEXT_SIZE_BORDER", "200");
  t.In("LEGALS").Add("ENABLE_LEGALS", "0");
  t.In("LOGOS_INTRO");
  // Slot 001 is empty on every platform. Slots 002 to 004 hold short names that return as the
  // endings of the LOGO_TEXTURE_ keys added after the loop, where the image files stand, so a name
  // has to change in both places.
  for (const char* p : kPlatforms) {
    t.Add(std::string("LOGO_TEXTURE_001_") + p, "")
        .Add(std::string("LOGO_TEXTURE_002_") + p, "OBRANT")
        .Add(std::string("LOGO_TEXTURE_003_") + p, "QUARD_BRINTEL")
        .Add(std::string("LOGO_TEXTURE_004_") + p, "LYXMERE");
  }
  t.Add("LOGO_TEXTURE_OBRANT", "textures.Desktop/logo_editeur.obrant.1024x768.jpg")
      .Add("LOGO_TEXTURE_QUARD_BRINTEL", "textures.Desktop/logo_developpeurs.quard_brintel.1024x768.jpg")
      .Add("LOGO_TEXTURE_LYXMERE", "textures.Desktop/logo_collection.lyxmere.1024x768.jpg")
      .Add("LOGOS_SECONDS_SHOWED", "3.0");
  t.In("LOGOS_CREDITS")
      .Add("LOGO_DEV_TEXTURE_FILE_NAME", "textures/logo_dev.png")
      .Add("LOGO_GRAPH_TEXTURE_FILE_NAME", "textures/logo_graph.png")
      .Add("LOGO_EDITOR_TEXTURE_FILE_NAME", "textures/logo_editor.png")
      .Add("CREDITS_BUTTON_SIZE", "200");
  // These keys exist with an empty value, which is not the same as being absent: an absent key
  // would give the caller's default.
  for (const char* p : kPlatforms) t.Add(std::string("EXTRA_CREDITS_NAME_") + p, "");
  t.In("LOADING")
      .Add("BACKGROUND_TEXTURE_FILE_NAME", "textures/background.png")
      .Add("LOADING_SMALL_TEXTURE_FILE_NAME", "textures/loading_small.png")
      .Add("LOADING_SMALL_ENABLE_RANDOM", "0")
      .Add("LOADING_SMALL_SIZE", "128")
      .Add("LOADING_SMALL_POS_X", "908")
      .Add("LOADING_SMALL_POS_Y", "652")
      .Add("LOADING_BIG_TEXTURE_FILE_NAME", "textures/loading_big.png")
      .Add("LOADING_BIG_ENABLE_RANDOM", "0")
      .Add("LOADING_BIG_SIZE", "256")
      .Add("LOADING_BIG_POS_X", "512")
      .Add("LOADING_BIG_POS_Y", "384");
  t.In("DRAGGING_INERTIA")
      .Add("DRAGGING_SPEED_DEC_RATIO", "0.95")
      .Add("DRAGGING_TEST_REF", "25.0")
      .Add("DRAGGING_SPEED", "30.0");
  t.In("TOUCH_SCREEN")
      .Add("TOUCH_WIDTH", "32")
      .Add("TOUCH_TEXTURE_FILE_NAME", "textures/touch.png")
      .Argb("TOUCH_COLOR", "255", "255", "255", "255");
  t.In("ABUSE")
      .Add("IS_ABUSING_UNDER_SECONDS", "1.0")
      .Add("ABUSE_SECONDS_SHOWED", "2.5")
      .Add("ABUSE_OVER_CLICK", "3")
      .Argb("ABUSE_COLOR", "255", "16", "0", "0");
  t.In("BORDER").Rgb("BORDER_COLOR", "0", "0", "0");
  t.In("TOOLBAR")
      .Add("TOOLBAR_TEXTURE_FILE_NAME", "textures.Desktop/toolbar.1024x45.png")
      .Nine({"textures.Desktop/toolbar_up_left.png", "textures.Desktop/toolbar_up.png",
             "textures.Desktop/toolbar_up_right.png", "textures.Desktop/toolbar_left.png",
             "textures.Desktop/toolbar_body.png", "textures.Desktop/toolbar_right.png",
             "textures.Desktop/toolbar_bottom_left.png", "textures.Desktop/toolbar_bottom.png",
             "textures.Desktop/toolbar_bottom_right.png"})
      .Add("TOOLBAR_BORDER_HEIGHT_REF", "22")
      .Add("TOOLBAR_HEIGHT_SIMPLE_TEXTS_SIZE", "45")
      .Rgb("TOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR", "0", "0", "0")
      .Rgb("TOOLBAR_HEIGHT_SIMPLE_TEXTS_TEXT_COLOR", "255", "255", "255")
      .Add("TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_SIZE", "90")
      .Rgb("TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_COLOR", "192", "192", "192")
      .Rgb("TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_TEXT_COLOR", "0", "0", "0")
      .Add("TOOLBAR_TEXT_SIZE_START_X", "20")
      .Add("TOOLBAR_TEXT_SIZE_SEPARATOR_X", "40")
      .Add("TOOLBAR_FADE_IN_SPEED", "0.075")
      .Add("TOOLBAR_RENDER_SPEED", "0.075")
      .Add("TOOLBAR_HIGHLIGHT_SPEED", "0.025")
      .Add("TOOLBAR_FADE_OUT_SPEED", "0.075")
      .Add("OBJECTS_FADE_OUT_SPEED", "0.05")
      .Rgb("TOOLBAR_TEXT_FADE_COLOR", "255", "0", "0");
  t.In("MENUBAR")
      .Add("MENUBAR_TEXTURE_FILE_NAME", "textures.Desktop/menubar.60x768.png")
      .Add("BUTTONS_MENU_TEXTURE_1_FILE_NAME", "textures/buttons.ingame.png")
      .Add("BUTTONS_MENU_TEXTURE_2_FILE_NAME", "textures/buttons.modes.png")
      .Add("BUTTON_WIDTH", "64")
      .Add("OBJCTIF_BUTTON_POS_X", "30")
      .Add("OBJCTIF_BUTTON_POS_Y", "467")
      .Add("ZOOM_BUTTON_POS_X", "30")
      .Add("ZOOM_BUTTON_POS_Y", "554")
      .Add("PAUSE_BUTTON_POS_X", "30")
      .Add("PAUSE_BUTTON_POS_Y", "645");
  t.In("HINT")
      .Add("TIMER_TEXTURE_FILE_NAME", "textures/timer.png")
      .Add("TIMER_WIDTH", "64")
      .Add("TIMER_POS_X", "30.0")
      .Add("TIMER_POS_Y", "738.0")
      .Add("HINT_TEXTURE_FILE_NAME", "textures/hint.png")
      .Add("HINT_FADE_IN_SPEED", "0.075")
      .Add("HINT_RENDERING_SPEED", "0.01")
      .Add("HINT_FADE_OUT_SPEED", "0.075")
      .Add("HINT_WIDTH", "256")
      .Add("HINT_SOUND_FILE_NAME", "sounds/hint.wav");
  t.In("MINI_GAMES")
      .Add("SOLVE_CHARGE_MINUTES", "1")
      .Add("SKIP_CHARGE_MINUTES", "3")
      .Add("ON_BUTTON_PARTICULE_INDEX", "3");
  t.In("STARS")
      .Add("STARS_TEXTURE_FILE_NAME", "textures/buttons.modes.png")
      .Add("STARS_COUNT_PER_LEVEL", "5")
      .Add("STARS_FADE_IN_SPEED", "0.0003")
      .Add("STARS_SOUND_FILE_NAME", "sounds/click.wav")
      .Add("ADD_SECONDS_PER_STAR_IN_TIMED_MODE", "15");
  t.In("PARTICULES")
      .Add("STAR_TEXTURE_FILE_NAME", "textures/particule.4x4.png")
      .Add("PULSE_TEXTURE_FILE_NAME", "textures/pulse.4x4.png")
      .Add("EXPLOSION_UP_MIN_COUNT", "30")
      .Add("EXPLOSION_UP_MAX_COUNT", "60")
      .Add("EXPLOSION_UP_MIN_GRAVITY", "0.5")
      .Add("EXPLOSION_UP_MAX_GRAVITY", "0.8")
      .Add("EXPLOSION_UP_MIN_VELOCITY", "5.0")
      .Add("EXPLOSION_UP_MAX_VELOCITY", "10.0")
      .Add("EXPLOSION_AROUND_MIN_COUNT", "15")
      .Add("EXPLOSION_AROUND_MAX_COUNT", "30")
      .Add("EXPLOSION_AROUND_MIN_VELOCITY", "3.0")
      .Add("EXPLOSION_AROUND_MAX_VELOCITY", "5.0");
  t.In("FLASHLIGHT")
      .Add("FLASHLIGHT_TEXTURE_FILE_NAME", "textures/flashlight.png")
      .Add("FLASHLIGHT_SIZE_WIDTH", "512")
      .Add("FLASHLIGHT_SIZE_HEIGHT", "512")
      .Add("FLASHLIGHT_SECONDS_SHOWED", "5");
  // Five of the nine pieces share this file; only the four corners have their own.
  const std::string body = "textures/bubble_body.png";
  t.In("BUBBLE_TEXT")
      .Nine({"textures/bubble_up_left.png", body, "textures/bubble_up_right.png", body, body, body,
             "textures/bubble_bottom_left.png", body, "textures/bubble_bottom_right.png"})
      .Add("BUUBLE_BORDER", "32")
      .Add("BUBBLE_MIN_WIDTH", "256")
      .Add("BUBBLE_MIN_HEIGHT", "64")
      .Add("BUBBLE_ARROW_TEXTURE_FILE_NAME", "textures/bubble_arrow.png")
      .Add("BUBBLE_ARROW_WIDTH", "64")
      .Add("BUBBLE_ARROW_HEIGHT", "64");
  t.In("QUIZZ").Add("QUIZZ_QUESTION_TEXT_BORDER", "50").Add("QUIZZ_ANSWERS_TEXT_BORDER", "25");
  t.In("MENU_DIALOG")
      .Add("DLG_WIDTH_EXTRA_BORDER_RATIO", "3.0")
      .Add("DLG_HEIGHT_EXTRA_FONT_RATIO", "1.8")
      .Nine({"textures.Desktop/dlg_up_left.png", "textures.Desktop/dlg_up.png", "textures.Desktop/dlg_up_right.png",
             "textures.Desktop/dlg_left.png", "textures.Desktop/dlg_body.png", "textures.Desktop/dlg_right.png",
             "textures.Desktop/dlg_bottom_left.png", "textures.Desktop/dlg_bottom.png",
             "textures.Desktop/dlg_bottom_right.png"})
      .Add("BUTTONS_SLIDER_TEXTURE_FILE_NAME", "textures/buttons.slider.png")
      .Add("BUTTONS_SLIDER_WIDTH", "10")
      .Add("BUTTONS_SLIDER_HEIGHT", "26")
      .Add("COLLECTION_BUTTON_TEXTURE_FILE_NAME", "textures/buttons.lyx.png")
      .Add("COLLECTION_BUTTON_SIZE_WIDTH", "128")
      .Add("COLLECTION_BUTTON_SIZE_HEIGHT", "128")
      .Add("EXTENDED_EDITION_BUTTON_TEXTURE_FILE_NAME", "textures/extended.edition.png")
      .Add("EXTENDED_EDITION_BUTTON_SIZE_WIDTH", "256")
      .Add("EXTENDED_EDITION_BUTTON_SIZE_HEIGHT", "256")
      .Add("BUTTONS_MAIN_TEXTURE_FILE_NAME", "textures/buttons.ingame.png")
      .Add("BUTTONS_PROFILES_TEXTURE_FILE_NAME", "textures/buttons.profiles.png")
      .Add("BUTTONS_NAV_TEXTURE_FILE_NAME", "textures/buttons.nav.png")
      .Add("BUTTONS_MODES_TEXTURE_FILE_NAME", "textures/buttons.modes.png")
      .Add("BUTTONS_LANGS_TEXTURE_FILE_NAME", "textures/buttons.langs.png")
      .Add("BUTTONS_SOCIAL_TEXTURE_FILE_NAME", "textures/buttons.social.png")
      .Add("BUTTONS_GAMES_TEXTURE_FILE_NAME", "textures.Desktop/buttons.games.png")
      .Add("SMALL_BUTTON_WIDTH", "32")
      .Add("SMALL_BUTTON_BORDER_RATIO_X", "0.15")
      .Add("SMALL_BUTTON_BORDER_RATIO_Y", "0.15")
      .Add("NORMAL_BUTTON_WIDTH", "64")
      .Add("BIG_BUTTON_WIDTH", "80")
      .Add("SPACING_BUTTONS", "0.04")
      .Add("NAV_CLOSE_BUTTON_POS_X", "944")
      .Add("NAV_CLOSE_BUTTON_POS_Y", "688")
      .Add("NAV_NEXT_EX_BUTTON_POS_X", "838")
      .Add("NAV_NEXT_EX_BUTTON_POS_Y", "688")
      .Add("NAV_NEXT_BUTTON_POS_X", "944")
      .Add("NAV_NEXT_BUTTON_POS_Y", "688")
      .Add("NAV_PREV_BUTTON_POS_X", "90")
      .Add("NAV_PREV_BUTTON_POS_Y", "688")
      .Add("MENU_CLICK_SOUND_FILE_NAME", "sounds/click.wav");
  t.In("MUSIC").Add("MUSIC_FILE_NAME", "sounds/music.wav");
  t.In("MORE_BONUS");
  for (const char* p : kPlatforms) {
    t.Add(std::string("MORE_BONUS_TEXTURE_FILE_NAME_") + p, "textures.Desktop/more_bonus.png");
  }
  // The index list is one string of fifteen numbers, so both their order and the blanks between
  // them count in the comparison.
  t.Add("MORE_BONUS_ROW_COUNT", "4")
      .Add("MORE_BONUS_LINE_COUNT", "4")
      .Add("MORE_BONUS_INDEX_LIST", "3 4 9 29 32 16 17 19 21 22 24 25 27 36 31");
  t.In("MORE_GAMES");
  for (const char* p : kPlatforms) {
    t.Add(std::string("MORE_GAMES_TEXTURE_FILE_NAME_") + p, "textures.Desktop/more_games.png");
  }
  // IPHONE is not in kPlatforms, so its keys in this section are written out here.
  t.Add("MORE_GAMES_TEXTURE_FILE_NAME_IPHONE", "textures.Embedded/more_games.png")
      .Add("PLATFORM_TEXTURE_FILE_NAME_WIN32", "textures.Desktop/logo.windows.128x128.png")
      .Add("PLATFORM_TEXTURE_FILE_NAME_MACOS", "textures.Desktop/logo.macos.128x128.png")
      .Add("PLATFORM_TEXTURE_FILE_NAME_IPHONE", "textures.Embedded/logo.appstore.256x64.png")
      .Add("PLATFORM_TEXTURE_FILE_NAME_IPAD", "textures.Embedded/logo.appstore.256x64.png")
      .Add("PLATFORM_TEXTURE_FILE_NAME_FLASHAS3", "textures.Desktop/logo.flash.128x128.png")
      .Add("MORE_GAMES_ROW_COUNT", "4")
      .Add("MORE_GAMES_LINE_COUNT", "8")
      .Add("MORE_GAMES_COUNT", "18");
  for (int n = 1; n <= 18; ++n) {
    const std::string k = "MORE_GAMES_" + std::to_string(n);
    t.Add(k + "_ROW", std::to_string((n - 1) % 4)).Add(k + "_LINE", std::to_string((n - 1) / 4));
    t.Add(k + "_APP_NAME", "");  // the names are checked on their own below
  }
  return t;
}

// Values of these keys are free text of the maker; their own tests look at them.
bool IsFreeText(const Entry& e) {
  // The length test comes first because size() - 9 would wrap for a shorter key and compare would
  // throw. The section test keeps the rule to MORE_GAMES, so APP_NAME under PATH is still
  // compared.
  return e.key == "DATA_PATH_DEBUG" ||
         (e.key.size() > 9 && e.key.compare(e.key.size() - 9, 9, "_APP_NAME") == 0 && e.section == "MORE_GAMES");
}

// The length is passed explicitly, so a zero byte inside the text would be kept and the layout
// test could find it.
std::string Text(const uint8_t* bytes, uint32_t size) { return std::string((const char*)bytes, size); }

// Pairs a text with the function that builds its table; the table is made anew on each call.
struct Builtin {
  const char* name;
  const uint8_t* bytes;
  uint32_t size;
  Table (*table)();
};

// LinesThatStandAsWritten picks its text by index, so the engine text must stay first and the game
// text second.
const Builtin kBuiltins[] = {{"engine", g_abyEngineParams, g_abyEngineParamsSize, EngineTable},
                             {"game", g_abyGameParams, g_abyGameParamsSize, GameTable}};

// Reads each listed key through the parser and compares the result. It goes from the table to the
// text only; keys the table does not list are caught by TheTablesCoverEveryKeyLine.
TEST(BuiltinParams, EveryKeyHasItsValue) {
  for (const Builtin& b : kBuiltins) {
    CParamsFromAddress params(b.bytes, b.size);
    const Table table = b.table();
    for (const Entry& e : table.Entries()) {
      SCOPED_TRACE(std::string(b.name) + " [" + e.section + "] " + e.key);
      WCHAR out[PARAMS_BUFFER_SIZE];
      // No table value equals the default "<missing>", so a key that falls back to it fails even
      // where an empty value is expected. The assertion ends the test at the first lookup that
      // does not succeed.
      ASSERT_EQ(params.GetString(WideFromBytes(e.section).c_str(), WideFromBytes(e.key).c_str(), u"<missing>", out, PARAMS_BUFFER_SIZE),
                K_OK);
      if (IsFreeText(e)) continue;
      std::u16string value(out);
      // Values with a column comment keep the blanks before it; the number comes first.
      if (e.section == "GAMMA_CORRECTION" && e.key != "GAMMA_CORRECTION_ENABLE") {
        // Compares only as many characters as the expected number has, because blanks and the
        // remark follow it.
        EXPECT_EQ(value.substr(0, e.value.size()), WideFromBytes(e.value));
        EXPECT_NE(value.find(u"//  [0..255]"), std::u16string::npos);
        // The prefix alone would also accept a longer number, such as 1280 for 128; the converted
        // value rules that out.
        EXPECT_EQ(params.GetInt(WideFromBytes(e.section).c_str(), WideFromBytes(e.key).c_str(), -1), std::stoi(e.value));
        continue;
      }
      EXPECT_EQ(value, WideFromBytes(e.value));
    }
  }
}

// Every key line of a text, section by section, read with a plain split of the text.
std::vector<std::pair<std::string, std::string>> KeyLines(const std::string& text) {
  // Splits the text without using the parser under test, so an error there cannot hide in both
  // sides of the comparison. A repeated key is returned each time it occurs.
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  // Without skipping the three bytes of the mark, the first line would not start with a slash and
  // would be taken for a key.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without a line end is still read: end becomes the size, and end + 2 then stops
    // the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    // Leaves out blank lines, comment lines and the dashes under the section headers.
    if (line.empty() || line[0] == '/' || line[0] == '-') continue;
    if (line[0] == '[') {
      // For "[FOG]" the closing bracket is at 4, so three characters are taken from position 1.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    std::string key;
    // Blanks and tabs are dropped, so "FOG_ENABLE\t= 0" gives FOG_ENABLE. A line without an equals
    // sign becomes a key as a whole and shows up as an unexpected one.
    for (char c : line.substr(0, line.find('='))) {
      if (c != ' ' && c != '\t') key += c;
    }
    keys.emplace_back(section, key);
  }
  return keys;
}

// Sets make the comparison independent of order and count the two SLEEP_TIMER lines as one key.
// Equality works both ways: a key only in the text fails just like a key only in the table.
TEST(BuiltinParams, TheTablesCoverEveryKeyLine) {
  for (const Builtin& b : kBuiltins) {
    SCOPED_TRACE(b.name);
    std::set<std::pair<std::string, std::string>> expected;
    const Table table = b.table();
    for (const Entry& e : table.Entries()) expected.emplace(e.section, e.key);
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& k : KeyLines(Text(b.bytes, b.size))) found.insert(k);
    EXPECT_EQ(found, expected);
  }
}

// Compares lists rather than sets, so a repeated or moved section fails. The scan starts at byte
// 0, where the byte-order mark stands, so a header on the first line would not be counted.
TEST(BuiltinParams, SectionsComeInTheirOrderOnce) {
  for (const Builtin& b : kBuiltins) {
    SCOPED_TRACE(b.name);
    const std::string text = Text(b.bytes, b.size);
    std::vector<std::string> headers;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      // Must stop the test: with npos, end + 2 would wrap to 1 and the loop would start over from
      // the second byte.
      ASSERT_NE(end, std::string::npos);
      if (text[start] == '[') headers.push_back(text.substr(start + 1, text.find(']', start) - start - 1));
      start = end + 2;
    }
    // The table is a temporary, but it lives until the comparison is done, so the reference from
    // Order stays valid.
    EXPECT_EQ(headers, b.table().Order());
  }
}

TEST(BuiltinParams, LayoutOfTheTexts) {
  for (const Builtin& b : kBuiltins) {
    SCOPED_TRACE(b.name);
    const std::string text = Text(b.bytes, b.size);
    // Stops here for a text too short for the fixed positions used below, where size() - 2 could
    // otherwise wrap.
    ASSERT_GT(text.size(), 8u);
    // The byte-order mark, then a comment line of slashes: a header there would be lost.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const size_t firstEnd = text.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = text.substr(3, firstEnd - 3);
    EXPECT_GE(first.size(), 2u);
    EXPECT_EQ(first.find_first_not_of('/'), std::string::npos) << first;
    // CR LF everywhere, the last line included; the embedded array adds one 0 after the text.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Reads one byte past the counted size on purpose: the size leaves out the closing zero that
    // the array holds.
    EXPECT_EQ(b.bytes[b.size], 0);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // The two checks together allow CR and LF only as a pair. A CR as the last character is
    // compared with the null that std::string keeps at size().
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        EXPECT_EQ(text[i + 1], '\n') << "bare CR at " << i;
      }
      if (text[i] == '\n') {
        EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i;
      }
    }

    // Each header is underlined with dashes, and the last non-empty line before it is a line of
    // slashes.
    std::vector<std::string> lines;
    // Starts behind the byte-order mark and keeps empty lines too, so neighbours in the list are
    // neighbours in the text.
    for (size_t start = 3; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty() || lines[i][0] != '[') continue;
      SCOPED_TRACE(lines[i]);
      ASSERT_LT(i + 1, lines.size());
      // The underline is as long as the header with its brackets: "[FOG]" needs five dashes.
      EXPECT_EQ(lines[i + 1], std::string(lines[i].size(), '-'));
      // Steps back over empty lines. For a header at index 5 with an empty line at 4, before ends
      // at 4 and lines[3] is the one checked. Reaching 0 means nothing stands above the header,
      // which the assertion rejects.
      size_t before = i;
      while (before > 0 && lines[before - 1].empty()) --before;
      ASSERT_GT(before, 0u);
      EXPECT_EQ(lines[before - 1].find_first_not_of('/'), std::string::npos);
    }
  }
}

// Lines whose exact form matters: comment lines, a tab separator, the unreached duplicate.
TEST(BuiltinParams, LinesThatStandAsWritten) {
  // The text member is a reference to an element of kBuiltins, so no bytes are copied and a case
  // can name its text directly.
  const struct {
    const Builtin& text;
    const char* section;
    const char* line;
  } cases[] = {
      {kBuiltins[0], "WORLD", "SLEEP_TIMER         = 15"},
      {kBuiltins[0], "FOG", "FOG_ENABLE\t= 0"},
      {kBuiltins[0], "LIGHT", "LIGHT_1_TYPE        = 1 // 0=DIRECTIONAL, 1=POINT"},
      {kBuiltins[1], "TEXTURES", "// NEAREST, LINEAR, SMOOTH"},
      {kBuiltins[1], "MAIN_FONT", "// 0=TTF, 1=GLYPH, 2=CHARSET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = Text(c.text.bytes, c.text.size);
    // The line breaks on both sides make the search match a whole header line, not the same word
    // inside a comment or value.
    const size_t header = text.find(std::string("\r\n[") + c.section + "]\r\n");
    ASSERT_NE(header, std::string::npos);
    // Adding 3 steps over this header's own line break and bracket, so the search finds the
    // following section. For the last section the result is npos, the largest size_t, and the
    // position check below still holds.
    const size_t next = text.find("\r\n[", header + 3);
    const size_t at = text.find(std::string("\r\n") + c.line + "\r\n", header);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, next);
  }
  // The duplicate comes after the line that is read.
  const std::string engine = Text(g_abyEngineParams, g_abyEngineParamsSize);
  // If the first line were absent, find would give npos and the check would fail; the loop above
  // has already shown that the second one exists.
  EXPECT_LT(engine.find("SLEEP_TIMER         = 0\r\n"), engine.find("SLEEP_TIMER         = 15\r\n"));
}

// Reads through the typed getters. Each default differs from the expected value, so falling back
// to it is noticed; the LINUX lookup is the exception and wants the default.
TEST(BuiltinParams, ValuesTheProgramReadsConvert) {
  CParamsFromAddress engine(g_abyEngineParams, g_abyEngineParamsSize);
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);

  // The first SLEEP_TIMER line wins.
  EXPECT_EQ(engine.GetInt(u"WORLD", u"SLEEP_TIMER", -1), 0);
  EXPECT_EQ(engine.GetByte(u"WORLD", u"COLOR_DEPTH", 0), 32);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"WIDTH", 0), 1024);
  EXPECT_EQ(engine.GetShort(u"WORLD", u"HEIGHT", 0), 768);
  EXPECT_FALSE(engine.GetBool(u"WORLD", u"ASK_ME_ON_START", true));
  EXPECT_TRUE(engine.GetBool(u"WORLD", u"FULLSCREEN", false));
  // The conversion takes the number and ignores the remark behind it, as for SHADOW_COLOR_FACTOR
  // below.
  EXPECT_EQ(engine.GetInt(u"LIGHT", u"LIGHT_1_TYPE", -1), 1);
  EXPECT_EQ(engine.GetFloat(u"LIGHT", u"LIGHT_1_POS_Z", 0.0f), -5000.0f);
  // Compared exactly, without a tolerance: the reader must arrive at the same float as the
  // literal.
  EXPECT_EQ(engine.GetFloat(u"LIGHT", u"LIGHT_2_DIFFUSE", 0.0f), 0.04f);
  EXPECT_FALSE(engine.GetBool(u"LIGHT", u"LIGHT_2_ENABLE", true));
  EXPECT_FALSE(engine.GetBool(u"FOG", u"FOG_ENABLE", true));
  EXPECT_EQ(engine.GetFloat(u"CAMERA", u"VIEW_NEAR_DISTANCE_SCREEN", 0.0f), -1000.0f);
  EXPECT_EQ(engine.GetFloat(u"POINT_SPRITE", u"ATTENUATION_2", 1.0f), 0.0f);
  EXPECT_EQ(engine.GetInt(u"GAMMA_CORRECTION", u"GAMMA_INITIAL", 0), 128);
  EXPECT_EQ(engine.GetInt(u"STENCIL_SHADOW", u"SHADOW_COLOR_FACTOR", 0), 30);
  EXPECT_FALSE(engine.GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", true));

  WCHAR appName[32];
  EXPECT_EQ(game.GetString(u"PATH", u"APP_NAME", u"", appName, 32), K_OK);
  EXPECT_EQ(std::u16string(appName), u"Tarn");
  EXPECT_EQ(game.GetShort(u"CAMERA", u"DEFAULT_WIN32_WIDTH", 0), 1024);
  EXPECT_TRUE(game.GetBool(u"CAMERA", u"DEFAULT_WIN32_FULLSCREEN", false));
  EXPECT_EQ(game.GetInt(u"CAMERA", u"DEFAULT_LINUX_WIDTH", -1), -1);  // no such platform key
  EXPECT_EQ(game.GetFloat(u"STARS", u"STARS_FADE_IN_SPEED", 0.0f), 0.0003f);
  EXPECT_EQ(game.GetFloat(u"BUBBLE_TEXT", u"BUUBLE_BORDER", 0.0f), 32.0f);
  WCHAR path[MAX_PATH];
  // The prefix is put in front as it is: no separator is added and the forward slash of the value
  // stays, so the prefix must bring its own backslash.
  EXPECT_EQ(game.GetPath(u"MUSIC", u"MUSIC_FILE_NAME", u"music.wav", path, MAX_PATH, u"Data_full_Win32\\"), K_OK);
  EXPECT_EQ(std::u16string(path), u"Data_full_Win32\\sounds/music.wav");
  // With a null prefix the result is the stored value alone, and the %d comes through as plain
  // text.
  EXPECT_EQ(game.GetPath(u"MAIN_FONT", u"MAIN_FONT_CHARSET_TEXTURE_PATH", u"charset.%d.png", path, MAX_PATH, nullptr),
            K_OK);
  EXPECT_EQ(std::u16string(path), u"fonts/EFFLB.desktop.%d.png");
  // An empty logo name stays empty and succeeds.
  EXPECT_EQ(game.GetString(u"LOGOS_INTRO", u"LOGO_TEXTURE_001_WIN32", u"x", path, MAX_PATH), K_OK);
  EXPECT_EQ(std::u16string(path), u"");
}

// Checks the names that EveryKeyHasItsValue leaves out: present, short enough, free of blanks and
// all different.
TEST(BuiltinParams, MoreGamesListsEighteenGamesWithThisOne) {
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);
  const int count = game.GetInt(u"MORE_GAMES", u"MORE_GAMES_COUNT", 0);
  ASSERT_EQ(count, 18);
  std::set<std::u16string> names;
  for (int n = 1; n <= count; ++n) {
    WCHAR key[64];
    FormatW(key, 64, u"MORE_GAMES_%d_APP_NAME", n);
    WCHAR name[32];
    // The default is empty, so a key that is not found fails the check for an empty name below.
    ASSERT_EQ(game.GetString(u"MORE_GAMES", key, u"", name, 32), K_OK);
    const std::u16string value(name);
    EXPECT_FALSE(value.empty()) << n;
    EXPECT_LT(value.size(), 31u) << n;  // fits the 32-unit buffer of its reader
    EXPECT_EQ(value.find_first_of(u" \t"), std::u16string::npos) << n;
    names.insert(value);
  }
  // The set drops duplicates, so 18 entries prove that no two games share a name.
  EXPECT_EQ(names.size(), 18u);
  EXPECT_EQ(names.count(u"Tarn"), 1u);
}

}  // namespace
