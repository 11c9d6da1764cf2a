/*
 * Turns TGA, PNG, JPEG or raw data from memory, an open packer file or a loose file into one
 * malloc'ed pixel buffer, and writes such a buffer out as PNG. A load drops the old image, picks a
 * decoder by name, hands the result to AttachPixels and ends in FinishDecode, which applies the
 * device's size rules; only a file that cannot be opened returns earlier. The object owns
 * m_pPixels and frees it on replacement, Release and destruction. SharedInfos supplies the size
 * limits and takes the log and last error; without it, loads skip all three.
 */
#include "image/3DTextureRaw.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Log.h"
#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "image/ImageCodecs.h"

namespace {

// A loose image file larger than this is not a texture.
const int64_t kMaxImageFileSize = 256 * 1024 * 1024;

enum ImageKind { IMAGE_NONE, IMAGE_TGA, IMAGE_PNG, IMAGE_JPEG, IMAGE_RAW };

bool Contains(const WCHAR* name, const WCHAR* part) { return StrStrW(name, part) != nullptr; }

// Case-sensitive search anywhere in the name, in this order: "a.tga.png" is a TGA, and
// ".pngg" is a PNG because it holds ".png".
ImageKind ChooseDecoder(const WCHAR* name) {
  if (!name) return IMAGE_NONE;
  if (Contains(name, u".tga") || Contains(name, u".TGA")) return IMAGE_TGA;
  if (Contains(name, u".png") || Contains(name, u".PNG")) return IMAGE_PNG;
  if (Contains(name, u".jpg") || Contains(name, u".JPG")) return IMAGE_JPEG;
  if (Contains(name, u".raw") || Contains(name, u".RAW")) return IMAGE_RAW;
  return IMAGE_NONE;
}

HRESULT Decode(ImageKind kind, const BYTE* data, size_t size, DecodedImage* image,
               DecodeFailure* why) {
  switch (kind) {
    case IMAGE_TGA: return DecodeTga(data, size, image, why);
    case IMAGE_PNG: return DecodePng(data, size, image, why);
    case IMAGE_JPEG: return DecodeJpeg(data, size, image, why);
    case IMAGE_RAW: return DecodeRawImage(data, size, image, why);
    default:
      SetDecodeFailure(why, "no decoder for this name");
      return K_FAIL;
  }
}

// Subtracting 1 flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
// is refused, so an image without a size does not pass.
bool IsPowerOfTwo(DWORD v) { return v != 0 && (v & (v - 1)) == 0; }

const WCHAR* NameOrNone(const WCHAR* name) { return name ? name : u"N/A texture name"; }

// Reads size bytes from the file's position into a new buffer; null on a short read or
// when no memory is left (*noMemory then set).
BYTE* ReadBlock(FILE* file, size_t size, bool* noMemory) {
  *noMemory = false;
  // malloc(0) may answer null, which would read as lack of memory, so an empty block still asks
  // for one byte.
  BYTE* block = static_cast<BYTE*>(malloc(size ? size : 1));
  if (!block) {
    *noMemory = true;
    return nullptr;
  }
  if (fread(block, 1, size, file) != size) {
    free(block);
    return nullptr;
  }
  return block;
}

}  // namespace

