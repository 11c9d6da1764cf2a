// The multimedia file reader: buffered reads and RIFF chunk navigation over the wide-path open.
#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include <mmsystem.h>

namespace host {
namespace {

// Offsets are kept 64-bit inside and refused when they do not fit the LONG of the calls.
constexpr int64_t kMaxOffset = INT32_MAX;

// One open file. The logical position is bufOffset + next, whatever offset the FILE itself stands
// at, so each read seeks first. next <= valid <= buffer.size() holds throughout; without a buffer,
// next and valid stay 0 and bufOffset alone carries the position.
struct MmioFile {
  FILE* file = nullptr;
  DWORD flags = 0;
  std::vector<char> buffer;  // empty when opened without MMIO_ALLOCBUF
  int64_t bufOffset = 0;     // file offset of buffer[0]; the position when nothing is buffered
  size_t valid = 0;          // bytes of the buffer read from the file
  size_t next = 0;           // index of the next byte

  int64_t Position() const { return bufOffset + static_cast<int64_t>(next); }
  bool Buffered() const { return !buffer.empty(); }

  // Forgets the buffered bytes and stands at the offset.
  void StandAt(int64_t offset) {
    // Does no I/O: with next equal to valid, the following buffered read refills from this offset.
    bufOffset = offset;
    valid = 0;
    next = 0;
  }

  // Reads the buffer from the offset; false on an I/O error (the end of the file is not one).
  bool Fill(int64_t offset) {
    // Moving before the seek means a failed Fill leaves an empty buffer at the requested offset,
    // not stale bytes under a new one.
    StandAt(offset);
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    valid = fread(buffer.data(), 1, buffer.size(), file);
    return !ferror(file);
  }

  // Reads up to count bytes at the current position; -1 on an I/O error.
  int64_t ReadBytes(char* out, int64_t count) {
    int64_t done = 0;
    if (!Buffered()) {
      if (count == 0) return 0;
      if (fseeko(file, static_cast<off_t>(bufOffset), SEEK_SET) != 0) return -1;
      size_t got = fread(out, 1, static_cast<size_t>(count), file);
      if (ferror(file)) return -1;
      // Advances by what arrived, so a read cut short by the end of the file leaves the position
      // at that end.
      bufOffset += static_cast<int64_t>(got);
      return static_cast<int64_t>(got);
    }
    // Copies what is buffered and refills when it runs out. With a 100-byte buffer, a read of 250
    // from an empty one copies 100, 100 and 50, leaving next at 50.
    while (done < count) {
      if (next == valid) {
        if (!Fill(Position())) return -1;
        if (valid == 0) break;
      }
      size_t take = std::min(valid - next, static_cast<size_t>(count - done));
      memcpy(out + done, buffer.data() + next, take);
      next += take;
      done += static_cast<int64_t>(take);
    }
    return done;
  }

  // Moves the FILE to its end without restoring it, which costs nothing because Fill and the
  // unbuffered read both seek for themselves.
  int64_t Size() {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return static_cast<int64_t>(ftello(file));
  }
};

// Guards membership of g_open, not the records' contents; calls on one handle from several threads
// must be kept apart by the caller.
std::mutex g_mutex;
std::unordered_set<MmioFile*> g_open;

// The live record of a handle, or null for a null or stale one.
MmioFile* Lookup(HMMIO hmmio) {
  // The handle is the record's address. It is only compared with the set's entries here, so a
  // stale one is rejected without being dereferenced.
  MmioFile* record = reinterpret_cast<MmioFile*>(hmmio);
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_open.count(record) ? record : nullptr;
}

// Assembles the value byte by byte, independent of host byte order and alignment: 52 49 46 46
// gives 0x46464952, the value of FOURCC_RIFF.
DWORD ReadLe32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// Clears the whole structure first, so an unbuffered file reports null pointers and a zero buffer
// size.
void ExportInfo(MmioFile* record, HMMIO hmmio, LPMMIOINFO info) {
  memset(info, 0, sizeof(*info));
  info->dwFlags = record->flags;
  info->hmmio = hmmio;
  if (!record->Buffered()) {
    info->lDiskOffset = static_cast<LONG>(record->bufOffset);
    return;
  }
  char* base = record->buffer.data();
  info->cchBuffer = static_cast<LONG>(record->buffer.size());
  info->pchBuffer = base;
  info->pchNext = base + record->next;
  info->pchEndRead = base + record->valid;
  info->pchEndWrite = base + record->buffer.size();
  info->lBufOffset = static_cast<LONG>(record->bufOffset);
  // The offset just past the buffered bytes, where mmioAdvance reads next: bufOffset 1000 with 500
  // valid bytes gives 1500.
  info->lDiskOffset = static_cast<LONG>(record->bufOffset + static_cast<int64_t>(record->valid));
}

HMMIO Fail(LPMMIOINFO info, UINT error) {
  if (info) info->wErrorRet = error;
  return nullptr;
}

}  // namespace
}  // namespace host

