// A write stream that replaces a file only once the new bytes are whole on disk: they go to a
// temporary file beside it ("<path>.tmp"), which Commit flushes, syncs and renames over the
// file in one step. Until then, and whenever anything fails, the old file stays as it was.
#pragma once

#include "Stream.h"

#define SAVE_FILE_BUFFER_BYTES 4096

class CSaveFileStream : public CStream {
 public:
  explicit CSaveFileStream(const WCHAR* path);
  // Removes a temporary that was not committed.
  ~CSaveFileStream() override;

  // Creates the temporary (private to the user); 0x80000001 when it cannot be made.
  HRESULT Open() override;
  // Without a Commit: the temporary is removed and the file is left as it was.
  HRESULT Close() override;
  // Buffered; a failure here or at any later write is remembered and fails the Commit.
  bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // The bytes written so far replace the file: 0 once they are on disk under its name,
  // 0x80000001 after any failure, the old file then untouched and the temporary removed.
  HRESULT Commit();

  WCHAR m_szPath[MAX_PATH];
  WCHAR m_szTemporary[MAX_PATH];

 private:
  bool FlushBuffer();
  void Discard();

  HANDLE m_hFile;
  bool m_bFailed;
  DWORD m_nBuffered;
  BYTE m_abBuffer[SAVE_FILE_BUFFER_BYTES];
};