C3DTextureRaw::C3DTextureRaw(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DTextureRaw::~C3DTextureRaw() { free(m_pPixels); }

HRESULT C3DTextureRaw::Create() { return K_OK; }

// The sizes are cleared with the pixels, so after a failed load the object describes an empty
// image, not the previous one.
HRESULT C3DTextureRaw::Release() {
  free(m_pPixels);
  m_pPixels = nullptr;
  m_byBits = 0;
  m_wWidth = 0;
  m_wHeight = 0;
  return K_OK;
}

HRESULT C3DTextureRaw::CopyFromPixels(WORD wWidth, WORD wHeight, BYTE byBits,
                                      const BYTE* pPixels) {
  // The cast makes the product run in size_t: 100 x 50 at 24 bits is 15,000 bytes. Under 8 bits
  // the size is 0 and no buffer is made.
  const size_t size = (size_t)wWidth * wHeight * (byBits / 8);
  BYTE* copy = nullptr;
  if (size) {
    if (!pPixels) return K_FAIL;
    copy = static_cast<BYTE*>(malloc(size));
    if (!copy) return K_FAIL;
    memcpy(copy, pPixels, size);
  }
  // The old buffer goes only after the copy is complete, so a failure keeps the old image and
  // pPixels may point into it.
  free(m_pPixels);
  m_pPixels = copy;
  m_wWidth = wWidth;
  m_wHeight = wHeight;
  m_byBits = byBits;
  return K_OK;
}

HRESULT C3DTextureRaw::AttachPixels(WORD wWidth, WORD wHeight, BYTE byBits, BYTE* pPixels) {
  // Attaching the buffer already held must not free it, or the object would keep a dangling
  // pointer.
  if (pPixels != m_pPixels) free(m_pPixels);
  m_pPixels = pPixels;
  m_wWidth = wWidth;
  m_wHeight = wHeight;
  m_byBits = byBits;
  return K_OK;
}

// Also runs after a failed decode. Release has then left sizes of 0, which are not powers of two,
// so under m_bPowerOfTwoOnly the size code is returned in place of the decode's error; otherwise
// Resize finds no pixels and that error passes through.
HRESULT C3DTextureRaw::FinishDecode(HRESULT hrDecode, HRESULT hrSizeCode, const WCHAR* szName) {
  SharedInfos* si = m_pSharedInfos;
  if (si && si->m_bPowerOfTwoOnly && (!IsPowerOfTwo(m_wWidth) || !IsPowerOfTwo(m_wHeight))) {
    // A picture the device cannot take fails here, before any shrink.
    PrintLog(si->m_szLogPath, false,
             u"# C3DTextureRaw::FinishDecode failed! texture %dx%d is not a power of two : \"%s\"\n",
             (int)m_wWidth, (int)m_wHeight, NameOrNone(szName));
    si->m_iLastError = hrSizeCode;
    return hrSizeCode;
  }
  if (FAILED(Resize(szName))) return K_FAIL;
  return hrDecode;
}

HRESULT C3DTextureRaw::MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  Release();
  SharedInfos* si = m_pSharedInfos;
  HRESULT hr = K_FAIL;
  DecodeFailure why;
  if (!pData || dwSize == 0) {
    SetDecodeFailure(&why, "no data");
  } else {
    DecodedImage image;
    hr = Decode(ChooseDecoder(szName), pData, dwSize, &image, &why);
    // From here the object owns the decoded buffer; DecodedImage has no destructor that would free
    // it.
    if (SUCCEEDED(hr)) AttachPixels(image.wWidth, image.wHeight, image.byBits, image.pPixels);
  }
  if (FAILED(hr)) {
    if (si) {
      if (hr == K_OUT_OF_MEMORY) si->m_iLastError = K_OUT_OF_MEMORY;
      PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::MakeFromAddress failed! %S : \"%s\"\n",
               why.szText, NameOrNone(szName));
    }
  }
  return FinishDecode(hr, K_NOT_POWER_OF_TWO_MEMORY, szName);
}

