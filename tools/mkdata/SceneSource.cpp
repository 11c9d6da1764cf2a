/*
 * Reads a level's text source into a SceneSource, stopping at the first mistake. Reader goes over
 * the sections twice: NameEverything numbers the objects and tooltips, then ReadSection picks for
 * each section a table of keys whose handlers store the values straight into m_s. A block that
 * belongs to another, such as a state, an answer, a zone or an event, goes to the latest param or
 * tooltip read, so the order of the sections matters. Checks that need the whole source come last,
 * in Read.
 */
#include "SceneSource.h"

#include <functional>
#include <map>
#include <memory>

#include "Sources.h"

namespace {

// The words of the source differ from some of the constants: "exit" is eKindArrow and "zone" is
// eKindTooltipButton. The flag is the default for "find", which ObjectKeys applies.
const struct {
  const char* name;
  uint32_t number;
  bool searched;  // to find unless the source says otherwise
} kKinds[] = {{"extra", eKindExtra, true},           {"hidden", eKindHidden, true},
              {"collection", eKindCollection, true}, {"bonus", eKindBonus, true},
              {"zone", eKindTooltipButton, true},    {"effect", eKindEffect, false},
              {"exit", eKindArrow, true},            {"question", eKindQuizz, false},
              {"any", eKindAnyState, true},          {"item", eKindItem, false},
              {"sound", eKindSound, false},          {"blocker", eKindBlocker, false},
              {"foreground", eKindForeground, false}, {"interface", eKindInterface, false}};

// The first four are kinds that also serve as indices into p->states; exits and question can be
// gone to, but have no block.
const struct {
  const char* name;
  int state;
} kStates[] = {{"extra", eKindExtra}, {"hidden", eKindHidden}, {"collection", eKindCollection},
               {"bonus", eKindBonus}, {"exits", kSceneStateExits}, {"question", kSceneStateQuestion}};

// The reader of one source: the file, the names its sections give, and the block being read.
class Reader {
 public:
  Reader(const std::string& path, unsigned index, unsigned firstTooltip) {
    m_s.path = path;
    m_s.index = index;
    m_s.firstTooltip = firstTooltip;
  }

  SceneSource Read() {
    const std::vector<SourceSection> sections = ReadSections(m_s.path);
    // Must come before the loop, as handlers look names up in the maps it fills.
    NameEverything(sections);
    // Runs in file order, so the size must be read before the objects, whose boxes are checked
    // against it.
    for (const SourceSection& section : sections) ReadSection(section);
    if (m_s.params.empty()) throw SourceError(m_s.path + ": no [param]");
    // Checked at the end, since a tooltip's zones come in blocks after its own.
    for (const SceneTooltipSource& t : m_s.tooltips)
      if (t.zones.empty()) Fail(m_s.path, t.line, "the tooltip has no [zone]");
    return m_s;
  }

 private:
  using Keys = std::map<std::string, std::function<void(const SourceLine&)>>;

  // noreturn lets State end on a call to this without a return value.
  [[noreturn]] void Wrong(const SourceLine& l, const std::string& reason) const { Fail(m_s.path, l.number, reason); }

  // Objects and tooltips may be named before their blocks: their names are known first.
  void NameEverything(const std::vector<SourceSection>& sections) {
    for (const SourceSection& section : sections) {
      if (section.name != "object" && section.name != "tooltip") continue;
      // The word count of these two is checked here, so ObjectKeys and TooltipKeys may take
      // words[0] without asking.
      if (section.words.size() != 1) Fail(m_s.path, section.number, "expected \"[" + section.name + " <name>]\"");
      // Two maps, so an object and a tooltip may share a name.
      std::map<std::string, uint32_t>& names = section.name == "object" ? m_objects : m_tooltips;
      if (names.count(section.words[0]))
        Fail(m_s.path, section.number, "a second " + section.name + " \"" + section.words[0] + "\"");
      // Taken before the insertion below, which raises the size. With firstTooltip 3, the second
      // tooltip has n = 1 and gets number 4. ReadSection appends the blocks in the same order, so
      // the numbers and the places in the lists of m_s agree.
      const uint32_t n = (uint32_t)names.size();
      names[section.words[0]] = section.name == "object" ? SceneObjectIndex(n) : m_s.firstTooltip + n;
    }
  }

