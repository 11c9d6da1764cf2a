// Resource opening by the world's resource mode, and the check of the ".raw" header.
#include <cstring>
#include <new>

#include "FileStream.h"
#include "ManagedWorld.h"
#include "MemoryStream.h"
#include "PackerStream.h"
#include "ResultCodes.h"
#include "WideText.h"

namespace {

// Longest identifier a ".raw" header may hold, in bytes.
const DWORD kMaxRawIdentifier = 260;

// The buffer starts zeroed, so a short read leaves the high bytes 0: the two bytes 02 01 give
// 0x0102. More than 4 bytes is refused before the buffer could overflow, and a failure leaves
// *value alone.
bool ReadLittleEndian(CStream* stream, DWORD bytes, DWORD* value) {
  BYTE b[4] = {};
  if (bytes > 4 || !stream->Read(b, 1, bytes)) return false;
  *value = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
  return true;
}

// Also runs on a stream whose Open failed, so Close has to cope with that.
void Discard(CStream* stream) {
  stream->Close();
  delete stream;
}

}  // namespace

// The caller owns the returned stream and must close and delete it.
CStream* CManagedWorld::OpenResource(const WCHAR* name, int mode) {
  SharedInfos* si = m_pSharedInfos;
  if (!si || !name) return nullptr;
  CStream* stream = nullptr;
  switch (ResourceMode()) {
    case RESOURCE_MODE_PACKER: {
      const PFN_GETRESPACKER lookup = si->pfGetResPacker ? si->pfGetResPacker : PackerLookup;
      // The stream gets the record but not the name, so the lookup for that name has to come
      // directly before it.
      if (m_externalPacker.pFile && lookup(name, &m_externalPacker) == K_OK)
        stream = new (std::nothrow) CPackerStream(&m_externalPacker, STREAM_READ);
      if (!stream) {
        // What an external packer replaces: the main packer must not answer.
        if (mode == OPEN_RESOURCE_EXTERNAL && m_externalPacker.pFile) return nullptr;
        if (si->m_mainPacker.pFile && lookup(name, &si->m_mainPacker) == K_OK)
          stream = new (std::nothrow) CPackerStream(&si->m_mainPacker, STREAM_READ);
      }
      break;
    }
    case RESOURCE_MODE_MEMORY:
      if (si->pfGetResStatic && si->pfGetResStatic(name, &si->m_staticResource) == K_OK)
        stream = new (std::nothrow)
            CMemoryStream(si->m_staticResource.pAddress, si->m_staticResource.dwSize, STREAM_READ);
      break;
    case RESOURCE_MODE_FILES:
      // Nothing is known about the file yet; a missing one shows up in Open below.
      stream = new (std::nothrow) CFileStream(name, STREAM_READ);
      break;
    default:
      break;
  }
  if (!stream) return nullptr;
  if (stream->Open() != K_OK) {
    Discard(stream);
    return nullptr;
  }
  return stream;
}

// The header is a 2-byte version, a 4-byte identifier length and the identifier, so a 5-byte
// identifier puts the body at offset 11.
CStream* CManagedWorld::OpenRaw(const WCHAR* name, WORD version, const char* identifier, int mode) {
  SharedInfos* si = m_pSharedInfos;
  CStream* stream = OpenResource(name, mode);
  if (!stream) {
    // OpenResource also returns null without shared infos, hence the test; once it has returned a
    // stream, si is known to be set.
    if (si) StrCopyW(si->m_szError, MAX_PATH, u"Invalid construction,\na new construction must be made");
    return nullptr;
  }
  DWORD fileVersion = 0;
  if (!ReadLittleEndian(stream, 2, &fileVersion)) {
    Discard(stream);
    return nullptr;
  }
  if (fileVersion != version) {
    StrCopyW(si->m_szError, MAX_PATH, u"The raw version files changed,\na new construction must be made");
    Discard(stream);
    return nullptr;
  }
  // One byte more than the longest identifier, zeroed: the compare always finds a terminator.
  char stored[kMaxRawIdentifier + 1];
  memset(stored, 0, sizeof(stored));
  DWORD length = 0;
  // The length is checked before it sizes the read into stored. These failures leave m_szError
  // unchanged, unlike a missing resource or a wrong version.
  if (!ReadLittleEndian(stream, 4, &length) || length > kMaxRawIdentifier ||
      (length > 0 && !stream->Read(stored, 1, length)) || !identifier || strcmp(stored, identifier) != 0) {
    Discard(stream);
    return nullptr;
  }
  return stream;
}
