// The multimedia declarations the program uses: wave formats and the buffered RIFF file
// reader (mmio). Values and layouts are the Windows ones.
#pragma once

#include <cstdio>

#include <windows.h>

typedef UINT MMRESULT;
typedef DWORD FOURCC;
typedef char* HPSTR;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

// ---- wave formats ------------------------------------------------------------------------
#define WAVE_FORMAT_PCM 1

// Byte-packed as in the files: WAVEFORMATEX is 18 bytes and a format's extra bytes follow
// it directly.
#pragma pack(push, 1)
typedef struct waveformat_tag {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
} WAVEFORMAT;

typedef struct pcmwaveformat_tag {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
} PCMWAVEFORMAT;

typedef struct tWAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // bytes of format-specific data after the struct
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

static_assert(sizeof(WAVEFORMAT) == 14, "WAVEFORMAT is 14 bytes");
static_assert(sizeof(PCMWAVEFORMAT) == 16, "PCMWAVEFORMAT is 16 bytes");
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

// ---- mmio: buffered reading of RIFF files --------------------------------------------------
KESTRIN_DECLARE_HANDLE(HMMIO);

#define mmioFOURCC(c0, c1, c2, c3)                                                      \
  ((FOURCC)(BYTE)(c0) | ((FOURCC)(BYTE)(c1) << 8) | ((FOURCC)(BYTE)(c2) << 16) | \
   ((FOURCC)(BYTE)(c3) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)
#define MMIOERR_PATHNOTFOUND (MMIOERR_BASE + 11)
#define MMIOERR_ACCESSDENIED (MMIOERR_BASE + 12)

// Open modes and flags.
#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_RWMODE 0x00000003
#define MMIO_CREATE 0x00001000
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_DIRTY 0x10000000
#define MMIO_DEFAULTBUFFER 8192

// mmioDescend.
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040
// mmioCreateChunk (for the values only).
#define MMIO_CREATERIFF 0x0020
#define MMIO_CREATELIST 0x0040

typedef LRESULT(CALLBACK* LPMMIOPROC)(LPSTR lpmmioinfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

typedef struct _MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPMMIOPROC pIOProc;
  UINT wErrorRet;  // set by mmioOpenW when it fails
  HANDLE htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;     // next byte to read
  HPSTR pchEndRead;  // one past the last valid byte of the buffer
  HPSTR pchEndWrite;
  LONG lBufOffset;   // file offset of the buffer's first byte
  LONG lDiskOffset;  // file offset just past the buffered bytes
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
} MMIOINFO, *LPMMIOINFO;
typedef const MMIOINFO* LPCMMIOINFO;

typedef struct _MMCKINFO {
  FOURCC ckid;
  DWORD cksize;        // bytes of data, without the 8-byte header and the pad byte
  FOURCC fccType;      // form or list type of "RIFF" and "LIST" chunks
  DWORD dwDataOffset;  // file offset of the data (of fccType for "RIFF" and "LIST")
  DWORD dwFlags;
} MMCKINFO, *LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// Opens a file for reading by wide path (the host's one file open). MMIO_ALLOCBUF gives the
// handle an I/O buffer (lpmmioinfo->cchBuffer bytes when given, else MMIO_DEFAULTBUFFER) that
// mmioGetInfo/mmioAdvance/mmioSetInfo expose. Only reading is supported: write and create
// modes, custom I/O procedures and caller-owned buffers are refused. NULL on failure, with the
// reason in lpmmioinfo->wErrorRet when given.
HMMIO mmioOpenW(LPWSTR pszFileName, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags);
MMRESULT mmioClose(HMMIO hmmio, UINT wFlags);
// Bytes read (0 at the end of the file), -1 on error.
LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch);
// The new file offset, -1 on error. Offsets past the end are allowed; reads there give 0.
LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);

// Reads a chunk header at the current offset (with MMIO_FINDCHUNK / MMIO_FINDRIFF /
// MMIO_FINDLIST, the first one whose id, and form type for the last two, match lpck's,
// skipping others) and leaves the file at the chunk's data, after the form type of "RIFF" and
// "LIST" chunks. With a parent the search stops at the parent's end. MMIOERR_CHUNKNOTFOUND
// when no such chunk header lies in the file (or the parent).
MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, LPCMMCKINFO lpckParent, UINT wFlags);
// Moves past the end of the chunk and its pad byte.
MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT wFlags);

// Direct access to the I/O buffer: GetInfo copies the buffer state out; the caller reads from
// pchNext to pchEndRead and moves pchNext; SetInfo hands the new pchNext back. Advance with
// MMIO_READ refills the buffer with the bytes following it (pchNext = pchBuffer); at the end
// of the file it still succeeds with an empty buffer (pchNext == pchEndRead).
MMRESULT mmioGetInfo(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags);
MMRESULT mmioSetInfo(HMMIO hmmio, LPCMMIOINFO lpmmioinfo, UINT wFlags);
MMRESULT mmioAdvance(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags);