  void ReadSection(const SourceSection& section) {
    // The handlers hold pointers to the entry just appended to m_s. They are dropped when this
    // method returns, before another append could move that entry.
    Keys keys;
    if (section.name.empty())
      keys = TopKeys();
    else if (section.name == "object")
      keys = ObjectKeys(section);
    else if (section.name == "param")
      keys = ParamKeys(section);
    else if (section.name == "state")
      keys = StateKeys(section);
    else if (section.name == "answer")
      keys = AnswerKeys(section);
    else if (section.name == "tooltip")
      keys = TooltipKeys(section);
    else if (section.name == "zone")
      keys = ZoneKeys(section);
    else if (section.name == "event")
      keys = EventKeys(section);
    else
      Fail(m_s.path, section.number,
           "\"[" + section.name + "]\" is no block of a level (object, param, state, answer, tooltip, zone, event)");
    // Handlers run in the order of the lines, not of the table; a key left out leaves its field as
    // the block's method set it up.
    for (const SourceLine& l : section.lines) {
      const auto key = keys.find(l.key);
      if (key == keys.end()) {
        std::string known;
        // The message lists the keys this section does have, in alphabetical order as the map
        // keeps them.
        for (const auto& k : keys) known += (known.empty() ? "" : ", ") + k.first;
        Wrong(l, "\"" + l.key + "\" is not a key of " + (section.name.empty() ? "the level" : "[" + section.name + "]") +
                     " (" + known + ")");
      }
      key->second(l);
    }
  }

  // ---- Values ----

