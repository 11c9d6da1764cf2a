// The image decoders and the PNG writer behind C3DTextureRaw. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdio>

#include <windows.h>

// What a decoder hands back: a malloc'ed buffer of width x height x bits/8 bytes, bottom row
// first. Null pixels and zero sizes on failure.
struct DecodedImage {
  BYTE byBits = 0;
  WORD wWidth = 0;
  WORD wHeight = 0;
  BYTE* pPixels = nullptr;
};

// Why a decoder failed, for the log line.
struct DecodeFailure {
  char szText[200] = {0};
};

// Each answers 0, 0x80000001 (bad or truncated data) or 0x80000002 (no memory). They never
// read outside [pData, pData + size) and never allocate more than the data can fill.
HRESULT DecodePng(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy);
HRESULT DecodeJpeg(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy);
HRESULT DecodeTga(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy);
HRESULT DecodeRawImage(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy);

// Writes width x height pixels of 8, 16, 24 or 32 bits as an 8-bit-per-sample PNG, the first
// row of the buffer on top. 0, or 0x80000001 on a libpng or write error.
HRESULT WritePng(FILE* pFile, WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                 DecodeFailure* pWhy);

// Copies a message into a failure record (always terminated).
void SetDecodeFailure(DecodeFailure* pWhy, const char* szText);

// The TGA header is 18 bytes; the .raw texture is 256 x 256 RGB.
#define TGA_HEADER_SIZE 18
#define RAW_TEXTURE_SIZE 196608u
