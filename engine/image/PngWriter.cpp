// PNG writing with libpng: 8 bits per sample, the first row of the buffer on top.
#include <csetjmp>
#include <cstdlib>

#include <png.h>

#include "ResultCodes.h"
#include "image/ImageCodecs.h"

namespace {

// libpng calls this for fatal errors and must not get control back. The message is recorded first,
// because the jump abandons the rest of this call and lands in WritePng's setjmp branch.
void OnPngWriteError(png_structp png, png_const_charp message) {
  SetDecodeFailure(static_cast<DecodeFailure*>(png_get_error_ptr(png)), message);
  png_longjmp(png, 1);
}

void OnPngWriteWarning(png_structp, png_const_charp) {}

// The -1 matches no libpng colour type, so WritePng can refuse an unsupported depth before
// creating any libpng structure.
int ColorTypeForBits(BYTE bits) {
  switch (bits) {
    case 8: return PNG_COLOR_TYPE_GRAY;
    case 16: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 24: return PNG_COLOR_TYPE_RGB;
    case 32: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return -1;
  }
}

}  // namespace

HRESULT WritePng(FILE* pFile, WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                 DecodeFailure* pWhy) {
  const int colorType = ColorTypeForBits(byBits);
  if (!pFile || !pPixels || wWidth == 0 || wHeight == 0 || colorType < 0) {
    SetDecodeFailure(pWhy, "nothing to write");
    return K_FAIL;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, pWhy, OnPngWriteError, OnPngWriteWarning);
  if (!png) {
    SetDecodeFailure(pWhy, "png_create_write_struct failed");
    return K_FAIL;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SetDecodeFailure(pWhy, "png_create_info_struct failed");
    return K_FAIL;
  }
  // Volatile because it changes after setjmp and is read again after a jump; otherwise its value
  // there would be indeterminate. Starting at null makes the free harmless when an error comes
  // before the allocation.
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    free(rows);
    png_destroy_write_struct(&png, &info);
    return K_FAIL;
  }

  png_init_io(png, pFile);
  png_set_IHDR(png, info, wWidth, wHeight, 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);

  // Rows are packed without padding: 5 pixels at 24 bits take 15 bytes, not 16.
  const size_t stride = (size_t)wWidth * (byBits / 8);
  rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * wHeight));
  // This does not return: it jumps to the branch above, which frees both libpng structures.
  if (!rows) png_error(png, "out of memory");
  // Memory order: a picture read bottom row first comes out upside down, on purpose.
  for (size_t i = 0; i < wHeight; ++i) rows[i] = const_cast<png_bytep>(pPixels + i * stride);
  png_write_image(png, rows);
  png_write_end(png, nullptr);

  free(rows);
  png_destroy_write_struct(&png, &info);
  return K_OK;
}
