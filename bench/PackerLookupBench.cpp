// Packer lookup of the last of 2,000 entries against one sequential read of the same file.
// The lookup walks every header and skips every body; a ratio well under 1 shows it reads
// the headers once and never the bodies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Packer.h"
#include "PackerWriter.h"

namespace {

// A static fixture writes a pack of generated entries and remembers the last name and the total
// size. The benchmarks open that file and time a lookup of the last name, a read of the whole
// file, or both in turn. Each run opens its streams before its loop and keeps them open, so only
// searching and reading are timed. A failed lookup or a wrong byte count aborts.
const int kEntries = 2000;

class PackerFixture {
 public:
  PackerFixture() {
    std::string folder = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) abort();
    m_folder = folder;
    m_path = folder + "/bench.pak";
    // Body sizes from 512 bytes to 48 KB, as textures, sounds and tables come.
    uint32_t seed = 12345;
    std::string body;
    FILE* out = fopen(m_path.c_str(), "wb");
    if (!out) abort();
    for (int i = 0; i < kEntries; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The remainder is 0 to 49,151, so a body has 512 to 49,663 bytes, filled with one value
      // that repeats every 256 entries.
      body.assign(512 + (seed >> 8) % (48 * 1024), (char)i);
      char name[64];
      snprintf(name, sizeof(name), "textures/item_%04d.png", i);
      // Overwritten on each pass, so it ends as textures/item_1999.png. Widening char by char
      // works because the names are plain ASCII.
      m_lastName.assign(name, name + strlen(name));
      // A new writer for each entry keeps just one body in memory at a time; the pack is these
      // byte runs laid end to end.
      const std::string entry = PackerWriter().Add(name, body).Bytes();
      if (fwrite(entry.data(), 1, entry.size(), out) != entry.size()) abort();
      m_size += entry.size();
    }
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close.
    if (fclose(out) != 0) abort();
  }
  ~PackerFixture() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }

  const std::string& Path() const { return m_path; }
  const std::u16string& LastName() const { return m_lastName; }
  uint64_t Size() const { return m_size; }

 private:
  std::string m_folder, m_path;
  std::u16string m_lastName;
  uint64_t m_size = 0;
};

const PackerFixture& Fixture() {
  static PackerFixture fixture;
  return fixture;
}

void Lookup(PackerRecord* record, const std::u16string& name) {
  if (PackerLookup(name.c_str(), record) != 0) abort();
}

// The seek starts each pass at the top and clears the end-of-file mark left by the last one. A
// read error ends the loop like the end of the file does, so callers compare the total with Size()
// to catch it. The static buffer is allocated once and shared by all calls.
uint64_t ReadWhole(FILE* file) {
  static std::vector<char> chunk(64 * 1024);
  if (fseek(file, 0, SEEK_SET) != 0) abort();
  uint64_t total = 0;
  size_t got;
  while ((got = fread(chunk.data(), 1, chunk.size(), file)) > 0) total += got;
  benchmark::DoNotOptimize(chunk.data());
  return total;
}

// Holds two separate streams on the pack, so the lookup's seeks don't move the plain reader's
// position or drop its buffer. Calling Fixture() first makes sure the file is written and closed
// before it is opened here.
struct OpenFiles {
  OpenFiles() : record() {
    record.pFile = fopen(Fixture().Path().c_str(), "rb");
    plain = fopen(Fixture().Path().c_str(), "rb");
    if (!record.pFile || !plain) abort();
  }
  ~OpenFiles() {
    fclose(record.pFile);
    fclose(plain);
  }
  PackerRecord record;
  FILE* plain;
};

void BM_LookupLastEntry(benchmark::State& state) {
  OpenFiles files;
  // The same record and stream serve every pass, so each lookup starts with the file position
  // where the previous one left it.
  for (auto _ : state) Lookup(&files.record, Fixture().LastName());
  state.counters["entries"] = kEntries;
}

void BM_SequentialRead(benchmark::State& state) {
  OpenFiles files;
  for (auto _ : state)
    if (ReadWhole(files.plain) != Fixture().Size()) abort();
  state.SetBytesProcessed((int64_t)(state.iterations() * Fixture().Size()));
}

// Both in the same iterations, so the ratio compares like with like.
void BM_LookupAgainstSequentialRead(benchmark::State& state) {
  OpenFiles files;
  typedef std::chrono::steady_clock Clock;
  double lookup = 0, read = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    Lookup(&files.record, Fixture().LastName());
    const Clock::time_point t1 = Clock::now();
    if (ReadWhole(files.plain) != Fixture().Size()) abort();
    const Clock::time_point t2 = Clock::now();
    lookup += std::chrono::duration<double, std::micro>(t1 - t0).count();
    read += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = (double)state.iterations();
  state.counters["lookup_us"] = lookup / n;
  state.counters["read_us"] = read / n;
  // A ratio of totals: 2 ms of lookups against 40 ms of reads gives 0.05.
  state.counters["ratio"] = read > 0 ? lookup / read : 0;
  state.counters["file_MB"] = (double)Fixture().Size() / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_LookupLastEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupAgainstSequentialRead)->Unit(benchmark::kMicrosecond);
