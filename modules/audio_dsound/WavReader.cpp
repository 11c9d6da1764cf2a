/*
 * Finds the format and the samples of a WAVE file and hands the samples out in pieces. OpenFile
 * runs ReadHeader, which records where the RIFF chunk starts and copies the format into m_pwfx,
 * then Rewind, which needs that record to find the "data" chunk. A Read from a file lowers
 * m_ck.cksize, the bytes still to come, and Rewind sets it anew. In memory mode two pointers take
 * the place of the file and m_pwfx stays null.
 */
#include "audio_dsound/WavReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ResultCodes.h"

namespace {

// The largest buffer DirectSound makes; longer sample data is cut there.
constexpr DWORD kMaxDataSize = 0x0FFFFFFF;
// A format chunk has 16 bytes up to wBitsPerSample; cbSize makes it 18, the size of WAVEFORMATEX.
constexpr DWORD kPcmFormatSize = 16;
constexpr DWORD kFormatExSize = 18;

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// mmioRead gives -1 on an error and fewer bytes at the file's end; neither equals the count.
bool ReadExactly(HMMIO hmmio, void* pDest, DWORD dwCount) {
  return mmioRead(hmmio, static_cast<HPSTR>(pDest), static_cast<LONG>(dwCount)) == static_cast<LONG>(dwCount);
}

// Bytes of a chunk's data that the file really holds.
DWORD BytesInFile(const MMCKINFO& ck, int64_t fileSize) {
  // In 64 bits an offset past the end gives a negative number instead of wrapping. A chunk with
  // its data at offset 44 that claims 5000 bytes in a 1000-byte file yields 956.
  int64_t left = fileSize - static_cast<int64_t>(ck.dwDataOffset);
  if (left <= 0) return 0;
  return static_cast<DWORD>(std::min<int64_t>(left, ck.cksize));
}

}  // namespace

CWavReader::CWavReader()
    : m_pwfx(nullptr),
      m_hmmio(nullptr),
      m_ck(),
      m_ckRiff(),
      m_dwSize(0),
      m_bIsReadingFromMemory(false),
      m_pbData(nullptr),
      m_pbDataCur(nullptr),
      m_ulDataSize(0) {}

CWavReader::~CWavReader() { Close(); }

HRESULT CWavReader::Create() { return K_OK; }

void CWavReader::FreeFormat() {
  delete[] reinterpret_cast<BYTE*>(m_pwfx);
  m_pwfx = nullptr;
}

HRESULT CWavReader::Close() {
  // The memory belongs to the caller, so it is just forgotten. There is no file or format to free
  // in this mode, since OpenMemory closed them first.
  if (m_bIsReadingFromMemory) {
    m_bIsReadingFromMemory = false;
    m_pbData = m_pbDataCur = nullptr;
    m_ulDataSize = 0;
    return K_OK;
  }
  if (m_hmmio) {
    mmioClose(m_hmmio, 0);
    m_hmmio = nullptr;
  }
  FreeFormat();
  return K_OK;
}

HRESULT CWavReader::OpenMemory(const BYTE* pData, DWORD dwSize) {
  Close();
  m_bIsReadingFromMemory = true;
  m_pbData = m_pbDataCur = pData;
  m_ulDataSize = pData ? dwSize : 0;
  m_dwSize = m_ulDataSize;
  return K_OK;
}

HRESULT CWavReader::OpenPacker(PackerRecord*) { return K_FAIL; }

