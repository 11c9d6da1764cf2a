/*
 * Encodes fixtures in two layers: the inner encoders catch the longjmp by which the libraries
 * report errors and return false, and the outer writers own the output and turn that false into an
 * empty string. The picture makers fill a PNG fixture pixel by pixel and go through the same
 * writer. Damaged headers are made by editing the bytes of a finished file.
 */
#include "ImageWriters.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

// libpng delivers the file in pieces; the io pointer is the string given to png_set_write_fn, and
// each piece goes on its end.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void FlushNothing(png_structp) {}

void QuietWarning(png_structp, png_const_charp) {}

// Kept apart from the C++ objects so that a longjmp skips no destructor.
bool EncodePng(const PngFixture& f, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Volatile because it is assigned after setjmp: an ordinary local changed in between has no
  // defined value after the longjmp. Starting at null makes the delete[] harmless when the error
  // comes before the allocation.
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] rows;
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, FlushNothing);
  png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  int paletteSize = 0;
  // An incomplete last entry is dropped, so 7 bytes give two colours, and entries past 256 are
  // ignored.
  for (size_t i = 0; i + 2 < f.palette.size() && paletteSize < 256; i += 3)
    palette[paletteSize++] = png_color{f.palette[i], f.palette[i + 1], f.palette[i + 2]};
  if (paletteSize) png_set_PLTE(png, info, palette, paletteSize);
  png_color_16 trans = {};
  trans.gray = f.transparentGrey;
  trans.red = f.transparentRed;
  trans.green = f.transparentGreen;
  trans.blue = f.transparentBlue;
  if (!f.paletteAlpha.empty())
    png_set_tRNS(png, info, f.paletteAlpha.data(), (int)f.paletteAlpha.size(), nullptr);
  else if (f.hasTransparentColor)
    png_set_tRNS(png, info, nullptr, 0, &trans);
  png_write_info(png, info);

  const size_t rowBytes = png_get_rowbytes(png, info);
  // png_error jumps back to the setjmp above, so short pixel data ends in false instead of a read
  // past the vector's end.
  if (f.rows.size() < rowBytes * f.height) png_error(png, "fixture rows too short");
  rows = new png_bytep[f.height ? f.height : 1];
  for (uint32_t i = 0; i < f.height; ++i)
    rows[i] = const_cast<png_bytep>(f.rows.data() + i * rowBytes);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  delete[] rows;
  png_destroy_write_struct(&png, &info);
  return true;
}

void WriteBE32(std::string& s, size_t at, uint32_t v) {
  s[at] = (char)(v >> 24);
  s[at + 1] = (char)(v >> 16);
  s[at + 2] = (char)(v >> 8);
  s[at + 3] = (char)v;
}

struct JpegWriteError {
  // Must stay the first member: the error handler casts libjpeg's pointer to it back to the whole
  // struct.
  jpeg_error_mgr pub;
  jmp_buf jumpBack;
};

// libjpeg's own handler would end the process, and this one must not return to the library, so it
// jumps back into EncodeJpeg.
void JpegWriteFailed(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<JpegWriteError*>(cinfo->err)->jumpBack, 1);
}