using host::MmioFile;

// Opens for reading only, and reads nothing yet: a buffered file starts with an empty buffer at
// offset 0. Failures return null and put the reason in wErrorRet when the caller gave an info
// structure.
HMMIO mmioOpenW(LPWSTR pszFileName, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags) {
  if (lpmmioinfo) lpmmioinfo->wErrorRet = MMSYSERR_NOERROR;
  if (!pszFileName) return host::Fail(lpmmioinfo, MMSYSERR_INVALPARAM);
  if ((dwOpenFlags & (MMIO_RWMODE | MMIO_CREATE)) != 0) return host::Fail(lpmmioinfo, MMIOERR_CANNOTOPEN);
  LONG bufferSize = MMIO_DEFAULTBUFFER;
  if (lpmmioinfo) {
    if (lpmmioinfo->pIOProc || lpmmioinfo->fccIOProc || lpmmioinfo->pchBuffer)
      return host::Fail(lpmmioinfo, MMSYSERR_INVALPARAM);
    if (lpmmioinfo->cchBuffer < 0) return host::Fail(lpmmioinfo, MMSYSERR_INVALPARAM);
    // A size of 0 keeps the default. The size matters only with MMIO_ALLOCBUF.
    if (lpmmioinfo->cchBuffer > 0) bufferSize = lpmmioinfo->cchBuffer;
  }
  FILE* file = _wfopen(pszFileName, u"rb");
  if (!file) return host::Fail(lpmmioinfo, MMIOERR_FILENOTFOUND);
  MmioFile* record = new (std::nothrow) MmioFile;
  if (!record) {
    fclose(file);
    return host::Fail(lpmmioinfo, MMIOERR_OUTOFMEMORY);
  }
  record->file = file;
  record->flags = dwOpenFlags;
  if (dwOpenFlags & MMIO_ALLOCBUF) {
    try {
      // A non-empty buffer is also what marks the record as buffered.
      record->buffer.resize(static_cast<size_t>(bufferSize));
    } catch (const std::bad_alloc&) {
      fclose(file);
      delete record;
      return host::Fail(lpmmioinfo, MMIOERR_OUTOFMEMORY);
    }
  }
  {
    // The record becomes visible to Lookup only once it is complete, so the error paths above
    // never have to remove it.
    std::lock_guard<std::mutex> lock(host::g_mutex);
    host::g_open.insert(record);
  }
  return reinterpret_cast<HMMIO>(record);
}

MMRESULT mmioClose(HMMIO hmmio, UINT) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> lock(host::g_mutex);
    // Leaves the set before the memory is freed, so later calls with this handle get the
    // invalid-handle answer. The record goes even when fclose reports an error.
    host::g_open.erase(record);
  }
  int closed = fclose(record->file);
  delete record;
  return closed == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch) {
  MmioFile* record = host::Lookup(hmmio);
  // A null pch is accepted for a count of 0, which then reads nothing and returns 0.
  if (!record || cch < 0 || (!pch && cch > 0)) return -1;
  int64_t got = record->ReadBytes(pch, cch);
  return got < 0 ? -1 : static_cast<LONG>(got);
}

LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return -1;
  int64_t base;
  switch (iOrigin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = record->Position();
      break;
    case SEEK_END:
      base = record->Size();
      if (base < 0) return -1;
      break;
    default:
      return -1;
  }
  // Summed in 64 bits, so a large lOffset cannot wrap before the range check. The file's length is
  // not checked: a target past the end succeeds and later reads return 0.
  int64_t target = base + lOffset;
  if (target < 0 || target > host::kMaxOffset) return -1;
  // Keeps the buffer when the target lies inside it, its end included. With bufOffset 1000 and 500
  // valid bytes, 1200 sets next to 200 and 1500 sets it to 500, while 1501 drops the buffer.
  if (record->Buffered() && target >= record->bufOffset &&
      target <= record->bufOffset + static_cast<int64_t>(record->valid)) {
    record->next = static_cast<size_t>(target - record->bufOffset);
  } else {
    record->StandAt(target);
  }
  return static_cast<LONG>(target);
}

