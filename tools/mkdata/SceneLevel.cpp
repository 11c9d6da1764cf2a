#include "SceneLevel.h"

#include <cstring>
#include <map>

#include "Canvas.h"
#include "GameDataFolder.h"
#include "QuadModel.h"
#include "SceneFileWriter.h"
#include "Sources.h"

namespace {

const uint32_t kTypeScene = 0x4001;
const uint32_t kVisible = 0x1, kToFind = 0x2;
const int kStateExits = 6, kStateQuestion = 7;
const int kObjectPicture = 64, kBackdropPicture = 256;

// The sub-object numbers of the scene by the names a source gives them.
const struct {
  const char* name;
  uint32_t number;
  bool found;  // searched for, so to find unless the source says otherwise
} kKinds[] = {{"extra", 0, true},      {"hidden", 1, true},     {"collection", 2, true}, {"bonus", 3, true},
              {"zone", 4, true},       {"effect", 5, false},    {"exit", 6, true},       {"question", 7, false},
              {"any", 8, true},        {"item", 9, false},      {"sound", 10, false},    {"blocker", 11, false},
              {"foreground", 12, false}, {"interface", 13, false}};

// The level states a param goes through, by name.
const struct {
  const char* name;
  int state;
} kStates[] = {{"extra", 0}, {"hidden", 1}, {"collection", 2}, {"bonus", 3}, {"exits", kStateExits}, {"question", kStateQuestion}};

struct ObjectSource {
  std::string name;
  int line = 0;
  uint32_t kind = 12;
  uint32_t key = 0;
  float x = 0, y = 0, w = 64, h = 64;
  Shape shape = Shape::Box;
  uint32_t colour = 0x808080;
  bool shown = true, find = false, pulse = false;
  // Exits: where the exit leads; -1 the next level.
  int destination = -1;
};

// Where a state, a trigger or an answer goes next: a level, a param or a state of this one.
struct Next {
  int32_t level = -1, param = -1, state = -1;
};

struct StateSource {
  bool given = false;
  Next next;
  int32_t enterText = -1, leaveText = -1;
  std::vector<std::string> objects;
  int line = 0;
};

struct ParamSource {
  int line = 0;
  int firstState = 1;
  uint32_t toolbar = 5;
  int32_t hintText = -1, introText = -1, leaveText = -1, failureText = -1;
  StateSource states[4];
};

struct SceneSource {
  std::string path;
  unsigned index = 0;
  float width = 1024, height = 768;
  uint32_t backdropTop = 0x405070, backdropBottom = 0x102030;
  std::vector<ObjectSource> objects;
  std::vector<ParamSource> params;
};

bool Yes(const SceneSource& s, const SourceLine& l) {
  if (l.value == "yes") return true;
  if (l.value == "no") return false;
  Fail(s.path, l.number, "expected \"yes\" or \"no\"");
}

int32_t TextId(const SceneSource& s, const SourceLine& l) {
  return (int32_t)ReadInteger(s.path, l.number, l.value, 0, 0xFFFF);
}

std::vector<std::string> ExpectWords(const SceneSource& s, const SourceLine& l, size_t n, const char* form) {
  const std::vector<std::string> w = Words(l.value);
  if (w.size() != n) Fail(s.path, l.number, std::string("expected \"") + l.key + " = " + form + "\"");
  return w;
}

int StateNamed(const SceneSource& s, int line, const std::string& name) {
  for (const auto& k : kStates)
    if (name == k.name) return k.state;
  Fail(s.path, line, "\"" + name + "\" is no state (extra, hidden, collection, bonus, exits, question)");
}

// "next level", "level <n>", "end", "param <n>", or a state's name.
Next ReadNext(const SceneSource& s, const SourceLine& l) {
  const std::vector<std::string> w = Words(l.value);
  Next n;
  if (w.size() == 2 && w[0] == "level" && w[1] == "next")
    n.level = (int32_t)s.index + 1;
  else if (w.size() == 2 && w[0] == "level")
    n.level = (int32_t)ReadInteger(s.path, l.number, w[1], 0, 127);
  else if (w.size() == 2 && w[0] == "param")
    n.param = (int32_t)ReadInteger(s.path, l.number, w[1], 0, 255);
  else if (w.size() == 1)
    n.state = StateNamed(s, l.number, w[0]);
  else
    Fail(s.path, l.number, "expected \"" + l.key + " = <state> | param <n> | level next | level <n>\"");
  return n;
}

void ReadTop(SceneSource* s, const SourceSection& section) {
  for (const SourceLine& l : section.lines) {
    if (l.key == "size") {
      const std::vector<std::string> w = ExpectWords(*s, l, 2, "<width> <height>");
      s->width = (float)ReadInteger(s->path, l.number, w[0], 64, 4096);
      s->height = (float)ReadInteger(s->path, l.number, w[1], 64, 4096);
    } else if (l.key == "backdrop") {
      const std::vector<std::string> w = ExpectWords(*s, l, 2, "<top RRGGBB> <bottom RRGGBB>");
      s->backdropTop = ReadColour(s->path, l.number, w[0]);
      s->backdropBottom = ReadColour(s->path, l.number, w[1]);
    } else {
      Fail(s->path, l.number, "\"" + l.key + "\" is not a key of the level (size, backdrop)");
    }
  }
}

void ReadObject(SceneSource* s, const SourceSection& section) {
  ObjectSource o;
  o.line = section.number;
  if (section.words.size() != 1) Fail(s->path, section.number, "expected \"[object <name>]\"");
  o.name = section.words[0];
  for (const ObjectSource& other : s->objects)
    if (other.name == o.name) Fail(s->path, section.number, "a second object \"" + o.name + "\"");
  bool kindGiven = false, findGiven = false;
  for (const SourceLine& l : section.lines) {
    if (l.key == "kind") {
      kindGiven = false;
      for (const auto& k : kKinds)
        if (l.value == k.name) {
          o.kind = k.number;
          if (!findGiven) o.find = k.found;
          kindGiven = true;
        }
      if (!kindGiven) Fail(s->path, l.number, "\"" + l.value + "\" is no kind of object");
    } else if (l.key == "name") {
      o.key = (uint32_t)TextId(*s, l);
    } else if (l.key == "at") {
      const std::vector<std::string> w = ExpectWords(*s, l, 4, "<x> <y> <width> <height>");
      o.x = ReadReal(s->path, l.number, w[0]);
      o.y = ReadReal(s->path, l.number, w[1]);
      o.w = ReadReal(s->path, l.number, w[2]);
      o.h = ReadReal(s->path, l.number, w[3]);
      if (o.w <= 0 || o.h <= 0 || o.x < 0 || o.y < 0 || o.x + o.w > s->width || o.y + o.h > s->height)
        Fail(s->path, l.number, "the object does not lie inside the picture");
    } else if (l.key == "picture") {
      const std::vector<std::string> w = ExpectWords(*s, l, 2, "<shape> <RRGGBB>");
      if (!ShapeNamed(w[0], &o.shape)) Fail(s->path, l.number, "\"" + w[0] + "\" is no shape (" + ShapeNames() + ")");
      o.colour = ReadColour(s->path, l.number, w[1]);
    } else if (l.key == "shown") {
      o.shown = Yes(*s, l);
    } else if (l.key == "find") {
      o.find = Yes(*s, l);
      findGiven = true;
    } else if (l.key == "pulse") {
      o.pulse = Yes(*s, l);
    } else if (l.key == "to") {
      if (l.value == "next")
        o.destination = -1;
      else
        o.destination = (int)ReadInteger(s->path, l.number, l.value, 0, 127);
    } else {
      Fail(s->path, l.number, "\"" + l.key + "\" is not a key of an object (kind, name, at, picture, shown, find, pulse, to)");
    }
  }
  s->objects.push_back(o);
}

void ReadParam(SceneSource* s, const SourceSection& section) {
  ParamSource p;
  p.line = section.number;
  for (const SourceLine& l : section.lines) {
    if (l.key == "first")
      p.firstState = StateNamed(*s, l.number, l.value);
    else if (l.key == "toolbar")
      p.toolbar = (uint32_t)ReadInteger(s->path, l.number, l.value, 1, 20);
    else if (l.key == "hint")
      p.hintText = TextId(*s, l);
    else if (l.key == "intro")
      p.introText = TextId(*s, l);
    else if (l.key == "leave")
      p.leaveText = TextId(*s, l);
    else if (l.key == "failure")
      p.failureText = TextId(*s, l);
    else
      Fail(s->path, l.number, "\"" + l.key + "\" is not a key of a param (first, toolbar, hint, intro, leave, failure)");
  }
  s->params.push_back(p);
}

void ReadState(SceneSource* s, const SourceSection& section) {
  if (s->params.empty()) Fail(s->path, section.number, "a state before the first [param]");
  if (section.words.size() != 1) Fail(s->path, section.number, "expected \"[state <name>]\"");
  const int number = StateNamed(*s, section.number, section.words[0]);
  if (number > 3) Fail(s->path, section.number, "only the search states extra, hidden, collection and bonus have a section");
  StateSource& st = s->params.back().states[number];
  if (st.given) Fail(s->path, section.number, "a second [state " + section.words[0] + "] in this param");
  st.given = true;
  st.line = section.number;
  st.next.state = kStateExits;
  for (const SourceLine& l : section.lines) {
    if (l.key == "next")
      st.next = ReadNext(*s, l);
    else if (l.key == "enter")
      st.enterText = TextId(*s, l);
    else if (l.key == "leave")
      st.leaveText = TextId(*s, l);
    else if (l.key == "objects")
      st.objects = Words(l.value);
    else
      Fail(s->path, l.number, "\"" + l.key + "\" is not a key of a state (next, enter, leave, objects)");
  }
}

SceneSource ReadScene(const std::string& path, unsigned index) {
  SceneSource s;
  s.path = path;
  s.index = index;
  for (const SourceSection& section : ReadSections(path)) {
    if (section.name.empty())
      ReadTop(&s, section);
    else if (section.name == "object")
      ReadObject(&s, section);
    else if (section.name == "param")
      ReadParam(&s, section);
    else if (section.name == "state")
      ReadState(&s, section);
    else
      Fail(path, section.number, "\"[" + section.name + "]\" is no section of a level (object, param, state)");
  }
  if (s.params.empty()) throw SourceError(path + ": no [param]");
  return s;
}

uint32_t FloatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

int ObjectIndex(const SceneSource& s, int line, const std::string& name) {
  for (size_t i = 0; i < s.objects.size(); ++i)
    if (s.objects[i].name == name) return (int)i + 1;  // after the backdrop
  Fail(s.path, line, "no object \"" + name + "\"");
}

std::string RawName(unsigned index, const std::string& suffix) {
  return std::string(GAME_RAW_FOLDER) + "_level_" + std::to_string(index) + suffix;
}

std::string PictureName(unsigned index, const std::string& object) {
  return "textures/level_" + std::to_string(index) + "_" + object + ".png";
}

// The backdrop is sub-object 0, drawn first, under every object.
SubObjectSpec BackdropSubObject(const SceneSource& s) {
  SubObjectSpec sub;
  sub.param = 12;
  sub.flags = kVisible;
  const float centre[3] = {s.width / 2, s.height / 2, 0};
  for (int k = 0; k < 3; ++k) sub.values[k] = sub.values[4 + k] = FloatBits(centre[k]);
  return sub;
}

SubObjectSpec ObjectSubObject(const ObjectSource& o) {
  SubObjectSpec sub;
  sub.param = o.kind;
  sub.key = o.key;
  sub.flags = (o.shown ? kVisible : 0) | (o.find ? kToFind : 0);
  const float centre[3] = {o.x + o.w / 2, o.y + o.h / 2, 0};
  for (int k = 0; k < 3; ++k) sub.values[k] = sub.values[4 + k] = FloatBits(centre[k]);
  return sub;
}

LevelParamSpec ParamHead(const ParamSource& p) {
  LevelParamSpec head;
  head.hintText.id = p.hintText;
  head.introText.id = p.introText;
  head.leaveText.id = p.leaveText;
  head.failureText.id = p.failureText;
  return head;
}

SceneParamTailSpec ParamTail(const SceneSource& s, const ParamSource& p) {
  SceneParamTailSpec t;
  t.toolbarMaxVisible = p.toolbar;
  t.firstSearchState = (uint32_t)p.firstState;
  for (int k = 0; k < 4; ++k) {
    const StateSource& st = p.states[k];
    SceneSearchStateSpec& out = t.states[k];
    out.nextState = st.given ? st.next.state : kStateExits;
    out.nextParam = st.next.param;
    out.nextLevel = st.next.level;
    out.enterText.id = st.enterText;
    out.leaveText.id = st.leaveText;
    for (const std::string& name : st.objects) out.objects.push_back((uint32_t)ObjectIndex(s, st.line, name));
  }
  const size_t n = s.objects.size() + 1;
  t.noBurst.assign(n, 0);
  t.pulse.assign(n, 0);
  for (size_t i = 0; i < s.objects.size(); ++i) t.pulse[i + 1] = s.objects[i].pulse ? 1 : 0;
  return t;
}

std::string ObjectPicture(const ObjectSource& o) {
  Canvas c(kObjectPicture, kObjectPicture);
  c.DrawShape(o.shape, o.colour, 3);
  return c.Png();
}

std::string BackdropPicture(const SceneSource& s) {
  Canvas c(kBackdropPicture, kBackdropPicture);
  c.Gradient(s.backdropTop, s.backdropBottom);
  c.Frame(s.backdropBottom, 2);
  return c.Png();
}

void WriteModels(const SceneSource& s, const std::vector<std::string>& pictures, LevelBuild* out) {
  std::vector<ModelQuad> display, pick, silhouettes;
  ModelQuad backdrop;
  backdrop.x1 = s.width;
  backdrop.y1 = s.height;
  backdrop.texture = pictures[0];
  display.push_back(backdrop);
  pick.push_back(backdrop);
  silhouettes.push_back(ModelQuad());
  for (size_t i = 0; i < s.objects.size(); ++i) {
    const ObjectSource& o = s.objects[i];
    ModelQuad q;
    q.x0 = o.x;
    q.y0 = o.y;
    q.x1 = o.x + o.w;
    q.y1 = o.y + o.h;
    q.texture = pictures[i + 1];
    display.push_back(q);
    pick.push_back(q);
    // The toolbar draws a picture centred on its place.
    ModelQuad sil = q;
    sil.x0 = -o.w / 2;
    sil.y0 = -o.h / 2;
    sil.x1 = o.w / 2;
    sil.y1 = o.h / 2;
    silhouettes.push_back(sil);
  }
  for (ModelQuad& q : pick) q.texture.clear();
  out->entries[RawName(s.index, ".obj.3dx")] = QuadModelBytes(display);
  out->entries[RawName(s.index, ".col.3dx")] = QuadModelBytes(pick);
  out->entries[RawName(s.index, ".sil.3dx")] = QuadModelBytes(silhouettes);
}

}  // namespace

