// Loading a 50,000-triangle .3dx model (written by the model writer, every part present)
// against reading the same file's bytes into memory. Both run in the same iterations; the
// ratio (load / read) should stay at or under 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "SharedInfos.h"
#include "WideStrings.h"
#include "mesh/3DObjectIndex.h"
#include "model/3DObjectRaw.h"

namespace {

// A static fixture writes one model to disk, and the benchmark then times two passes over that
// file in every iteration: a plain read into a fresh buffer, and a full load into a new model
// object. The fixture is fetched before the timed loop, so building the model costs no measured
// time. Any failed step aborts the process, so a figure can't come from a partial load.
const int kTriangles = 50000;

// Made once per run in a temporary folder, removed at exit.
struct ModelFile {
  std::string folder;
  std::string path;
  size_t size = 0;

  ModelFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (!mkdtemp(pattern.data())) abort();
    folder = pattern;
    path = folder + "/bench.obj.3dx";
    SharedInfos* si = new SharedInfos();
    C3DObjectRaw raw(si);
    if (raw.AddGroups(1, ePrimitiveTriangleList, eCullCCW, "bench") != 0) abort();
    uint32_t seed = 7;
    for (int i = 0; i < kTriangles * 3; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The shifted seed is below 2^24, so f lies in 0 to just under 256 and f * 0.01f stays under
      // 2.56. The third coordinate is i, at most 149,999 and exact in a float, so no two vertices
      // are equal.
      const float f = (float)(seed >> 8) / 65536.0f;
      if (raw.AddVertex(0, f, f * 0.5f, (float)i, 0xFF000000u | seed, f * 0.01f, 1.0f - f * 0.01f, 0.0f, 1.0f, 0.0f,
                        0xFF808080u) != 0)
        abort();
    }
    if (raw.UpdateGroups() != 0) abort();
    raw.SetGroupTexture(0, "bench.png", 1, 0x52);
    if (raw.SaveToFile(WideFromBytes(path).c_str(), MODEL_ALL_PARTS) != 0) abort();
    delete si;
    size = (size_t)std::filesystem::file_size(path);
  }
  ~ModelFile() {
    std::error_code ec;
    // The error_code overload reports a failed removal in ec; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(folder, ec);
  }
};

const ModelFile& Model() {
  static const ModelFile model;
  return model;
}

// The reference: the whole file read into a new buffer.
void ReadBytes(const std::string& path, size_t size) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) abort();
  char* bytes = static_cast<char*>(malloc(size));
  // size must be no more than the file holds, since a short read aborts.
  if (!bytes || fread(bytes, 1, size, file) != size) abort();
  fclose(file);
  benchmark::DoNotOptimize(bytes[size - 1]);
  free(bytes);
}

// The model object is built and destroyed inside the call, so its teardown counts as load time,
// just as free counts in ReadBytes. Reading the last index needs a model with at least one.
void LoadModel(SharedInfos* si, const std::u16string& path) {
  C3DObjectRaw raw(si);
  if (raw.LoadFromFile(path.c_str()) != 0) abort();
  benchmark::DoNotOptimize(raw.m_pData->m_pIndices[raw.m_pData->m_nIndexCount - 1]);
}

void BM_ModelLoadAgainstFileRead(benchmark::State& state) {
  typedef std::chrono::steady_clock Clock;
  const ModelFile& model = Model();
  const std::u16string wide = WideFromBytes(model.path);
  std::unique_ptr<SharedInfos> si(new SharedInfos());
  double readUs = 0, loadUs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    ReadBytes(model.path, model.size);
    const Clock::time_point t1 = Clock::now();
    LoadModel(si.get(), wide);
    const Clock::time_point t2 = Clock::now();
    readUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    loadUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = (double)state.iterations();
  state.counters["read_us"] = readUs / n;
  state.counters["load_us"] = loadUs / n;
  // Both totals cover the same iterations, so the count cancels: 30 ms of loading over 10 ms of
  // reading gives 3.
  state.counters["ratio"] = readUs > 0 ? loadUs / readUs : 0;
  state.counters["file_KB"] = (double)model.size / 1024.0;
}

}  // namespace

BENCHMARK(BM_ModelLoadAgainstFileRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
