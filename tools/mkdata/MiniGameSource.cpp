/*
 * Loads a level's keyed lines once and then answers typed questions about them. The constructor
 * sorts the lines into single keys and repeated rows, refusing unknown and doubled keys, and loads
 * the table of sounds. The getters look a key up through Text and Line and pass the word to a
 * reader that checks it, so a mistake carries the line it came from. Getters with a fallback use
 * it only when the key is absent; a bad value still fails.
 */
#include "MiniGameSource.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The sound table's files in their order: every line of the sounds' source but the music.
std::vector<std::string> SoundTable(const std::string& levelPath) {
  // Two folders up from the level: "data/levels/a.txt" leads to "data/sounds.txt".
  const std::filesystem::path sounds =
      std::filesystem::path(levelPath).parent_path().parent_path() / "sounds.txt";
  std::vector<std::string> names;
  // Without the file the table is empty, so Sound then accepts only "none" or an absent key.
  if (!std::filesystem::exists(sounds)) return names;
  // A sound's number is its place in this vector, so the music line must be left out without
  // leaving a gap: sounds listed after it move down by one.
  for (const SourceLine& l : ReadKeyedLines(sounds.string()))
    if (l.key != "sounds/music.wav") names.push_back(l.key);
  return names;
}

}  // namespace

MiniGameSource::MiniGameSource(const std::string& path, const std::set<std::string>& known,
                               const std::set<std::string>& repeatedKeys)
    : m_path(path) {
  const std::string text = ReadSource(path);
  // Counts line ends, to give a missing key a line to be reported at.
  for (char c : text) m_lastLine += c == '\n';
  for (const SourceLine& l : ReadKeyedLines(path)) {
    // Tested before the known keys, so a key listed in both sets is treated as repeated. Rows are
    // never entered in m_lines, and Has and Line do not see them.
    if (repeatedKeys.count(l.key)) {
      m_rows[l.key].push_back(l);
    } else if (!known.count(l.key)) {
      Fail(l.number, Quoted(l.key) + " is not a key of this level");
    } else if (m_lines.count(l.key)) {
      Fail(l.number, Quoted(l.key) + " is given twice");
    } else {
      m_lines[l.key] = l;
    }
  }
  m_sounds = SoundTable(path);
}

int MiniGameSource::Line(const std::string& key) const {
  const auto l = m_lines.find(key);
  return l == m_lines.end() ? m_lastLine : l->second.number;
}

// The qualifier reaches the free function, which this member's name would otherwise hide.
void MiniGameSource::Fail(int line, const std::string& reason) const { ::Fail(m_path, line, reason); }

// The reference points into m_lines and lives as long as this object.
const std::string& MiniGameSource::Text(const std::string& key) const {
  const auto l = m_lines.find(key);
  if (l == m_lines.end()) Fail(m_lastLine, "no " + Quoted(key) + " line");
  return l->second.value;
}

std::vector<SourceLine> MiniGameSource::Rows(const std::string& key) const {
  // An absent key gives an empty list and no error, so a caller that needs rows has to check their
  // count.
  const auto rows = m_rows.find(key);
  return rows == m_rows.end() ? std::vector<SourceLine>() : rows->second;
}

long MiniGameSource::WholeWord(int line, const std::string& word, long least, long most) const {
  return ReadInteger(m_path, line, word, least, most);
}

float MiniGameSource::NumberWord(int line, const std::string& word, float least, float most) const {
  const float v = ReadReal(m_path, line, word);
  // Both ends of the range are allowed.
  if (v < least || v > most) {
    char range[64];
    snprintf(range, sizeof range, " is not a number from %g to %g", least, most);
    Fail(line, Quoted(word) + range);
  }
  return v;
}

uint32_t MiniGameSource::ColourWord(int line, const std::string& word) const {
  return ReadColour(m_path, line, word);
}

long MiniGameSource::Whole(const std::string& key, long least, long most) const {
  return WholeWord(Line(key), Text(key), least, most);
}

long MiniGameSource::Whole(const std::string& key, long least, long most, long fallback) const {
  // The fallback is not held to the range, so a caller may pass one outside it.
  return Has(key) ? Whole(key, least, most) : fallback;
}

float MiniGameSource::Number(const std::string& key, float least, float most, float fallback) const {
  return Has(key) ? NumberWord(Line(key), Text(key), least, most) : fallback;
}

std::vector<float> MiniGameSource::Numbers(const std::string& key, size_t count, float least, float most) const {
  const std::vector<std::string> words = Words(Text(key));
  // Checked before any word is read, so callers can index the result up to count without a test of
  // their own.
  if (words.size() != count) Fail(Line(key), "expected " + std::to_string(count) + " numbers");
  std::vector<float> numbers;
  for (const std::string& w : words) numbers.push_back(NumberWord(Line(key), w, least, most));
  return numbers;
}

uint32_t MiniGameSource::Colour(const std::string& key) const { return ColourWord(Line(key), Text(key)); }

uint32_t MiniGameSource::Colour(const std::string& key, uint32_t fallback) const {
  return Has(key) ? Colour(key) : fallback;
}

size_t MiniGameSource::Choice(const std::string& key, const std::vector<std::string>& choices, size_t fallback) const {
  if (!Has(key)) return fallback;
  std::string listed;
  // The list of choices grows while the search fails, so it is complete by the time the error
  // needs it. The match is exact, case included.
  for (size_t i = 0; i < choices.size(); ++i) {
    if (Text(key) == choices[i]) return i;
    listed += (i ? ", " : "") + Quoted(choices[i]);
  }
  Fail(Line(key), Quoted(Text(key)) + " is not one of " + listed);
}

uint16_t MiniGameSource::Sound(const std::string& key) const {
  // An absent key means the same as "none". Any other name must be in the table, and its position
  // there is the result.
  if (!Has(key) || Text(key) == "none") return 0xFFFF;
  for (size_t i = 0; i < m_sounds.size(); ++i)
    if (m_sounds[i] == Text(key)) return (uint16_t)i;
  Fail(Line(key), Quoted(Text(key)) + " is not a sound of sounds.txt");
}
