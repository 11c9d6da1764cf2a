// The program's headerless texture: exactly 256 x 256 pixels of R, G, B, bottom row first.
#include <cstdlib>
#include <cstring>

#include "ResultCodes.h"
#include "image/ImageCodecs.h"

HRESULT DecodeRawImage(const BYTE* pData, size_t size, DecodedImage* pImage,
                       DecodeFailure* pWhy) {
  *pImage = DecodedImage();
  if (!pData || size != RAW_TEXTURE_SIZE) {
    SetDecodeFailure(pWhy, "raw texture is not 196608 bytes");
    return K_FAIL;
  }
  BYTE* pixels = static_cast<BYTE*>(malloc(RAW_TEXTURE_SIZE));
  if (!pixels) {
    SetDecodeFailure(pWhy, "out of memory");
    return K_OUT_OF_MEMORY;
  }
  memcpy(pixels, pData, RAW_TEXTURE_SIZE);
  pImage->byBits = 24;
  pImage->wWidth = 256;
  pImage->wHeight = 256;
  pImage->pPixels = pixels;
  return K_OK;
}
