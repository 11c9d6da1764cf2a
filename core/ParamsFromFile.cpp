/*
 * Reads a whole file into an owned buffer and hands it to the base class only after a complete
 * read, so any failure leaves the text fields as the base constructor set them.
 */
#include <cstdint>
#include <cstdio>
#include <new>

#include "Params.h"

CParamsFromFile::CParamsFromFile(const WCHAR* path) {
  if (!path) return;
  FILE* file = _wfopen(path, u"rb");
  if (!file) return;
  int64_t size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size > 0 && size <= (int64_t)UINT32_MAX && fseek(file, 0, SEEK_SET) == 0) {
    m_pOwnedText.reset(new (std::nothrow) BYTE[(size_t)size]);
    if (m_pOwnedText && fread(m_pOwnedText.get(), 1, (size_t)size, file) == (size_t)size) {
      m_pText = m_pOwnedText.get();
      m_dwLength = (DWORD)size;
    } else {
      m_pOwnedText.reset();
    }
  }
  fclose(file);
}

CParamsFromFile::~CParamsFromFile() = default;
