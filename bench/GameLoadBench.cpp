// The game's start over the minimal data folder, each measure against a reference drawn or read
// in the same run, iterations alternating between the two and compared by their medians:
//
// - The load: CHiddenObjectsWorld::Load in all its steps, the renderer's device included,
//   against the files read bare: the packer read whole from disk once, its entries walked
//   with their names unscrambled, and every picture in it (PNG or JPEG) decoded to pixels by
//   libpng and libjpeg directly. The reference makes no device and no texture; the
//   "device_ms" counter is what opening the window's Direct3D device alone costs in this run,
//   the part of the load that no reading of files does; "ratio_past_device" leaves it out.
//   "sdl_context_ms" is the same GL context made straight through SDL on a bare window of the
//   same size and buffers, with nothing of ours around it: what the platform itself asks.
//   Goal: load / reference at most 3.
// - A frame of the level: the world's whole frame in play over the minimal folder's level
//   (update, state machine, the level, the toolbar and the menubar, the texts, the screenshot
//   pass, the present), against a frame that draws the same meshes through the renderer
//   directly: every mesh draw the level frame made (recorded by the renderer's meshes) is
//   made again in its order with the world matrix it had, between BeginFrame and EndFrame,
//   and nothing else. Both wait for their pixels. Goal: level frame / renderer frame at most
//   1.5.
//
// And over the sample game built from data/ (with its sounds, by the audio module):
// - The start: from the program's entry to its first intro frame drawn (its draws finished),
//   against the files that start reads, read bare: the packer read whole once and its pictures
//   decoded, but for the levels' and tooltips' own pictures ("textures/level_*",
//   "textures/tooltip_*"), which only a level's start loads, and every loose file beside it
//   (the sounds and the music) read whole. Goals: at most 3 times the reference; under 1 s.
// - One level's load: the first level's start from a new game (the frame that loads it: its
//   objects, models and pictures, and the profile written), against its own packer entries
//   ("_level_0" files and "textures/level_0_*") read from the packer file and their pictures
//   decoded. Goals: at most 3 times the reference; under 300 ms.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>
#include <host_test.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "FrameBench.h"
#include "GameData.h"
#include "GameDataFolder.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "Packer.h"
#include "MiniGames.h"
#include "PlainLevel.h"
#include "SampleGame.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "Toolbar.h"
#include "mesh/3DObject.h"
#include "Modules.h"
#include "ResultCodes.h"
#include "render_d3d8/3DEngineDX81.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render/3DEngine.h"

namespace {

typedef std::chrono::steady_clock Clock;
double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The medians of a set of measures in milliseconds.
class Times {
 public:
  void Add(double ms) { ms_.push_back(ms); }
  double Median() {
    if (ms_.empty()) return 0;
    std::nth_element(ms_.begin(), ms_.begin() + ms_.size() / 2, ms_.end());
    return ms_[ms_.size() / 2];
  }

 private:
  std::vector<double> ms_;
};

// ---- The data folder ----

// The minimal data folder, written once.
struct Folder {
  TempDir dir;
  std::string packer;
  Folder() {
    const std::string game(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
    const std::string engine(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
    std::string error;
    if (!WriteGameDataFolder(MinimalGameData(game, engine), dir.Path() + "/Data_full_Win32", &error)) {
      fprintf(stderr, "GameLoadBench: %s\n", error.c_str());
      abort();
    }
    packer = dir.Path() + "/Data_full_Win32/Tarn_full_Win32.pak";
  }
};

// The folder, made the program's working folder with the player's folder in it.
Folder& TheFolder() {
  static Folder* folder = new Folder();
  setenv("APPDATA", (folder->dir.Path() + "/user").c_str(), 1);
  if (chdir(folder->dir.Path().c_str()) != 0) abort();
  return *folder;
}

// ---- The reference: the files read bare ----

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) abort();
  char chunk[1 << 16];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  fclose(file);
  return bytes;
}

uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  memcpy(&v, bytes.data() + at, 4);
  return v;
}

bool EndsWith(const std::string& s, const char* end) {
  const size_t n = strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

size_t DecodePng(const std::string& bytes, std::vector<unsigned char>* pixels) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) abort();
  image.format = PNG_FORMAT_RGBA;
  pixels->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) abort();
  return pixels->size();
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

size_t DecodeJpeg(const std::string& bytes, std::vector<unsigned char>* pixels) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  if (setjmp(error.jump)) abort();
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const size_t row = (size_t)info.output_width * info.output_components;
  pixels->resize(row * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW at = pixels->data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &at, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels->size();
}