HRESULT C3DTextureRaw::LoadFromPacker(PackerRecord* pRecord) {
  Release();
  SharedInfos* si = m_pSharedInfos;
  if (!pRecord || !pRecord->pFile) {
    if (si)
      PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::LoadFromPacker failed! no packer\n");
    return FinishDecode(K_FAIL, K_NOT_POWER_OF_TWO, nullptr);
  }
  const WCHAR* name = pRecord->szEntryName;
  FILE* file = pRecord->pFile;
  HRESULT hr = K_FAIL;
  DecodeFailure why;
  const ImageKind kind = ChooseDecoder(name);
  if (kind == IMAGE_NONE) {
    SetDecodeFailure(&why, "no decoder for this name");
  } else {
    // The entry is read whole, and only as far as the file really holds it.
    const long start = ftell(file);
    long end = -1;
    if (start >= 0 && fseek(file, 0, SEEK_END) == 0) end = ftell(file);
    // The bytes left in the file bound the entry before a buffer is sized: with start 1000 and end
    // 1500, an entry of 600 is refused. The seek back must succeed, since reading begins at start.
    if (start < 0 || end < start || fseek(file, start, SEEK_SET) != 0 ||
        (int64_t)pRecord->dwEntrySize > (int64_t)(end - start)) {
      SetDecodeFailure(&why, "packer entry truncated");
    } else {
      bool noMemory = false;
      BYTE* block = ReadBlock(file, pRecord->dwEntrySize, &noMemory);
      if (!block) {
        SetDecodeFailure(&why, noMemory ? "out of memory" : "packer entry not read");
        if (noMemory) hr = K_OUT_OF_MEMORY;
      } else {
        DecodedImage image;
        hr = Decode(kind, block, pRecord->dwEntrySize, &image, &why);
        free(block);
        if (SUCCEEDED(hr)) AttachPixels(image.wWidth, image.wHeight, image.byBits, image.pPixels);
      }
    }
  }
  if (FAILED(hr) && si) {
    if (hr == K_OUT_OF_MEMORY) si->m_iLastError = K_OUT_OF_MEMORY;
    PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::LoadFromPacker failed! %S : \"%s\"\n",
             why.szText, name);
  }
  return FinishDecode(hr, K_NOT_POWER_OF_TWO, name);
}

HRESULT C3DTextureRaw::LoadFromFile(const WCHAR* szPath) {
  Release();
  SharedInfos* si = m_pSharedInfos;
  HRESULT hr = K_FAIL;
  DecodeFailure why;
  const ImageKind kind = ChooseDecoder(szPath);
  // A null path ends here as well, so _wfopen is not reached with it.
  if (kind == IMAGE_NONE) {
    SetDecodeFailure(&why, "no decoder for this name");
  } else {
    FILE* file = _wfopen(szPath, u"rb");
    if (!file) {
      if (si) {
        si->m_iLastError = K_CANNOT_OPEN_FILE;
        PrintLog(si->m_szLogPath, false,
                 u"# C3DTextureRaw::LoadFromFile failed! Can't open \"%s\"\n", szPath);
      }
      // Returned directly, so the power-of-two rule cannot replace this code with its own.
      return K_CANNOT_OPEN_FILE;
    }
    long end = -1;
    if (fseek(file, 0, SEEK_END) == 0) end = ftell(file);
    // A failed seek or ftell leaves end at -1 and is refused; exactly 268,435,456 bytes still
    // passes.
    if (end < 0 || end > kMaxImageFileSize || fseek(file, 0, SEEK_SET) != 0) {
      SetDecodeFailure(&why, "file size not usable");
    } else {
      bool noMemory = false;
      BYTE* block = ReadBlock(file, (size_t)end, &noMemory);
      if (!block) {
        SetDecodeFailure(&why, noMemory ? "out of memory" : "file not read");
        if (noMemory) hr = K_OUT_OF_MEMORY;
      } else {
        DecodedImage image;
        hr = Decode(kind, block, (size_t)end, &image, &why);
        free(block);
        if (SUCCEEDED(hr)) AttachPixels(image.wWidth, image.wHeight, image.byBits, image.pPixels);
      }
    }
    fclose(file);
  }
  if (FAILED(hr) && si) {
    if (hr == K_OUT_OF_MEMORY) si->m_iLastError = K_OUT_OF_MEMORY;
    PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::LoadFromFile failed! %S : \"%s\"\n",
             why.szText, NameOrNone(szPath));
  }
  return FinishDecode(hr, K_NOT_POWER_OF_TWO, szPath);
}