  std::vector<std::string> Expect(const SourceLine& l, size_t n, const char* form) const {
    const std::vector<std::string> w = Words(l.value);
    if (w.size() != n) Wrong(l, std::string("expected \"") + l.key + " = " + form + "\"");
    return w;
  }
  bool Yes(const SourceLine& l) const {
    // The words must match exactly: "Yes" or "1" is a mistake, not a no.
    if (l.value == "yes") return true;
    if (l.value != "no") Wrong(l, "expected \"yes\" or \"no\"");
    return false;
  }
  // A string id, kept with the place that names it.
  int32_t Text(const SourceLine& l) {
    const int32_t id = (int32_t)ReadInteger(m_s.path, l.number, l.value, 0, 0xFFFF);
    // emplace keeps the first place that names an id, so a text missing from the table is reported
    // there, however often it is used.
    m_s.texts.emplace((uint32_t)id, m_s.path + ":" + std::to_string(l.number));
    return id;
  }
  SceneBox Box(const SourceLine& l, float width, float height) const {
    const std::vector<std::string> w = Expect(l, 4, "<x> <y> <width> <height>");
    // Braces evaluate from left to right, so the first bad number is the one reported.
    SceneBox b{ReadReal(m_s.path, l.number, w[0]), ReadReal(m_s.path, l.number, w[1]),
               ReadReal(m_s.path, l.number, w[2]), ReadReal(m_s.path, l.number, w[3])};
    // x may be as low as -width, so a box may begin left of the picture, while its top, right and
    // bottom edges must stay inside: with a width of 1024, "-300 0 300 768" passes and "-1100 0
    // 300 768" does not.
    if (b.w <= 0 || b.h <= 0 || b.x + b.w > width || b.y + b.h > height || b.x < -width || b.y < 0)
      Wrong(l, "the box does not lie inside the picture");
    return b;
  }
  ScenePicture Picture(const SourceLine& l) const {
    const std::vector<std::string> w = Expect(l, 2, "<shape> <RRGGBB>");
    ScenePicture p;
    if (!ShapeNamed(w[0], &p.shape)) Wrong(l, "\"" + w[0] + "\" is no shape (" + ShapeNames() + ")");
    p.colour = ReadColour(m_s.path, l.number, w[1]);
    return p;
  }
  int State(const SourceLine& l, const std::string& name) const {
    for (const auto& k : kStates)
      if (name == k.name) return k.state;
    Wrong(l, "\"" + name + "\" is no state (extra, hidden, collection, bonus, exits, question)");
  }
  // "level next", "level <n>", "param <n>", or a state's name.
  SceneNext Next(const SourceLine& l) const {
    // One of level, param and state is set and the other two keep their defaults, -1 for the
    // state, which AnswerKeys tests. In level 4, "level next" gives level 5; a single word is read
    // as a state's name.
    const std::vector<std::string> w = Words(l.value);
    SceneNext n;
    if (w.size() == 2 && w[0] == "level" && w[1] == "next")
      n.level = (int32_t)m_s.index + 1;
    else if (w.size() == 2 && w[0] == "level")
      n.level = (int32_t)ReadInteger(m_s.path, l.number, w[1], 0, 127);
    else if (w.size() == 2 && w[0] == "param")
      n.param = (int32_t)ReadInteger(m_s.path, l.number, w[1], 0, 255);
    else if (w.size() == 1)
      n.state = State(l, w[0]);
    else
      Wrong(l, "expected \"" + l.key + " = <state> | param <n> | level next | level <n>\"");
    return n;
  }
  uint32_t Named(const SourceLine& l, const std::map<std::string, uint32_t>& names, const std::string& word,
                 const char* what) const {
    const auto found = names.find(word);
    if (found == names.end()) Wrong(l, std::string("no ") + what + " \"" + word + "\"");
    return found->second;
  }
  std::vector<uint32_t> Objects(const SourceLine& l) const {
    std::vector<uint32_t> list;
    for (const std::string& w : Words(l.value)) list.push_back(Named(l, m_objects, w, "object"));
    // Checked after the lookup, so an unknown name is reported before the count; an empty value is
    // a mistake, not an empty list.
    if (list.empty() || list.size() > 255) Wrong(l, "expected from 1 to 255 objects");
    return list;
  }
  std::vector<uint32_t> Tooltips(const SourceLine& l) const {
    std::vector<uint32_t> list;
    // These numbers count from firstTooltip, so they are not places in m_s.tooltips.
    for (const std::string& w : Words(l.value)) list.push_back(Named(l, m_tooltips, w, "tooltip"));
    if (list.empty()) Wrong(l, "expected a tooltip");
    return list;
  }
  // The keys every action block shares, as "<prefix>show" ... "<prefix>unfind".
  void ActionKeys(Keys* keys, const std::string& prefix, SceneActions* a) {
    (*keys)[prefix + "show"] = [this, a](const SourceLine& l) { a->show = Objects(l); };
    (*keys)[prefix + "hide"] = [this, a](const SourceLine& l) { a->hide = Objects(l); };
    (*keys)[prefix + "find"] = [this, a](const SourceLine& l) { a->find = Objects(l); };
    (*keys)[prefix + "unfind"] = [this, a](const SourceLine& l) { a->unfind = Objects(l); };
  }

  // ---- Blocks ----

  Keys TopKeys() {
    return {{"size",
             [this](const SourceLine& l) {
               const std::vector<std::string> w = Expect(l, 2, "<width> <height>");
               m_s.width = (float)ReadInteger(m_s.path, l.number, w[0], 64, 4096);
               m_s.height = (float)ReadInteger(m_s.path, l.number, w[1], 64, 4096);
             }},
            {"backdrop",
             [this](const SourceLine& l) {
               const std::vector<std::string> w = Expect(l, 2, "<top RRGGBB> <bottom RRGGBB>");
               m_s.backdropTop = ReadColour(m_s.path, l.number, w[0]);
               m_s.backdropBottom = ReadColour(m_s.path, l.number, w[1]);
             }},
            {"sway", [this](const SourceLine& l) { m_s.sway = Yes(l); }}};
  }