void BuildSceneLevel(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  const SceneSource s = ReadScene(sourcePath, index);
  SceneFileSpec scene;
  scene.level.definition.refWidth = s.width;
  scene.level.definition.refHeight = s.height;
  std::vector<std::string> pictures = {PictureName(index, "backdrop")};
  out->entries[pictures[0]] = BackdropPicture(s);
  scene.level.definition.subObjects.push_back(BackdropSubObject(s));
  scene.silhouettes.push_back({0.0f, 0.0f});
  for (const ObjectSource& o : s.objects) {
    const uint32_t i = (uint32_t)scene.level.definition.subObjects.size();
    scene.level.definition.subObjects.push_back(ObjectSubObject(o));
    pictures.push_back(PictureName(index, o.name));
    out->entries[pictures.back()] = ObjectPicture(o);
    scene.silhouettes.push_back({o.w, o.h});
    if (o.kind == 6) scene.level.exits.push_back({i, o.destination < 0 ? index + 1 : (uint32_t)o.destination});
  }
  for (size_t i = 0; i < scene.level.definition.subObjects.size(); ++i)
    scene.level.definition.links.push_back((uint16_t)i);
  for (const ParamSource& p : s.params) {
    scene.level.params.push_back(ParamHead(p));
    scene.tails.push_back(ParamTail(s, p));
  }
  out->typeCode = kTypeScene;
  out->entries[RawName(index, ".raw")] = SceneFile(scene);
  WriteModels(s, pictures, out);
}