// Walks sibling chunks from the current position, without entering those that do not match. On
// success the position is after the 8-byte header, or after the type as well for RIFF and LIST; on
// failure lpck is left unchanged but the position may have moved.
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, LPCMMCKINFO lpckParent, UINT wFlags) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  if (!lpck) return MMSYSERR_INVALPARAM;
  const UINT findFlags = MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST;
  if ((wFlags & ~findFlags) != 0) return MMSYSERR_INVALFLAG;
  int64_t end = INT64_MAX;
  if (lpckParent)
    end = static_cast<int64_t>(lpckParent->dwDataOffset) + static_cast<int64_t>(lpckParent->cksize);
  // Every step moves forward by at least a header, so a lying size ends the walk at the end
  // of the file or of the parent.
  int64_t start = record->Position();
  for (;;) {
    if (start + 8 > end || start + 8 > host::kMaxOffset) return MMIOERR_CHUNKNOTFOUND;
    record->StandAt(start);
    unsigned char header[12];
    if (record->ReadBytes(reinterpret_cast<char*>(header), 8) != 8) return MMIOERR_CHUNKNOTFOUND;
    FOURCC id = host::ReadLe32(header);
    DWORD size = host::ReadLe32(header + 4);
    FOURCC type = 0;
    bool hasType = id == FOURCC_RIFF || id == FOURCC_LIST;
    if (hasType) {
      if (record->ReadBytes(reinterpret_cast<char*>(header + 8), 4) != 4) return MMIOERR_CHUNKNOTFOUND;
      type = host::ReadLe32(header + 8);
    }
    bool match;
    // If several find flags are given, the first in this order decides; with none, the first chunk
    // matches.
    if (wFlags & MMIO_FINDCHUNK)
      match = id == lpck->ckid;
    else if (wFlags & MMIO_FINDRIFF)
      match = id == FOURCC_RIFF && type == lpck->fccType;
    else if (wFlags & MMIO_FINDLIST)
      match = id == FOURCC_LIST && type == lpck->fccType;
    else
      match = true;
    int64_t dataOffset = start + 8;
    if (match) {
      lpck->ckid = id;
      lpck->cksize = size;
      lpck->fccType = type;
      lpck->dwDataOffset = static_cast<DWORD>(dataOffset);
      lpck->dwFlags = 0;
      return MMSYSERR_NOERROR;
    }
    // Chunks are padded to an even length: a header at 12 with size 5 has data at 20, and the next
    // header is at 20 + 5 + 1 = 26.
    start = dataOffset + static_cast<int64_t>(size) + (size & 1);
  }
}

MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  if (!lpck) return MMSYSERR_INVALPARAM;
  // Works from lpck alone, wherever reading stopped, and steps over the pad byte of an odd-sized
  // chunk.
  int64_t target =
      static_cast<int64_t>(lpck->dwDataOffset) + static_cast<int64_t>(lpck->cksize) + (lpck->cksize & 1);
  if (target > host::kMaxOffset) return MMIOERR_CANNOTSEEK;
  record->StandAt(target);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  if (!lpmmioinfo) return MMSYSERR_INVALPARAM;
  host::ExportInfo(record, hmmio, lpmmioinfo);
  return MMSYSERR_NOERROR;
}

// Takes only pchNext from the caller, which is how bytes consumed directly from the buffer are
// reported back. It may equal the end of the valid bytes, meaning all were used.
MMRESULT mmioSetInfo(HMMIO hmmio, LPCMMIOINFO lpmmioinfo, UINT) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  if (!lpmmioinfo) return MMSYSERR_INVALPARAM;
  if (!record->Buffered()) return MMSYSERR_NOERROR;
  const char* base = record->buffer.data();
  if (lpmmioinfo->pchNext < base || lpmmioinfo->pchNext > base + record->valid) return MMSYSERR_INVALPARAM;
  record->next = static_cast<size_t>(lpmmioinfo->pchNext - base);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags) {
  MmioFile* record = host::Lookup(hmmio);
  if (!record) return MMSYSERR_INVALHANDLE;
  if (!record->Buffered()) return MMIOERR_UNBUFFERED;
  if (wFlags == MMIO_WRITE) return MMIOERR_CANNOTWRITE;
  if (wFlags != MMIO_READ) return MMSYSERR_INVALFLAG;
  // Continues after the last buffered byte, so bytes not yet consumed are skipped. At the end of
  // the file the call still succeeds, with pchNext equal to pchEndRead.
  int64_t diskOffset = record->bufOffset + static_cast<int64_t>(record->valid);
  if (diskOffset > host::kMaxOffset) return MMIOERR_CANNOTREAD;
  bool ok = record->Fill(diskOffset);
  if (lpmmioinfo) host::ExportInfo(record, hmmio, lpmmioinfo);
  return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}