bool Everything(const std::string&) { return true; }

// Every entry of the packer, its name unscrambled; the pictures the filter takes decoded.
// Answers the bytes of pixels made, so nothing is left out.
size_t ReadAndDecodeEveryFile(const std::string& path, bool (*pfDecoded)(const std::string&) = Everything) {
  const std::string bytes = ReadWhole(path);
  std::vector<unsigned char> pixels;
  size_t made = 0;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const uint32_t size = U32At(bytes, at), nameLength = U32At(bytes, at + 4);
    at += 8;
    std::string name = bytes.substr(at, nameLength);
    for (size_t i = 0; i < name.size(); ++i) name[i] = (char)(name[i] ^ ((PACKER_NAME_KEY >> (8 * (i % 4))) & 0xFF));
    at += nameLength;
    const std::string data = bytes.substr(at, size);
    at += size;
    if (!pfDecoded(name)) continue;
    if (EndsWith(name, ".png")) made += DecodePng(data, &pixels);
    if (EndsWith(name, ".jpg")) made += DecodeJpeg(data, &pixels);
  }
  return made;
}

// The entries the filter takes, each read from the packer file where it lies; their pictures
// decoded.
size_t ReadAndDecodeEntries(const std::string& path, bool (*pfTaken)(const std::string&)) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) abort();
  std::vector<unsigned char> pixels;
  size_t made = 0;
  unsigned char head[8];
  while (fread(head, 1, 8, file) == 8) {
    uint32_t size = 0, nameLength = 0;
    memcpy(&size, head, 4);
    memcpy(&nameLength, head + 4, 4);
    std::string name(nameLength, '\0');
    if (fread(&name[0], 1, nameLength, file) != nameLength) abort();
    for (size_t i = 0; i < name.size(); ++i) name[i] = (char)(name[i] ^ ((PACKER_NAME_KEY >> (8 * (i % 4))) & 0xFF));
    if (!pfTaken(name)) {
      fseek(file, (long)size, SEEK_CUR);
      continue;
    }
    std::string data(size, '\0');
    if (fread(&data[0], 1, size, file) != size) abort();
    if (EndsWith(name, ".png")) made += DecodePng(data, &pixels);
    if (EndsWith(name, ".jpg")) made += DecodeJpeg(data, &pixels);
    made += data.size();
  }
  fclose(file);
  return made;
}

// ---- The worlds ----

// The renderers the game starts with, and the network module the score service needs.
HRESULT RegisterModules(CWorld* pWorld) {
  const HRESULT hr = RegisterRendererDX81(pWorld);
  return hr < 0 ? hr : RegisterNetworkOS(pWorld);
}

double g_measuredMs = -1.0;

// The game's clock a thirtieth of a second on at every reading: its menus zoom and slide by
// frames, however fast (or slowly, on a busy machine) they are drawn. The measures take the
// real clock.
void ClockByReadings() {
  static int64_t clock = 0;
  host::test::SetPerformanceCounter([] { return clock += 1000000000 / 30; });
}

int RunGame(CManagedWorld* (*pfCreate)(), HRESULT (*pfRegister)(CWorld*) = RegisterModules) {
  // A window, as a player holding Shift gets: an offscreen display keeps it on screen.
  host::test::ForceKeyState(VK_SHIFT, true);
  const ProgramEntry entry = {g_abyEngineParams, g_abyEngineParamsSize, g_abyGameParams, g_abyGameParamsSize,
                              pfCreate, pfRegister};
  const int exit = RunWinMain(entry, nullptr, nullptr, const_cast<LPWSTR>(u""), SW_SHOW);
  host::test::ForceKeyState(VK_SHIFT, false);
  return exit;
}

// Times its whole load and ends at its first frame.
class TimedWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const Clock::time_point start = Clock::now();
    const HRESULT hr = CHiddenObjectsWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync,
                                                 orientation, dataPath, designWidth, designHeight);
    g_measuredMs = MsSince(start);
    return hr;
  }
  HRESULT Frame() override {
    PostQuitMessage(0);
    return 0;
  }

 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override {
    return nType == eTypeLevelScene ? new PlainLevel(m_pSharedInfos, wIndex) : nullptr;
  }
};

// Opens the devices alone: the window's renderer, nothing loaded over it.
class DeviceWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const Clock::time_point start = Clock::now();
    const HRESULT hr = CWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation, dataPath,
                                    designWidth, designHeight);
    g_measuredMs = MsSince(start);
    return hr;
  }
  HRESULT Frame() override {
    PostQuitMessage(0);
    return 0;
  }
};

