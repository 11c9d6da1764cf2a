// Loading a 1024 x 1024 PNG and a 1024 x 1024 JPEG through the texture readers against the
// bare library decode of the same bytes into a buffer. Both run in the same iterations; the
// ratio (reader / bare decode) should stay at or under 1.15.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "ImageWriters.h"
#include "SharedInfos.h"
#include "image/3DTextureRaw.h"

namespace {

// Both sides of each picture: the RGBA pixels take 1024 * 1024 * 4 = 4,194,304 bytes and the RGB
// ones 3,145,728.
const int kSide = 1024;

// Interface-like art: smooth gradients with a little noise, so neither codec has it easy.
std::vector<uint8_t> Picture(int channels) {
  std::vector<uint8_t> pixels((size_t)kSide * kSide * channels);
  // The seed is fixed, so each run encodes the same pixels and ratios from different runs stay
  // comparable.
  uint32_t seed = 2024;
  size_t i = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < channels; ++c) {
        seed = seed * 1664525u + 1013904223u;
        // Colour weights sum to 4, so a gradient climbs to 1023 * 4 / 8 = 511 and the mask below
        // wraps it once past 255. Alpha runs from 255 down to 255 - 1023 / 8 = 128.
        const int base = c == 3 ? 255 - (x ^ y) / 8 : (x * (c + 1) + y * (3 - c)) / 8;
        // The seed's top three bits add 0 to 7 of noise; an alpha of 255 plus 7 wraps to 6.
        pixels[i++] = (uint8_t)((base + (int)(seed >> 29)) & 0xFF);
      }
  return pixels;
}

// Encoded once, on the first call, and kept for the process. Callers pass the result as an
// argument to Compare, so the encoding is over before any timing starts.
const std::string& PngBytes() {
  static const std::string bytes = [] {
    PngFixture f;
    f.width = kSide;
    f.height = kSide;
    f.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    f.rows = Picture(4);
    std::string out = WritePngBytes(f);
    if (out.empty()) abort();
    return out;
  }();
  return bytes;
}

const std::string& JpegBytes() {
  static const std::string bytes = [] {
    JpegFixture f;
    f.width = kSide;
    f.height = kSide;
    f.components = 3;
    f.quality = 90;
    f.pixels = Picture(3);
    std::string out = WriteJpegBytes(f);
    if (out.empty()) abort();
    return out;
  }();
  return bytes;
}

// A read cursor over borrowed bytes; position stays at or below the size, which keeps the
// subtraction in ReadPngBlock from wrapping.
struct PngBlock {
  const std::string* bytes;
  size_t position;
};

void ReadPngBlock(png_structp png, png_bytep out, png_size_t length) {
  PngBlock* block = static_cast<PngBlock*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in BarePngDecode, so the copy below runs
  // only when enough bytes remain.
  if (length > block->bytes->size() - block->position) png_error(png, "short");
  memcpy(out, block->bytes->data() + block->position, length);
  block->position += length;
}

// The bare decode: libpng straight into a new buffer, top row first.
void BarePngDecode(const std::string& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error callbacks given, libpng reports a failure by jumping back here. It must be set
  // before the first call that can fail on the data.
  if (setjmp(png_jmpbuf(png))) abort();
  PngBlock block = {&bytes, 0};
  png_set_read_fn(png, &block, ReadPngBlock);
  png_read_info(png, info);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  png_bytep pixels = static_cast<png_bytep>(malloc(stride * height));
  png_bytep* rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
  // png_read_image wants a table of row pointers; these all point into the one block, so the
  // picture comes out contiguous.
  for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels + i * stride;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Using the last byte keeps the compiler from dropping the decode as unused; it has to come
  // before the free.
  benchmark::DoNotOptimize(pixels[stride * height - 1]);
  free(rows);
  free(pixels);
}

// The bare decode: libjpeg from memory into a new buffer, top row first.
void BareJpegDecode(const std::string& bytes) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  // The standard handler exits the process on a fatal error, so no setjmp is needed here. It is
  // installed before the create call, which may already report errors.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output sizes are final only after jpeg_start_decompress.
  const size_t stride = (size_t)cinfo.output_width * cinfo.output_components;
  JSAMPLE* pixels = static_cast<JSAMPLE*>(malloc(stride * cinfo.output_height));
  // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out afresh
  // on each pass. All rows must be read before jpeg_finish_decompress.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  benchmark::DoNotOptimize(pixels[stride * cinfo.output_height - 1]);
  jpeg_destroy_decompress(&cinfo);
  free(pixels);
}

// The reader object is built and destroyed within the call, so its setup and release are timed,
// just as the bare decodes pay for their own malloc and free.
void ReaderDecode(SharedInfos* si, const std::string& bytes, const WCHAR* name) {
  C3DTextureRaw raw(si);
  if (raw.MakeFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(),
                          name) != 0)
    abort();
  benchmark::DoNotOptimize(raw.m_pPixels[0]);
}

template <typename Bare, typename Reader>
void Compare(benchmark::State& state, const std::string& bytes, Bare bare, Reader reader) {
  typedef std::chrono::steady_clock Clock;
  double bareUs = 0, readerUs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    bare(bytes);
    // One reading ends the bare span and starts the reader's, leaving no gap between them.
    const Clock::time_point t1 = Clock::now();
    reader(bytes);
    const Clock::time_point t2 = Clock::now();
    bareUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    readerUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = (double)state.iterations();
  state.counters["bare_us"] = bareUs / n;
  state.counters["reader_us"] = readerUs / n;
  // A ratio of totals, not a mean of ratios: 60,000 us for the reader over 50,000 us bare gives
  // 1.2, above the target.
  state.counters["ratio"] = bareUs > 0 ? readerUs / bareUs : 0;
  state.counters["file_KB"] = (double)bytes.size() / 1024.0;
}

std::unique_ptr<SharedInfos> NewSharedInfos() {
  // The power-of-two switch and the maxima stay 0: no check, no shrink, only the decode.
  return std::unique_ptr<SharedInfos>(new SharedInfos());
}

void BM_PngReaderAgainstBareDecode(benchmark::State& state) {
  std::unique_ptr<SharedInfos> si = NewSharedInfos();
  // The shared infos are made outside the timed loop and outlive it, so the lambda may hold them
  // by reference.
  Compare(state, PngBytes(), BarePngDecode,
          [&](const std::string& b) { ReaderDecode(si.get(), b, u"bench.png"); });
}

void BM_JpegReaderAgainstBareDecode(benchmark::State& state) {
  std::unique_ptr<SharedInfos> si = NewSharedInfos();
  Compare(state, JpegBytes(), BareJpegDecode,
          [&](const std::string& b) { ReaderDecode(si.get(), b, u"bench.jpg"); });
}

}  // namespace

// At least two seconds of iterations steady the averages. The unit affects the framework's own
// time, which covers both decodes together; the counters stay in microseconds.
BENCHMARK(BM_PngReaderAgainstBareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegReaderAgainstBareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