  Keys ObjectKeys(const SourceSection& section) {
    m_s.objects.emplace_back();
    SceneObjectSource* o = &m_s.objects.back();
    o->name = section.words[0];
    o->line = section.number;
    // An exit with no "to" line leads to the next level.
    o->destination = m_s.index + 1;
    // Shared by the "kind" and "find" handlers, which run after this method has returned, when a
    // plain local flag would be gone.
    auto findGiven = std::make_shared<bool>(false);
    return {{"kind",
             [this, o, findGiven](const SourceLine& l) {
               for (const auto& k : kKinds)
                 if (l.value == k.name) {
                   o->kind = k.number;
                   // A "find" line wins wherever it stands: "find = no" followed by "kind =
                   // hidden" leaves find false, and so does the reverse order.
                   if (!*findGiven) o->find = k.searched;
                   return;
                 }
               Wrong(l, "\"" + l.value + "\" is no kind of object");
             }},
            {"name", [this, o](const SourceLine& l) { o->key = (uint32_t)Text(l); }},
            {"at", [this, o](const SourceLine& l) { o->box = Box(l, m_s.width, m_s.height); }},
            {"picture", [this, o](const SourceLine& l) { o->picture = Picture(l); }},
            {"shown", [this, o](const SourceLine& l) { o->shown = Yes(l); }},
            {"find",
             [this, o, findGiven](const SourceLine& l) {
               o->find = Yes(l);
               *findGiven = true;
             }},
            {"pulse", [this, o](const SourceLine& l) { o->pulse = Yes(l); }},
            {"to",
             [this, o](const SourceLine& l) {
               o->destination = l.value == "next" ? m_s.index + 1 : (uint32_t)ReadInteger(m_s.path, l.number, l.value, 0, 127);
             }},
            {"tooltip", [this, o](const SourceLine& l) {
               // Stored plus one, so that tooltip 0 differs from a plain 0: tooltip 3 is kept as
               // 4.
               o->tooltip = (uint16_t)(Named(l, m_tooltips, l.value, "tooltip") + 1);
             }}};
  }

  SceneParamSource* Param(const SourceSection& section) {
    // Blocks after a [param] belong to it until the next one, so one that comes first has no
    // owner.
    if (m_s.params.empty()) Fail(m_s.path, section.number, "[" + section.name + "] before the first [param]");
    return &m_s.params.back();
  }

  Keys ParamKeys(const SourceSection& section) {
    // The new param must be last in the list, as Param hands the latest one to the states and
    // answers that follow.
    m_s.params.emplace_back();
    SceneParamSource* p = &m_s.params.back();
    p->line = section.number;
    Keys keys = {
        {"first", [this, p](const SourceLine& l) { p->firstState = State(l, l.value); }},
        {"toolbar", [this, p](const SourceLine& l) { p->toolbar = (uint32_t)ReadInteger(m_s.path, l.number, l.value, 1, 20); }},
        {"shuffle", [this, p](const SourceLine& l) { p->shuffleCount = (uint32_t)ReadInteger(m_s.path, l.number, l.value, 1, 20); }},
        {"hint", [this, p](const SourceLine& l) { p->hintText = Text(l); }},
        {"intro", [this, p](const SourceLine& l) { p->introText = Text(l); }},
        {"leave", [this, p](const SourceLine& l) { p->leaveText = Text(l); }},
        {"failure", [this, p](const SourceLine& l) { p->failureText = Text(l); }},
        {"open", [this, p](const SourceLine& l) { p->enter.open = Tooltips(l); }},
        {"close", [this, p](const SourceLine& l) { p->enter.close = Tooltips(l); }},
        {"trigger", [this, p](const SourceLine& l) { p->triggers = Objects(l); }},
        {"trigger next", [this, p](const SourceLine& l) { p->triggerNext = Next(l); }},
        {"trigger text", [this, p](const SourceLine& l) { p->triggerText = Text(l); }},
        {"question", [this, p](const SourceLine& l) { p->questionText = Text(l); }},
        {"layout", [this, p](const SourceLine& l) { p->answerLayout = (uint32_t)ReadInteger(m_s.path, l.number, l.value, 1, 2); }},
    };
    // No prefix here, so a param takes plain "show", "hide", "find" and "unfind" as what happens
    // on entering it.
    ActionKeys(&keys, "", &p->enter);
    return keys;
  }