HRESULT C3DTextureRaw::SaveToFile(const WCHAR* szPath) {
  SharedInfos* si = m_pSharedInfos;
  if (!szPath || !(Contains(szPath, u".png") || Contains(szPath, u".PNG"))) {
    if (si)
      PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::SaveToFile failed! not a PNG name : \"%s\"\n",
               NameOrNone(szPath));
    return K_FAIL;
  }
  // Checked before the file is opened, since "wb" empties an existing file.
  if (!m_pPixels || m_wWidth == 0 || m_wHeight == 0 ||
      (m_byBits != 8 && m_byBits != 16 && m_byBits != 24 && m_byBits != 32)) {
    if (si)
      PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::SaveToFile failed! no image : \"%s\"\n",
               szPath);
    return K_FAIL;
  }
  FILE* file = _wfopen(szPath, u"wb");
  if (!file) {
    if (si) {
      si->m_iLastError = K_CANNOT_CREATE_PICTURE;
      PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::SaveToFile failed! Can't create \"%s\"\n",
               szPath);
    }
    return K_CANNOT_CREATE_PICTURE;
  }
  DecodeFailure why;
  HRESULT hr = WritePng(file, m_wWidth, m_wHeight, m_byBits, m_pPixels, &why);
  // A full disk shows only when the buffered bytes go out.
  if (fflush(file) != 0 || ferror(file)) {
    // An earlier message from WritePng is kept, as it names the first cause.
    if (SUCCEEDED(hr)) SetDecodeFailure(&why, "write error");
    hr = K_FAIL;
  }
  // fclose comes first in the test so that the file is closed after a failure too.
  if (fclose(file) != 0 && SUCCEEDED(hr)) {
    SetDecodeFailure(&why, "write error");
    hr = K_FAIL;
  }
  if (FAILED(hr) && si)
    PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw::SaveToFile failed! %S : \"%s\"\n",
             why.szText, szPath);
  return hr;
}

// Each axis shrinks on its own: 1024 x 256 under a limit of 512 x 512 becomes 512 x 256, with fx =
// 2 and fy = 1. An image or limit that is not a power of two leaves the picture alone and counts
// as success.
HRESULT C3DTextureRaw::Resize(const WCHAR* szName) {
  SharedInfos* si = m_pSharedInfos;
  if (!si || !m_pPixels) return K_OK;
  const DWORD maxW = si->m_dwCurrentMaxTextureWidth;
  const DWORD maxH = si->m_dwCurrentMaxTextureHeight;
  if (!IsPowerOfTwo(maxW) || !IsPowerOfTwo(maxH) || !IsPowerOfTwo(m_wWidth) ||
      !IsPowerOfTwo(m_wHeight))
    return K_OK;
  const size_t channels = m_byBits / 8;
  if (channels == 0) return K_OK;

  const size_t newW = m_wWidth < maxW ? m_wWidth : maxW;
  const size_t newH = m_wHeight < maxH ? m_wHeight : maxH;
  // Exact: every size here is a power of two.
  const size_t fx = m_wWidth / newW;
  const size_t fy = m_wHeight / newH;
  if (fx == 1 && fy == 1) return K_OK;

  PrintLog(si->m_szLogPath, false, u"# C3DTextureRaw resized texture from %dx%d to %dx%d : \"%s\"\n",
           (int)m_wWidth, (int)m_wHeight, (int)newW, (int)newH, NameOrNone(szName));

  BYTE* smaller = static_cast<BYTE*>(malloc(newW * newH * channels));
  if (!smaller) return K_FAIL;  // the image stays as it was

  const size_t srcStride = (size_t)m_wWidth * channels;
  const uint64_t blockArea = (uint64_t)fx * fy;
  for (size_t i = 0; i < newH; ++i) {
    for (size_t j = 0; j < newW; ++j) {
      for (size_t c = 0; c < channels; ++c) {
        // The sum needs 64 bits: a 32768 x 32768 block of 255s adds up to about 2.7e11.
        uint64_t sum = 0;
        for (size_t y = 0; y < fy; ++y) {
          // Start of row y of the block, at channel c. With fx = 2 and three channels, target
          // pixel j = 1 begins 6 bytes into the row.
          const BYTE* src = m_pPixels + (fy * i + y) * srcStride + fx * j * channels + c;
          for (size_t x = 0; x < fx; ++x, src += channels) sum += *src;
        }
        // The mean is cut, not rounded: 10, 11, 12 and 12 sum to 45 and give 11.
        smaller[(i * newW + j) * channels + c] = (BYTE)(sum / blockArea);
      }
    }
  }
  // The loops read m_pPixels, so it is freed only now; the bit depth stays the same.
  free(m_pPixels);
  m_pPixels = smaller;
  m_wWidth = (WORD)newW;
  m_wHeight = (WORD)newH;
  return K_OK;
}