double TimeRun(CManagedWorld* (*pfCreate)()) {
  g_measuredMs = -1.0;
  if (RunGame(pfCreate) != 0 || g_measuredMs < 0) abort();
  return g_measuredMs;
}

// The window's GL context made and dropped through SDL alone, as the game's window asks for it.
double TimeBareContext() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) abort();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) abort();
  const Clock::time_point start = Clock::now();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  const double ms = MsSince(start);
  if (!context) abort();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  return ms;
}

void BM_WorldLoadAgainstReadingTheFiles(benchmark::State& state) {
  const std::string& packer = TheFolder().packer;
  Times read, load, device, bare;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ReadAndDecodeEveryFile(packer));
    read.Add(MsSince(start));
    load.Add(TimeRun([]() -> CManagedWorld* { return new TimedWorld(); }));
    device.Add(TimeRun([]() -> CManagedWorld* { return new DeviceWorld(); }));
    bare.Add(TimeBareContext());
  }
  const double readMs = read.Median(), loadMs = load.Median(), deviceMs = device.Median();
  state.counters["read_ms"] = readMs;
  state.counters["load_ms"] = loadMs;
  state.counters["device_ms"] = deviceMs;
  state.counters["sdl_context_ms"] = bare.Median();
  state.counters["ratio"] = readMs > 0 ? loadMs / readMs : 0;
  state.counters["ratio_past_device"] = readMs > 0 ? (loadMs - deviceMs) / readMs : 0;
}
BENCHMARK(BM_WorldLoadAgainstReadingTheFiles)->Unit(benchmark::kMillisecond)->Iterations(15);

// ---- A frame of the level ----

// What a level frame drew: each mesh drawn whole (group -1) or one group of it, with or without
// its render states, and the world matrix it was drawn at.
struct RecordedDraw {
  C3DObject* object;
  int group;
  bool geometry;
  Matrix world;
};
std::vector<RecordedDraw> g_draws;
bool g_recording = false;

// A mesh of the Direct3D renderer that notes its draws while the recording is on.
template <class Kind>
class RecordedMesh : public Kind {
 public:
  explicit RecordedMesh(SharedInfos* si) : Kind(si) {}
  HRESULT Render() override { return Noted(-1, false, Kind::Render()); }
  HRESULT RenderGroup(int i) override { return Noted(i, false, Kind::RenderGroup(i)); }
  HRESULT RenderGeometry() override { return Noted(-1, true, Kind::RenderGeometry()); }
  HRESULT RenderGroupGeometry(int i) override { return Noted(i, true, Kind::RenderGroupGeometry(i)); }

 private:
  HRESULT Noted(int group, bool geometry, HRESULT drawn) {
    if (g_recording && drawn >= 0)
      g_draws.push_back({this, group, geometry, this->m_pMatrix ? *this->m_pMatrix : this->m_matLocal});
    return drawn;
  }
};

// The Direct3D renderer, its meshes noting their draws.
class RecordingEngine : public C3DEngineDX81 {
 public:
  using C3DEngineDX81::C3DEngineDX81;
  C3DObject* CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) override {
    C3DObject* object = nullptr;
    switch (ObjectVertexKind(dwCreateFlags)) {
      case OBJECT_VERTEX_LIT: object = new RecordedMesh<C3DObjectDX81Lit>(m_pSharedInfos); break;
      case OBJECT_VERTEX_LIT2: object = new RecordedMesh<C3DObjectDX81Lit2>(m_pSharedInfos); break;
      case OBJECT_VERTEX_POINT: object = new RecordedMesh<C3DObjectDX81Point>(m_pSharedInfos); break;
      case OBJECT_VERTEX_SCREEN: object = new RecordedMesh<C3DObjectDX81Screen>(m_pSharedInfos); break;
      default: return C3DEngineDX81::CreateObject(dwCreateFlags, dwRenderFlags);
    }
    return AddNewObject(object, dwCreateFlags, dwRenderFlags);
  }
};

HRESULT RegisterRecordingModules(CWorld* pWorld) {
  ModuleEntry* entry = RegisterModule(MODULE_3D, pWorld->m_pSharedInfos);
  if (!entry) return K_OUT_OF_MEMORY;
  entry->pDescriptor = &g_aRendererModules[2];
  entry->pfCreate = [](SharedInfos* si) -> void* { return static_cast<C3DEngine*>(new RecordingEngine(si)); };
  entry->pfDestroy = [](void* pModule) { delete static_cast<C3DEngine*>(pModule); };
  return RegisterNetworkOS(pWorld);
}

