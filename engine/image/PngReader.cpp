// PNG decoding with libpng, from a block in memory.
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "ResultCodes.h"
#include "image/ImageCodecs.h"

namespace {

// Deflate cannot expand a byte into more than 1,032; anything a header promises beyond
// that is a lie and must not size an allocation.
const size_t kMaxInflateRatio = 1032;
const size_t kSlackBytes = 4096;

struct PngReadContext {
  const BYTE* pData;
  size_t size;
  size_t position;
  DecodeFailure* pWhy;
};

void ReadFromBlock(png_structp png, png_bytep out, png_size_t length) {
  PngReadContext* ctx = static_cast<PngReadContext*>(png_get_io_ptr(png));
  if (length > ctx->size - ctx->position) png_error(png, "PNG data ends early");
  memcpy(out, ctx->pData + ctx->position, length);
  ctx->position += length;
}

void OnPngError(png_structp png, png_const_charp message) {
  PngReadContext* ctx = static_cast<PngReadContext*>(png_get_error_ptr(png));
  SetDecodeFailure(ctx->pWhy, message);
  png_longjmp(png, 1);
}

// libpng's warnings (bad ancillary chunks and the like) are not failures.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

HRESULT DecodePng(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy) {
  *pImage = DecodedImage();
  // A signature is 8 bytes; a shorter block cannot even hold it.
  if (!pData || size < 8) {
    SetDecodeFailure(pWhy, "PNG data too short");
    return K_FAIL;
  }
  if (png_sig_cmp(pData, 0, 1) != 0) {
    SetDecodeFailure(pWhy, "not a PNG signature");
    return K_FAIL;
  }

  PngReadContext ctx = {pData, size, 0, pWhy};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnPngError, OnPngWarning);
  if (!png) {
    SetDecodeFailure(pWhy, "png_create_read_struct failed");
    return K_FAIL;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetDecodeFailure(pWhy, "png_create_info_struct failed");
    return K_FAIL;
  }

  // Everything that changes after setjmp and is used after a longjmp is volatile.
  BYTE* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  volatile HRESULT hrNoMemory = K_OK;

  if (setjmp(png_jmpbuf(png))) {
    free(rows);
    free(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return hrNoMemory != K_OK ? hrNoMemory : K_FAIL;
  }

  png_set_read_fn(png, &ctx, ReadFromBlock);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (width > 0xFFFF || height > 0xFFFF) png_error(png, "PNG larger than 65535 pixels");

  // The encoded rows (one filter byte each) must fit in what the data can inflate to.
  const size_t encodedRow = ((size_t)width * (size_t)png_get_channels(png, info) * (size_t)bitDepth + 7) / 8 + 1;
  if (encodedRow * (size_t)height > size * kMaxInflateRatio + kSlackBytes)
    png_error(png, "PNG size exceeds its data");

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // Keeps the high byte of 16-bit samples, as libpng 1.2 did.
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int channels = png_get_channels(png, info);
  if (channels < 1 || channels > 4) png_error(png, "unexpected PNG channel count");
  const size_t stride = (size_t)width * (size_t)channels;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected PNG row size");

  pixels = static_cast<BYTE*>(malloc(stride * height));
  rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
  if (!pixels || !rows) {
    hrNoMemory = K_OUT_OF_MEMORY;
    png_error(png, "out of memory");
  }
  // Bottom row first: the file's row i lands in buffer row height - 1 - i.
  for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels + (size_t)(height - 1 - i) * stride;
  png_read_image(png, rows);
  png_read_end(png, nullptr);

  free(rows);
  png_destroy_read_struct(&png, &info, nullptr);

  pImage->byBits = (BYTE)(8 * channels);
  pImage->wWidth = (WORD)width;
  pImage->wHeight = (WORD)height;
  pImage->pPixels = pixels;
  return K_OK;
}
