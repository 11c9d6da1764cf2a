// The sample game's string tables in every language the game knows, and the character-set font
// that shows them: one symbol table and pages grouped by the languages that use their
// characters, so that a language change keeps only the pages of the new language loaded.
#pragma once

#include <string>
#include <vector>

#include "GameDataFolder.h"

// The free faces the pages are baked from, in the order they are asked for a glyph: Latin and
// Cyrillic, then Chinese, Japanese and Korean.
std::vector<std::string> LanguageFaces();

// Reads "<folder>/<code>.txt", "<code>.commons.txt", "<code>.credits_main.txt" and
// "<code>.copyrights.txt" of each language present ("en" must be) into sources->languages,
// and bakes sources->font over every character they use. A language table holds the ids of
// the English one (at least `least`), its own text where it gives one and the English text
// where it does not; an id English lacks is refused. A language whose characters no face
// draws is refused too, except where its face is not installed: then it is left out, so that
// the game lists it as unavailable, and `notes` says so. Throws SourceError
// ("<file>:<line>: <reason>") on a mistake.
void ReadLanguages(const std::string& folder, size_t least, GameDataSources* sources, std::vector<std::string>* notes);
