// A hidden-object level's text source as read: the picture, its objects, its params with
// their search states and answers, and its tooltips with their zones and events. Names in
// the source (of objects, tooltips, zones) are resolved here into the indexes the files use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"
#include "LevelScene.h"

// The scene's sub-object numbers, level states and counts are the game's own.
const int kSceneStateExits = (int)LEVEL_STATE_EXITS, kSceneStateQuestion = (int)LEVEL_STATE_QUESTION;
const int kSceneSearchStates = (int)SCENE_SEARCH_STATE_COUNT, kSceneAnswers = (int)SCENE_ANSWER_COUNT;

struct ScenePicture {
  Shape shape = Shape::Box;
  uint32_t colour = 0x808080;
};

// x, y, width, height, y downwards.
struct SceneBox {
  float x = 0, y = 0, w = 64, h = 64;
};

struct SceneObjectSource {
  std::string name;
  int line = 0;
  uint32_t kind = eKindForeground;
  // The string id of its name: its toolbar entry's key.
  uint32_t key = 0;
  SceneBox box;
  ScenePicture picture;
  bool shown = true, find = false, pulse = false;
  // Exits: the destination level.
  uint32_t destination = 0;
  // The tooltip it belongs in (1-based in the game's tooltips), 0 none.
  uint16_t tooltip = 0;
};

// Where a state, a trigger or an answer goes next: a level (the level count ends the game),
// a param, or a state of the param.
struct SceneNext {
  int32_t level = -1, param = -1, state = -1;
};

// Sub-object lists of an action, as indexes of the level's sub-objects.
struct SceneActions {
  std::vector<uint32_t> show, hide, find, unfind;
  // Tooltips by their index in the game.
  std::vector<uint32_t> open, close;
};

struct SceneStateSource {
  bool given = false;
  SceneNext next;
  int32_t enterText = -1, leaveText = -1;
  bool shuffle = false, any = false;
  std::vector<uint32_t> objects;
  std::vector<uint32_t> openTooltips, closeTooltips;
};

struct SceneAnswerSource {
  int32_t text = -1;
  bool right = false;
  int32_t reply = -1;
  SceneNext next;
  SceneActions actions;
};

struct SceneParamSource {
  int line = 0;
  int firstState = 1;
  uint32_t toolbar = 5, shuffleCount = 0;
  int32_t hintText = -1, introText = -1, leaveText = -1, failureText = -1;
  SceneActions enter;
  std::vector<uint32_t> triggers;
  SceneNext triggerNext;
  int32_t triggerText = -1;
  int32_t questionText = -1;
  uint32_t answerLayout = 1;
  SceneStateSource states[kSceneSearchStates];
  std::vector<SceneAnswerSource> answers;
};

struct SceneZoneSource {
  std::string name;
  // The scene object the zone stands for.
  uint32_t object = 0;
  SceneBox box;
  ScenePicture picture;
  // Action tooltips.
  int32_t revealText = -1;
  // Items tooltips: the scene objects it takes, its uses and its texts.
  std::vector<uint32_t> accepts;
  uint16_t uses = 1;
  int32_t useText = -1, wrongText = -1, lastUseText = -1;
};

struct SceneEventSource {
  std::vector<uint16_t> zones;
  int32_t text = -1;
  SceneActions actions;
};

struct SceneTooltipSource {
  std::string name;
  int line = 0;
  bool items = false;
  // The panel and its button in screen units, where they lie while the tooltip is closed;
  // opening slides both right by slide.
  SceneBox panel, button;
  ScenePicture panelPicture, buttonPicture;
  float slide = 0;
  int32_t completionText = -1;
  SceneActions completion;
  std::vector<SceneZoneSource> zones;
  std::vector<SceneEventSource> events;
};

struct SceneSource {
  std::string path;
  unsigned index = 0, firstTooltip = 0;
  float width = 1024, height = 768;
  uint32_t backdropTop = 0x405070, backdropBottom = 0x102030;
  bool sway = false;
  std::vector<SceneObjectSource> objects;
  std::vector<SceneParamSource> params;
  std::vector<SceneTooltipSource> tooltips;
  // Every string id the source names, with the first place ("<file>:<line>") that names it.
  std::map<uint32_t, std::string> texts;
};

// The source of level <index>, its tooltips numbered in the game from firstTooltip; a
// mistake is thrown as SourceError "<file>:<line>: <reason>".
SceneSource ReadSceneSource(const std::string& path, unsigned index, unsigned firstTooltip);

// Sub-object 0 of every scene is its backdrop; the source's objects follow it.
inline uint32_t SceneObjectIndex(size_t object) { return (uint32_t)object + 1; }
