// The program's own TGA reader: uncompressed or run-length true colour, 24 or 32 bits,
// no image identifier and no colour map. Every size is checked against the data first.
#include <cstdlib>
#include <cstring>

#include "ResultCodes.h"
#include "image/ImageCodecs.h"

namespace {

const BYTE kUncompressedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const BYTE kRunLengthHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// File pixels are B, G, R (, A); the image keeps R, G, B (, A).
inline void StorePixel(BYTE* out, const BYTE* in, size_t bytesPerPixel) {
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
  if (bytesPerPixel == 4) out[3] = in[3];
}

}  // namespace

HRESULT DecodeTga(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy) {
  *pImage = DecodedImage();
  if (!pData || size < TGA_HEADER_SIZE) {
    SetDecodeFailure(pWhy, "TGA header truncated");
    return K_FAIL;
  }
  const bool runLength = memcmp(pData, kRunLengthHeader, 12) == 0;
  if (!runLength && memcmp(pData, kUncompressedHeader, 12) != 0) {
    SetDecodeFailure(pWhy, "TGA kind not supported");
    return K_FAIL;
  }
  const size_t width = (size_t)pData[12] | ((size_t)pData[13] << 8);
  const size_t height = (size_t)pData[14] | ((size_t)pData[15] << 8);
  const BYTE bits = pData[16];
  // Byte 17, the descriptor, is not used: rows are taken bottom first.
  if (width == 0 || height == 0 || (bits != 24 && bits != 32)) {
    SetDecodeFailure(pWhy, "TGA header invalid");
    return K_FAIL;
  }

  const size_t bytesPerPixel = bits / 8;
  const size_t pixelCount = width * height;
  const BYTE* in = pData + TGA_HEADER_SIZE;
  const BYTE* const end = pData + size;
  const size_t available = size - TGA_HEADER_SIZE;

  // The data must be able to fill the image before the image is allocated: a packet of
  // 1 + bytesPerPixel bytes makes at most 128 pixels.
  if (!runLength ? available / bytesPerPixel < pixelCount
                 : (available / (1 + bytesPerPixel)) * 128 < pixelCount) {
    SetDecodeFailure(pWhy, "TGA data truncated");
    return K_FAIL;
  }

  BYTE* pixels = static_cast<BYTE*>(malloc(pixelCount * bytesPerPixel));
  if (!pixels) {
    SetDecodeFailure(pWhy, "out of memory");
    return K_OUT_OF_MEMORY;
  }

  BYTE* out = pixels;
  if (!runLength) {
    for (size_t i = 0; i < pixelCount; ++i, in += bytesPerPixel, out += bytesPerPixel)
      StorePixel(out, in, bytesPerPixel);
  } else {
    size_t filled = 0;
    while (filled < pixelCount) {
      if (in == end) break;
      const BYTE header = *in++;
      const bool repeat = header >= 128;
      const size_t count = repeat ? (size_t)header - 127 : (size_t)header + 1;
      const size_t dataBytes = repeat ? bytesPerPixel : count * bytesPerPixel;
      if (count > pixelCount - filled || (size_t)(end - in) < dataBytes) break;
      for (size_t k = 0; k < count; ++k, out += bytesPerPixel)
        StorePixel(out, repeat ? in : in + k * bytesPerPixel, bytesPerPixel);
      in += dataBytes;
      filled += count;
    }
    if (filled < pixelCount) {
      free(pixels);
      SetDecodeFailure(pWhy, "TGA run-length data invalid");
      return K_FAIL;
    }
  }

  pImage->byBits = bits;
  pImage->wWidth = (WORD)width;
  pImage->wHeight = (WORD)height;
  pImage->pPixels = pixels;
  return K_OK;
}