bool EncodeJpeg(const JpegFixture& f, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegWriteError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegWriteFailed;
  if (setjmp(err.jumpBack)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = (JDIMENSION)f.width;
  cinfo.image_height = (JDIMENSION)f.height;
  cinfo.input_components = f.components;
  cinfo.in_color_space = f.components == 1 ? JCS_GRAYSCALE : f.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Has to follow jpeg_set_defaults, which picks a colour space itself and would overwrite this
  // choice. The progressive script below depends on the colour space in turn, so it comes later
  // still.
  if (f.components == 4) jpeg_set_colorspace(&cinfo, f.ycck ? JCS_YCCK : JCS_CMYK);
  jpeg_set_quality(&cinfo, f.quality, TRUE);
  if (f.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = (size_t)f.width * (size_t)f.components;
  // A 2 x 2 RGB picture needs 2 * 3 * 2 = 12 bytes; with fewer, encoding is given up before a row
  // pointer is formed.
  if (f.pixels.size() < stride * (size_t)f.height) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(f.pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::string WritePngBytes(const PngFixture& fixture) {
  std::string out;
  if (!EncodePng(fixture, &out)) return std::string();
  return out;
}

std::string QuarterPng(const uint32_t quarters[4], bool clear) {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The lower half adds 2 and the right half adds 1, so x = 5, y = 6 takes quarter 3.
      const uint32_t rgb = quarters[(y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)];
      png.rows.push_back((uint8_t)(rgb >> 16));
      png.rows.push_back((uint8_t)(rgb >> 8));
      png.rows.push_back((uint8_t)rgb);
      png.rows.push_back(clear ? 0 : 0xFF);
    }
  return WritePngBytes(png);
}

std::string WriteLyingPngBytes(uint32_t width, uint32_t height) {
  PngFixture f;
  f.width = 1;
  f.height = 1;
  f.colorType = PNG_COLOR_TYPE_GRAY;
  f.rows = {0x80};
  std::string png = WritePngBytes(f);
  // Signature (8), then the IHDR chunk: length (4), "IHDR" (4), width, height, ...
  WriteBE32(png, 16, width);
  WriteBE32(png, 20, height);
  // The CRC covers the chunk type and its 13 data bytes, 17 from offset 12, but not the length; it
  // is stored right after them, at 12 + 17 = 29. It has to be computed after both sizes are
  // written.
  const uint32_t crc = (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  WriteBE32(png, 29, crc);
  return png;
}

std::string WriteJpegBytes(const JpegFixture& fixture) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::string out;
  if (EncodeJpeg(fixture, &buffer, &size)) out.assign(reinterpret_cast<char*>(buffer), size);
  // libjpeg's memory destination allocates with malloc, hence free and not delete[].
  free(buffer);
  return out;
}

std::string PatchJpegSize(const std::string& jpeg, uint16_t width, uint16_t height) {
  std::string out = jpeg;
  // Starts behind the two-byte start marker and walks from segment to segment. A byte other than
  // 0xFF where a marker belongs ends the walk with the data unchanged.
  for (size_t i = 2; i + 9 < out.size();) {
    if ((uint8_t)out[i] != 0xFF) break;
    const uint8_t marker = (uint8_t)out[i + 1];
    const size_t length = ((size_t)(uint8_t)out[i + 2] << 8) | (uint8_t)out[i + 3];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // Length (2), precision (1), height (2), width (2).
      out[i + 5] = (char)(height >> 8);
      out[i + 6] = (char)height;
      out[i + 7] = (char)(width >> 8);
      out[i + 8] = (char)width;
      break;
    }
    // The stored length counts its own two bytes but not the marker's: a segment at 2 of length 16
    // is followed by one at 20.
    i += 2 + length;
  }
  return out;
}

std::string TgaHeader(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits,
                      uint8_t descriptor) {
  std::string h(18, '\0');
  h[2] = (char)imageType;
  h[12] = (char)(width & 0xFF);
  // TGA stores 16-bit values low byte first: a width of 300 becomes 0x2C, 0x01.
  h[13] = (char)(width >> 8);
  h[14] = (char)(height & 0xFF);
  h[15] = (char)(height >> 8);
  h[16] = (char)bits;
  h[17] = (char)descriptor;
  return h;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back((char)(uint8_t)v);
  return out;
}

std::string RawTextureBytes(size_t size) {
  std::string out;
  out.reserve(196608);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      out.push_back((char)x);
      out.push_back((char)y);
      out.push_back((char)(x ^ y));
    }
  // The full picture is 256 * 256 * 3 = 196608 bytes; a size of 100 keeps 33 pixels and the first
  // byte of the next.
  out.resize(size, '\0');
  return out;
}

std::string AtlasPngBytes(uint32_t cell, const uint32_t (&rgba)[4]) {
  PngFixture png;
  png.width = png.height = 2 * cell;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (uint32_t y = 0; y < png.height; ++y)
    for (uint32_t x = 0; x < png.width; ++x) {
      const uint32_t c = rgba[(y < cell ? 0 : 2) + (x < cell ? 0 : 1)];
      // Takes the bytes from the top down, so red is stored first and alpha last.
      for (int shift = 24; shift >= 0; shift -= 8) png.rows.push_back((uint8_t)(c >> shift));
    }
  return WritePngBytes(png);
}

std::string SpotPngBytes(uint32_t size, float radius) {
  PngFixture png;
  png.width = png.height = size;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  const float centre = size / 2.0f;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      // Distances run from texel centres, which keeps the spot symmetric: with size 8 and radius 1
      // the four middle texels, at squared distance 0.5, are clear. The comparison is strict, so
      // radius 0 leaves every texel opaque.
      const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
      png.rows.insert(png.rows.end(), {0, 0, 0, (uint8_t)(dx * dx + dy * dy < radius * radius ? 0 : 255)});
    }
  return WritePngBytes(png);
}