const int kFramePairs = 200;
Times g_levelFrames, g_rendererFrames;

// Plays into the level, then draws frames in pairs: its own, and one of the same meshes drawn
// straight through the renderer.
class FrameWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Frame() override {
    m_pSharedInfos->m_bFocused = 1;
    if (m_nPairs > 0) {
      glFinish();
      g_levelFrames.Add(MsSince(m_levelStart));
      g_rendererFrames.Add(ReplayFrame());
    }
    if (m_nPairs >= kFramePairs || ++m_nFrames > 3000) {
      if (m_nPairs < kFramePairs) fprintf(stderr, "GameLoadBench: the level was not reached (state %d)\n", m_nState);
      PostQuitMessage(0);
      return 0;
    }
    if (InPlay()) ++m_nPairs;
    glFinish();
    g_draws.clear();
    g_recording = InPlay();
    m_levelStart = Clock::now();
    const HRESULT hr = CHiddenObjectsWorld::Frame();
    Play();
    return hr;
  }

 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override {
    return nType == eTypeLevelScene ? new PlainLevel(m_pSharedInfos, wIndex) : nullptr;
  }

 private:
  bool InPlay() const { return m_nState == eStatePlay && m_nNextState == eStateNone && IsFadeOver(); }
  void Play() {
    // The page is closed as read, however far its opening has come.
    if (m_nState == eStateTutorial) OnSolve();
    if (m_nNextState != eStateNone) return;
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4) OnPointerDown(10, 10, 0);
    if (m_nState == eStateMainMenu && !m_bStarted) m_bStarted = OnNewGame(PLAY_MODE_STORY) >= 0;
  }
  // The meshes the level frame drew, in its order, each with the world matrix it had.
  double ReplayFrame() {
    g_recording = false;
    C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
    const Clock::time_point start = Clock::now();
    if (engine->BeginFrame() < 0) abort();
    for (RecordedDraw& draw : g_draws) {
      Matrix* own = draw.object->m_pMatrix;
      draw.object->m_pMatrix = &draw.world;
      if (draw.geometry)
        draw.group < 0 ? draw.object->RenderGeometry() : draw.object->RenderGroupGeometry(draw.group);
      else
        draw.group < 0 ? draw.object->Render() : draw.object->RenderGroup(draw.group);
      draw.object->m_pMatrix = own;
    }
    engine->EndFrame();
    glFinish();
    return MsSince(start);
  }
  Clock::time_point m_levelStart;
  int m_nPairs = 0, m_nFrames = 0;
  bool m_bStarted = false;
};

void BM_LevelFrameAgainstTheRendererAlone(benchmark::State& state) {
  TheFolder();
  host::test::SetFramePacing(false);
  for (auto _ : state) {
    g_levelFrames = Times();
    g_rendererFrames = Times();
    ClockByReadings();
    if (RunGame([]() -> CManagedWorld* { return new FrameWorld(); }, RegisterRecordingModules) != 0) abort();
    host::test::SetPerformanceCounter(nullptr);
  }
  const double levelMs = g_levelFrames.Median(), rendererMs = g_rendererFrames.Median();
  state.counters["level_frame_us"] = levelMs * 1000.0;
  state.counters["renderer_frame_us"] = rendererMs * 1000.0;
  state.counters["ratio"] = rendererMs > 0 ? levelMs / rendererMs : 0;
}
BENCHMARK(BM_LevelFrameAgainstTheRendererAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The sample game ----

// The sample's data folder, built once from its sources in a folder of its own.
struct SampleFolder {
  TempDir dir;
  std::string data;
  SampleFolder() {
    data = dir.Path() + "/Data_full_Win32";
    std::string error;
    if (!BuildSampleGame(SAMPLE_GAME_SOURCES, data, &error)) {
      fprintf(stderr, "GameLoadBench: the sample game: %s\n", error.c_str());
      abort();
    }
    RegisterMiniGames();
  }
  // The program's working folder, with the player's folder in it.
  void Enter() {
    setenv("APPDATA", (dir.Path() + "/user").c_str(), 1);
    if (chdir(dir.Path().c_str()) != 0) abort();
  }
};

SampleFolder& TheSample() {
  static SampleFolder* folder = new SampleFolder();
  return *folder;
}

HRESULT RegisterSampleModules(CWorld* pWorld) {
  HRESULT hr = RegisterRendererDX81(pWorld);
  if (hr >= 0) hr = RegisterAudioDX81(pWorld);
  return hr < 0 ? hr : RegisterNetworkOS(pWorld);
}

bool IsStartPicture(const std::string& name) {
  return name.compare(0, 15, "textures/level_") != 0 && name.compare(0, 17, "textures/tooltip_") != 0;
}

bool IsFirstLevelEntry(const std::string& name) {
  return name.find("/_level_0.") != std::string::npos || name.compare(0, 17, "textures/level_0_") == 0;
}

// Every loose file of a folder and its subfolders read whole, the packer left out.
size_t ReadLooseFiles(const std::string& folder) {
  size_t read = 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || EndsWith(name, ".pak")) continue;
    const std::string path = folder + "/" + name;
    if (e->d_type == DT_DIR)
      read += ReadLooseFiles(path);
    else
      read += ReadWhole(path).size();
  }
  closedir(dir);
  return read;
}