  Keys StateKeys(const SourceSection& section) {
    SceneParamSource* p = Param(section);
    if (section.words.size() != 1) Fail(m_s.path, section.number, "expected \"[state <name>]\"");
    // State reports mistakes by line, so the heading is dressed up as one with the section's
    // number.
    const SourceLine head{section.number, "state", section.words[0]};
    const int number = State(head, section.words[0]);
    // Guards the index into p->states below: exits and question pass State but have no entry
    // there.
    if (number >= kSceneSearchStates)
      Fail(m_s.path, section.number, "only the search states extra, hidden, collection and bonus have a block");
    SceneStateSource* st = &p->states[number];
    if (st->given) Fail(m_s.path, section.number, "a second [state " + section.words[0] + "] in this param");
    st->given = true;
    // A block without "next" leads to the exits, as ParamTail in SceneLevel.cpp also arranges for
    // a state with no block. A "next" line replaces the whole SceneNext, this default included.
    st->next.state = kSceneStateExits;
    return {{"next", [this, st](const SourceLine& l) { st->next = Next(l); }},
            {"enter", [this, st](const SourceLine& l) { st->enterText = Text(l); }},
            {"leave", [this, st](const SourceLine& l) { st->leaveText = Text(l); }},
            {"objects", [this, st](const SourceLine& l) { st->objects = Objects(l); }},
            {"shuffle", [this, st](const SourceLine& l) { st->shuffle = Yes(l); }},
            {"any", [this, st](const SourceLine& l) { st->any = Yes(l); }},
            {"open", [this, st](const SourceLine& l) { st->openTooltips = Tooltips(l); }},
            {"close", [this, st](const SourceLine& l) { st->closeTooltips = Tooltips(l); }}};
  }

  Keys AnswerKeys(const SourceSection& section) {
    SceneParamSource* p = Param(section);
    if (p->answers.size() == kSceneAnswers) Fail(m_s.path, section.number, "a question has at most 4 answers");
    p->answers.emplace_back();
    SceneAnswerSource* a = &p->answers.back();
    Keys keys = {{"text", [this, a](const SourceLine& l) { a->text = Text(l); }},
                 {"right", [this, a](const SourceLine& l) { a->right = Yes(l); }},
                 {"reply", [this, a](const SourceLine& l) { a->reply = Text(l); }},
                 {"next", [this, a](const SourceLine& l) {
                    a->next = Next(l);
                    // Outcome in SceneLevel.cpp writes only the level and the param, so a state
                    // would be lost.
                    if (a->next.state != -1) Wrong(l, "an answer goes to a level or a param");
                  }}};
    ActionKeys(&keys, "", &a->actions);
    return keys;
  }

  Keys TooltipKeys(const SourceSection& section) {
    m_s.tooltips.emplace_back();
    SceneTooltipSource* t = &m_s.tooltips.back();
    t->name = section.words[0];
    t->line = section.number;
    // Tooltip boxes are placed on a fixed screen of this size, whatever "size" the level gives;
    // zones use the same numbers.
    const float screenW = 1024, screenH = 768;
    Keys keys = {{"kind",
                  [this, t](const SourceLine& l) {
                    if (l.value != "action" && l.value != "items") Wrong(l, "expected \"kind = action\" or \"kind = items\"");
                    t->items = l.value == "items";
                  }},
                 {"panel", [=](const SourceLine& l) { t->panel = Box(l, screenW, screenH); }},
                 {"panel picture", [this, t](const SourceLine& l) { t->panelPicture = Picture(l); }},
                 {"button", [=](const SourceLine& l) { t->button = Box(l, screenW, screenH); }},
                 {"button picture", [this, t](const SourceLine& l) { t->buttonPicture = Picture(l); }},
                 {"slide", [this, t](const SourceLine& l) { t->slide = (float)ReadInteger(m_s.path, l.number, l.value, 0, 1024); }},
                 {"completion", [this, t](const SourceLine& l) { t->completionText = Text(l); }}};
    ActionKeys(&keys, "completion ", &t->completion);
    return keys;
  }

