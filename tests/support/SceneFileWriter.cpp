/*
 * Turns a scene spec into the bytes that follow a level's head, one nested record at a time.
 * SceneTailBytes writes a tail per param through AppendTail, which calls down to the search states
 * and outcomes, and then adds the trailer. The per-object parts of both take their length from the
 * level's sub-object list. SceneBodyBytes and SceneFile put the level part from LevelFileWriter
 * around that result. Field order and width are the format itself, so a change here must match the
 * reader.
 */
#include "SceneFileWriter.h"

namespace {

// Matched by position to the lists of SceneOutcomeSpec: the first list is written with width 4,
// the other five with 2.
const int kOutcomeWidths[6] = {4, 2, 2, 2, 2, 2};

void AppendSearchState(RawWriter& w, const SceneSearchStateSpec& s) {
  w.U8(s.burst).U8(s.pulse);
  AppendLevelText(w, s.enterText);
  AppendLevelText(w, s.leaveText);
  w.U8(s.shuffle).U32(s.seconds).U8(s.flashlight).U8(s.reserved).U8(s.kind8Active);
  w.I32(s.nextParam).I32(s.nextLevel).I32(s.nextState);
  AppendActionList(w, s.closeTooltips, 1);
  AppendActionList(w, s.openTooltips, 1);
  // A negative count stores the true size. Any other value is stored as given while the objects
  // still follow in full, so objectCount 5 over two objects writes 5 and then only two values.
  w.U16(s.objectCount < 0 ? (uint16_t)s.objects.size() : (uint16_t)s.objectCount);
  for (uint32_t o : s.objects) w.U32(o);
}

// Without lists nothing at all stands in for the six of them, not even empty ones, so nextParam
// comes straight after the text.
void AppendOutcome(RawWriter& w, const SceneOutcomeSpec& o, bool lists) {
  w.I32(o.text);
  for (int k = 0; lists && k < 6; ++k) AppendActionList(w, o.lists[k], kOutcomeWidths[k]);
  w.I32(o.nextParam).I32(o.nextLevel).U16(o.sound);
}

void AppendTail(RawWriter& w, const SceneParamTailSpec& t, size_t n) {
  w.U32(t.toolbarMaxVisible).U32(t.shuffleCount).U32(t.firstSearchState);
  AppendActionList(w, t.triggers, 2);
  w.I32(t.triggerNextParam).I32(t.triggerNextLevel).I32(t.triggerNextState);
  AppendLevelText(w, t.triggerText);
  AppendActionList(w, t.screenFixed, 2);
  for (const SceneSearchStateSpec& s : t.states) AppendSearchState(w, s);
  // The per-object arrays carry no count. Each is brought to exactly n entries, a short one filled
  // up with 0 and a long one cut, or everything after it would shift.
  for (size_t i = 0; i < n; ++i) w.U8(i < t.noBurst.size() ? t.noBurst[i] : 0);
  for (size_t i = 0; i < n; ++i) w.U8(i < t.pulse.size() ? t.pulse[i] : 0);
  for (size_t i = 0; i < n; ++i) {
    const SceneObjectListSpec list = i < t.linked.size() ? t.linked[i] : SceneObjectListSpec();
    // The head is a single byte here but two bytes in the dependants below, so the two loops can't
    // be merged.
    w.U8((uint8_t)list.head).U16((uint16_t)list.entries.size());
    for (uint32_t e : list.entries) w.U32(e);
  }
  for (size_t i = 0; i < n; ++i) {
    const SceneObjectListSpec list = i < t.dependants.size() ? t.dependants[i] : SceneObjectListSpec();
    w.U16(list.head).U16((uint16_t)list.entries.size());
    for (uint32_t e : list.entries) w.U32(e);
  }
  w.U16(t.kind8Sound).U8(t.kind8Pulse).U8(t.kind8Burst).I32(t.questionText).U32(t.answerLayout);
  for (const SceneAnswerSpec& a : t.answers) {
    w.I32(a.text).U8(a.outcomeA);
    // The outcomeA byte just written tells whether A's lists are present. B's lists are written in
    // either case.
    AppendOutcome(w, a.a, a.outcomeA != 0);
    AppendOutcome(w, a.b, true);
  }
  for (uint16_t s : t.foundSounds) w.U16(s);
  for (uint16_t s : t.entryDoneSounds) w.U16(s);
}

}  // namespace