HRESULT CWavReader::OpenFile(const WCHAR* szPath) {
  Close();
  m_dwSize = 0;
  if (!szPath) return K_FAIL;
  // Read copies straight from the I/O buffer that MMIO_ALLOCBUF asks for.
  m_hmmio = mmioOpenW(const_cast<LPWSTR>(szPath), nullptr, MMIO_ALLOCBUF);
  if (!m_hmmio) return K_FAIL;
  LONG fileSize = mmioSeek(m_hmmio, 0, SEEK_END);
  if (fileSize < 0 || mmioSeek(m_hmmio, 0, SEEK_SET) != 0 || ReadHeader(fileSize) < 0 || Rewind() < 0) {
    Close();
    return K_FAIL;
  }
  // A "data" chunk that claims more than the file holds is cut to the whole frames present
  // (the last one completed with silence when the buffer is filled), so no size from the file
  // is allocated unchecked.
  DWORD size = m_ck.cksize;
  DWORD present = BytesInFile(m_ck, fileSize);
  if (size > present) {
    size = present;
    DWORD align = m_pwfx->nBlockAlign;
    // With 4-byte frames, 958 bytes present become 960; the check on align also keeps a block size
    // of 0 out of the modulo.
    if (align > 1 && size % align) size += align - size % align;
  }
  m_dwSize = std::min(size, kMaxDataSize);
  if (m_dwSize == 0) {
    Close();
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CWavReader::ReadHeader(int64_t fileSize) {
  FreeFormat();
  if (mmioDescend(m_hmmio, &m_ckRiff, nullptr, 0) != MMSYSERR_NOERROR) return K_FAIL;
  if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) return K_FAIL;

  MMCKINFO ckIn = {};
  ckIn.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(m_hmmio, &ckIn, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return K_FAIL;
  const DWORD chunkSize = BytesInFile(ckIn, fileSize);
  if (ckIn.cksize < kPcmFormatSize || chunkSize < kPcmFormatSize) return K_FAIL;

  BYTE pcm[kPcmFormatSize];
  if (!ReadExactly(m_hmmio, pcm, sizeof(pcm))) return K_FAIL;
  const WORD tag = Le16(pcm);
  // Only a chunk long enough to hold it has an extra-size field, and the extra bytes cannot
  // run past the chunk.
  WORD extra = 0;
  if (tag != WAVE_FORMAT_PCM && chunkSize >= kFormatExSize) {
    BYTE field[2];
    if (!ReadExactly(m_hmmio, field, sizeof(field))) return K_FAIL;
    // A 50-byte chunk that claims 100 extra bytes gets 50 - 18 = 32.
    extra = static_cast<WORD>(std::min<DWORD>(Le16(field), chunkSize - kFormatExSize));
  }

  // The block has at least 18 bytes even when the chunk has 16, so that cbSize can be written.
  BYTE* block = new (std::nothrow) BYTE[kFormatExSize + extra];
  if (!block) return K_FAIL;
  m_pwfx = reinterpret_cast<WAVEFORMATEX*>(block);
  m_pwfx->wFormatTag = tag;
  m_pwfx->nChannels = Le16(pcm + 2);
  m_pwfx->nSamplesPerSec = Le32(pcm + 4);
  m_pwfx->nAvgBytesPerSec = Le32(pcm + 8);
  m_pwfx->nBlockAlign = Le16(pcm + 12);
  m_pwfx->wBitsPerSample = Le16(pcm + 14);
  m_pwfx->cbSize = extra;
  if (extra && !ReadExactly(m_hmmio, block + kFormatExSize, extra)) {
    FreeFormat();
    return K_FAIL;
  }
  if (mmioAscend(m_hmmio, &ckIn, 0) != MMSYSERR_NOERROR) {
    FreeFormat();
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CWavReader::Rewind() {
  if (m_bIsReadingFromMemory) {
    m_pbDataCur = m_pbData;
    return K_OK;
  }
  if (!m_hmmio) return K_FAIL;
  // The RIFF chunk's data begins with the four letters "WAVE"; the first inner chunk follows them.
  if (mmioSeek(m_hmmio, static_cast<LONG>(m_ckRiff.dwDataOffset + 4), SEEK_SET) == -1) return K_FAIL;
  m_ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(m_hmmio, &m_ck, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return K_FAIL;
  return K_OK;
}

HRESULT CWavReader::Read(BYTE* pDest, DWORD dwCount, DWORD* pdwRead) {
  if (pdwRead) *pdwRead = 0;
  if (!pDest && dwCount) return K_FAIL;
  if (m_bIsReadingFromMemory) {
    const DWORD left = static_cast<DWORD>(m_pbData + m_ulDataSize - m_pbDataCur);
    const DWORD n = std::min(dwCount, left);
    if (n) memcpy(pDest, m_pbDataCur, n);
    m_pbDataCur += n;
    if (pdwRead) *pdwRead = n;
    return K_OK;
  }
  if (!m_hmmio) return K_FAIL;

  MMIOINFO info;
  if (mmioGetInfo(m_hmmio, &info, 0) != MMSYSERR_NOERROR) return K_FAIL;
  // The cap keeps chunks that follow the samples from being read as sound; once cksize is 0, reads
  // succeed with 0 bytes.
  const DWORD wanted = std::min(dwCount, m_ck.cksize);
  DWORD done = 0;
  while (done < wanted) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(m_hmmio, &info, MMIO_READ) != MMSYSERR_NOERROR) return K_FAIL;
      if (info.pchNext == info.pchEndRead) break;  // the file ends inside the chunk
    }
    const DWORD take = std::min(wanted - done, static_cast<DWORD>(info.pchEndRead - info.pchNext));
    memcpy(pDest + done, info.pchNext, take);
    info.pchNext += take;
    done += take;
  }
  m_ck.cksize -= done;
  // The copying moved pchNext in a local structure, so the file learns its new place here; without
  // it the next Read could bring the same bytes again.
  if (mmioSetInfo(m_hmmio, &info, 0) != MMSYSERR_NOERROR) return K_FAIL;
  if (pdwRead) *pdwRead = done;
  return K_OK;
}