  SceneTooltipSource* Tooltip(const SourceSection& section) {
    if (m_s.tooltips.empty()) Fail(m_s.path, section.number, "[" + section.name + "] before the first [tooltip]");
    return &m_s.tooltips.back();
  }

  Keys ZoneKeys(const SourceSection& section) {
    SceneTooltipSource* t = Tooltip(section);
    if (section.words.size() != 1) Fail(m_s.path, section.number, "expected \"[zone <name>]\"");
    // Zone names need to differ within one tooltip only, because events look them up there by
    // name.
    for (const SceneZoneSource& z : t->zones)
      if (z.name == section.words[0]) Fail(m_s.path, section.number, "a second zone \"" + z.name + "\" in this tooltip");
    t->zones.emplace_back();
    SceneZoneSource* z = &t->zones.back();
    z->name = section.words[0];
    // "object" and "accepts" may name any object of the level, even one whose block comes later.
    return {{"object", [this, z](const SourceLine& l) { z->object = Named(l, m_objects, l.value, "object"); }},
            {"at", [this, z](const SourceLine& l) { z->box = Box(l, 1024, 768); }},
            {"picture", [this, z](const SourceLine& l) { z->picture = Picture(l); }},
            {"reveal", [this, z](const SourceLine& l) { z->revealText = Text(l); }},
            {"accepts", [this, z](const SourceLine& l) { z->accepts = Objects(l); }},
            {"uses", [this, z](const SourceLine& l) { z->uses = (uint16_t)ReadInteger(m_s.path, l.number, l.value, 1, 100); }},
            {"use", [this, z](const SourceLine& l) { z->useText = Text(l); }},
            {"wrong", [this, z](const SourceLine& l) { z->wrongText = Text(l); }},
            {"last", [this, z](const SourceLine& l) { z->lastUseText = Text(l); }}};
  }

  Keys EventKeys(const SourceSection& section) {
    SceneTooltipSource* t = Tooltip(section);
    t->events.emplace_back();
    SceneEventSource* e = &t->events.back();
    Keys keys = {{"zones",
                  [this, t, e](const SourceLine& l) {
                    // Zones are looked up in the list as read so far, unlike objects, so a [zone]
                    // must stand before the [event] that names it. The place in the tooltip is
                    // kept: the second zone is 1.
                    for (const std::string& w : Words(l.value)) {
                      size_t i = 0;
                      while (i < t->zones.size() && t->zones[i].name != w) ++i;
                      if (i == t->zones.size()) Wrong(l, "no zone \"" + w + "\" before this event");
                      e->zones.push_back((uint16_t)i);
                    }
                  }},
                 {"text", [this, e](const SourceLine& l) { e->text = Text(l); }}};
    ActionKeys(&keys, "", &e->actions);
    return keys;
  }

  SceneSource m_s;
  // Filled once by NameEverything and only read afterwards; objects have the numbers of
  // SceneObjectIndex, tooltips count from firstTooltip.
  std::map<std::string, uint32_t> m_objects, m_tooltips;
};

}  // namespace

SceneSource ReadSceneSource(const std::string& path, unsigned index, unsigned firstTooltip) {
  // A fresh Reader each time, so no names carry over from one level to the next.
  return Reader(path, index, firstTooltip).Read();
}