std::string SceneTailBytes(const SceneFileSpec& scene) {
  RawWriter w = RawWriter::Headless();
  // Taken from the sub-objects given, not from the definition's stored count, so a test that
  // overrides that count leaves the tail's layout as it was.
  const size_t n = scene.level.definition.subObjects.size();
  for (const SceneParamTailSpec& t : scene.tails) AppendTail(w, t, n);
  for (size_t i = 0; i < n; ++i) {
    const std::pair<float, float> size = i < scene.silhouettes.size() ? scene.silhouettes[i] : std::make_pair(0.0f, 0.0f);
    w.F32(size.first).F32(size.second);
  }
  w.U8(scene.introSway).U8(scene.introSwayPlayed);
  // The count is one byte, so 256 masks would be stored as 0.
  w.U8(scene.maskCount < 0 ? (uint8_t)scene.masks.size() : (uint8_t)scene.maskCount);
  for (const SceneMaskSpec& m : scene.masks) {
    w.U32(m.wordCount < 0 ? (uint32_t)m.words.size() : (uint32_t)m.wordCount);
    for (uint32_t word : m.words) w.U32(word);
  }
  return w.Data();
}

std::string SceneBodyBytes(const SceneFileSpec& scene) { return LevelHeadBytes(scene.level) + SceneTailBytes(scene); }

std::string SceneFile(const SceneFileSpec& scene) { return LevelFile(scene.level, SceneTailBytes(scene)); }

SceneFileSpec SampleSceneFile() {
  SceneFileSpec scene;
  ScreenDefinitionSpec& d = scene.level.definition;
  const uint32_t kinds[7] = {1, 1, 1, 1, 2, 1, 11};
  const uint32_t keys[7] = {10, 10, 11, 12, 13, 14, 0};
  for (int i = 0; i < 7; ++i) {
    SubObjectSpec sub;
    sub.param = kinds[i];
    sub.key = keys[i];
    sub.flags = i == 6 ? 0x01u : 0x03u;  // visible, and to find but for the blocker
    d.subObjects.push_back(sub);
    d.links.push_back((uint16_t)i);
  }
  scene.level.exits = {{6, 1}};
  LevelParamSpec param;
  param.background = "";
  scene.level.params.push_back(param);
  SceneParamTailSpec t;
  t.firstSearchState = 1;
  t.triggers.elements = {BytePair(5, 0)};
  t.triggerNextState = 14;
  t.triggerText.id = 5;
  t.states[1].nextState = 7;
  t.states[1].burst = 2;
  t.states[1].enterText.id = 3;
  t.states[1].leaveText.id = 4;
  t.states[2].nextState = 6;
  // The vector starts empty and must be sized before single entries are set. Object 2 then names 3
  // as its link, and 3 carries the head value 1 on its own entry.
  t.linked.resize(7);
  t.linked[2].entries = {3};
  t.linked[3].head = 1;
  t.dependants.resize(7);
  t.dependants[2].entries = {4};
  t.noBurst = {0, 0, 0, 0, 0, 0, 0};
  t.pulse = {1, 0, 0, 0, 0, 0, 0};
  t.foundSounds[1] = 1;
  t.entryDoneSounds[1] = 2;
  t.questionText = 6;
  t.answers[0].text = 7;
  // Needed for the list set two lines below to reach the file. Answer 2 leaves it at 0 and fills
  // only outcome B.
  t.answers[0].outcomeA = 1;
  t.answers[0].a.text = 8;
  t.answers[0].a.lists[1].elements = {ObjectRef(4, 0)};
  t.answers[0].a.nextLevel = 1;
  t.answers[0].a.sound = 3;
  t.answers[2].text = 9;
  t.answers[2].b.text = 10;
  t.answers[2].b.nextParam = 0;
  scene.tails.push_back(t);
  // The widths run from 32 to 38, so each object has a size of its own and a swapped entry can be
  // told.
  for (int i = 0; i < 7; ++i) scene.silhouettes.push_back({32.0f + i, 16.0f});
  scene.introSway = 0;
  // Mask 0 of a 4 x 2 picture: the top row opaque, the bottom transparent.
  scene.masks.push_back({{0xF0u}, -1});
  return scene;
}

// Each param gives its trigger text and burst, then 4 x 3 state texts, 13 texts in all. The effect
// flags and dependant counters at the end have no count before them, so the caller must supply as
// many as the reader expects.
std::string SceneStateTailBytes(const SceneStateTailSpec& s) {
  RawWriter w = RawWriter::Headless();
  w.I32(s.pendingTrigger).U8(s.snapshotSwitch).U8(s.triggerWasVisible);
  w.U32(s.paramCount < 0 ? (uint32_t)s.params.size() : (uint32_t)s.paramCount);
  for (const SceneStateTailSpec::Param& p : s.params) {
    AppendLevelText(w, p.triggerText);
    w.U8(p.triggerBurst);
    for (const auto& state : p.states)
      for (const LevelTextSpec& text : state) AppendLevelText(w, text);
  }
  for (uint8_t e : s.effectDone) w.U8(e);
  for (uint16_t c : s.dependantCounters) w.U16(c);
  return w.Data();
}
