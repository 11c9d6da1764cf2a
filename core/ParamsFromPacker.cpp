#include <cstdint>
#include <cstdio>
#include <new>

#include "Params.h"

namespace {

// Bytes between the file's position and its end, the position left as it was; -1 on failure.
int64_t BytesLeft(FILE* file) {
  const int64_t here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
  const int64_t end = ftell(file);
  if (fseek(file, (long)here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

}  // namespace

CParamsFromPacker::CParamsFromPacker(const WCHAR* name, PFN_GETRESPACKER pfLookup, PackerRecord* pRecord) {
  if (!name || !pfLookup || !pRecord || pfLookup(name, pRecord) != 0) return;
  const DWORD size = pRecord->dwEntrySize;
  FILE* file = pRecord->pFile;
  if (size == 0 || !file) return;
  // A damaged size must not make us allocate more than the packer could hold.
  const int64_t left = BytesLeft(file);
  if (left < 0 || (int64_t)size > left) return;
  m_pOwnedText.reset(new (std::nothrow) BYTE[size]);
  if (!m_pOwnedText) return;
  if (fread(m_pOwnedText.get(), 1, size, file) != size) {
    m_pOwnedText.reset();
    return;
  }
  m_pText = m_pOwnedText.get();
  m_dwLength = size;
}

CParamsFromPacker::~CParamsFromPacker() = default;
