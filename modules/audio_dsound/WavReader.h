// Reads the sample data of a RIFF/WAVE file through the multimedia file calls, or of a block
// of memory holding bare samples.
#pragma once

#include <mmsystem.h>
#include <windows.h>

#include "Packer.h"
#include "RootObject.h"

class CWavReader : public CRootObject {
 public:
  CWavReader();
  ~CWavReader() override;

  virtual HRESULT Create();
  virtual HRESULT Close();
  // Bare samples without a header (no format).
  virtual HRESULT OpenMemory(const BYTE* pData, DWORD dwSize);
  // Packed sounds are not read: always 0x80000001.
  virtual HRESULT OpenPacker(PackerRecord* pRecord);
  // Reads the header and stands at the first sample. 0x80000001 when the file is missing, is
  // not RIFF/WAVE, has no usable "fmt " or holds no sample data.
  virtual HRESULT OpenFile(const WCHAR* szPath);
  // Copies up to dwCount bytes of sample data; *pdwRead says how many. A file that ends
  // before its "data" chunk does is a short read, not a failure.
  virtual HRESULT Read(BYTE* pDest, DWORD dwCount, DWORD* pdwRead);

  // Back to the first sample.
  HRESULT Rewind();

  WAVEFORMATEX* m_pwfx;  // 18 + cbSize bytes; null before a header is read
  HMMIO m_hmmio;
  MMCKINFO m_ck;         // the "data" chunk; cksize counts the bytes still to read
  MMCKINFO m_ckRiff;
  DWORD m_dwSize;        // bytes of sample data
  bool m_bIsReadingFromMemory;
  const BYTE* m_pbData;
  const BYTE* m_pbDataCur;
  DWORD m_ulDataSize;

 private:
  HRESULT ReadHeader(int64_t fileSize);
  void FreeFormat();
};