Clock::time_point g_programStart;
double g_startMs = -1.0, g_levelMs = -1.0;

// Ends at its first drawn intro frame, or plays a new game into the first level and ends once
// it is loaded.
class SampleWorld : public CHiddenObjectsWorld {
 public:
  explicit SampleWorld(bool bIntoLevel) : m_bIntoLevel(bIntoLevel) {}
  HRESULT Frame() override {
    m_pSharedInfos->m_bFocused = 1;
    const HRESULT hr = CHiddenObjectsWorld::Frame();
    if (++m_nFrames > 3000 || (m_bIntoLevel ? g_levelMs >= 0 : g_startMs >= 0)) PostQuitMessage(0);
    if (m_nNextState != eStateNone) return hr;
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4) OnPointerDown(10, 10, 0);
    if (m_nState == eStateMainMenu && !m_bStarted) m_bStarted = OnNewGame(PLAY_MODE_STORY) >= 0;
    return hr;
  }
  void Render() override {
    // The frame that starts the selected level takes the selection.
    const bool loading = (m_nState == eStateLoadLevel || m_nState == eStateLoadLevelWithText) && m_nSelectedLevel == 0;
    const Clock::time_point start = Clock::now();
    CHiddenObjectsWorld::Render();
    if (loading && m_nSelectedLevel == -1 && g_levelMs < 0) g_levelMs = MsSince(start);
    if (g_startMs < 0 && m_nState >= eStateLogo1 && m_nState <= eStateLogo4) {
      glFinish();
      g_startMs = MsSince(g_programStart);
    }
  }

 private:
  bool m_bIntoLevel;
  bool m_bStarted = false;
  int m_nFrames = 0;
};

void RunSample(bool bIntoLevel) {
  static bool s_intoLevel = false;
  s_intoLevel = bIntoLevel;
  g_startMs = g_levelMs = -1.0;
  ClockByReadings();
  g_programStart = Clock::now();
  if (RunGame([]() -> CManagedWorld* { return new SampleWorld(s_intoLevel); }, RegisterSampleModules) != 0) abort();
  host::test::SetPerformanceCounter(nullptr);
}

// The reference's reads, then the sample run, each iteration; the medians and their ratio.
void TimeSampleAgainstReads(benchmark::State& state, size_t (*pfRead)(const std::string& data), bool bIntoLevel) {
  SampleFolder& sample = TheSample();
  sample.Enter();
  Times read, run;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    benchmark::DoNotOptimize(pfRead(sample.data));
    read.Add(MsSince(begin));
    RunSample(bIntoLevel);
    const double ms = bIntoLevel ? g_levelMs : g_startMs;
    if (ms < 0) {
      fprintf(stderr, "GameLoadBench: the sample's %s was not reached\n", bIntoLevel ? "first level" : "intro");
      abort();
    }
    run.Add(ms);
  }
  const double readMs = read.Median(), runMs = run.Median();
  state.counters["read_ms"] = readMs;
  state.counters[bIntoLevel ? "level_ms" : "start_ms"] = runMs;
  state.counters["ratio"] = readMs > 0 ? runMs / readMs : 0;
}

void BM_SampleStartAgainstReadingItsFiles(benchmark::State& state) {
  TimeSampleAgainstReads(
      state,
      [](const std::string& data) {
        return ReadAndDecodeEveryFile(data + "/Tarn_full_Win32.pak", IsStartPicture) + ReadLooseFiles(data);
      },
      false);
}
BENCHMARK(BM_SampleStartAgainstReadingItsFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SampleLevelLoadAgainstReadingItsFiles(benchmark::State& state) {
  TimeSampleAgainstReads(
      state, [](const std::string& data) { return ReadAndDecodeEntries(data + "/Tarn_full_Win32.pak", IsFirstLevelEntry); },
      true);
}
BENCHMARK(BM_SampleLevelLoadAgainstReadingItsFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
