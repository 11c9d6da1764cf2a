// Image fixtures for the texture tests: PNGs and JPEGs written by libpng and libjpeg into
// memory, and TGA byte arrays built field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A PNG as libpng takes it: rows top first, samples packed as the bit depth says
// (16-bit samples big-endian, low-depth samples packed from the high bit).
struct PngFixture {
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;  // Adam7
  std::vector<uint8_t> rows;
  std::vector<uint8_t> palette;     // R, G, B per entry
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  bool hasTransparentColor = false;   // tRNS of a grey or RGB image
  uint16_t transparentGrey = 0, transparentRed = 0, transparentGreen = 0, transparentBlue = 0;
};

// The encoded PNG; empty when libpng refused the fixture.
std::string WritePngBytes(const PngFixture& fixture);

// An 8 x 8 RGBA picture of four 4 x 4 quarters (0xRRGGBB: top-left, top-right, bottom-left,
// bottom-right), opaque or, with clear, of alpha 0.
std::string QuarterPng(const uint32_t quarters[4], bool clear = false);

// A PNG whose header says width x height though its image data is that of a 1 x 1 grey
// picture: for decoders that must not trust the header. The IHDR CRC is correct.
std::string WriteLyingPngBytes(uint32_t width, uint32_t height);

struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;     // 1 grey, 3 RGB, 4 CMYK
  bool progressive = false;
  bool ycck = false;      // with 4 components: stored as YCCK instead of CMYK
  int quality = 95;
  std::vector<uint8_t> pixels;  // top row first, components interleaved
};

// The encoded JPEG; empty when libjpeg refused the fixture.
std::string WriteJpegBytes(const JpegFixture& fixture);

// Replaces the size in the first SOF marker of a JPEG (the data stays as it was).
std::string PatchJpegSize(const std::string& jpeg, uint16_t width, uint16_t height);

// The 18-byte TGA header: image type 2 (uncompressed) or 10 (run-length), no identifier,
// no colour map, origin 0, 0.
std::string TgaHeader(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits,
                      uint8_t descriptor = 0);

// Appends bytes given as numbers (pixels, packet headers).
std::string Bytes(std::initializer_list<int> values);

// A 256 x 256 RGB .raw texture whose pixel (x, y) in file order is (x, y, x ^ y); size
// bytes long (cut or padded with zeros) for damaged cases.
std::string RawTextureBytes(size_t size = 196608);

// An RGBA PNG of 2 x 2 cells, each cell x cell texels of one 0xRRGGBBAA colour: top-left,
// top-right, bottom-left, bottom-right (the quarters particles draw).
std::string AtlasPngBytes(uint32_t cell, const uint32_t (&rgba)[4]);
// An RGBA PNG of size x size black texels, transparent within radius texels of the centre and
// opaque outside: a flashlight's spot.
std::string SpotPngBytes(uint32_t size, float radius);
