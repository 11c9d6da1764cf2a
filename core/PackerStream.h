// A read stream over the entry a packer lookup has just found.
#pragma once

#include <cstdint>

#include "Packer.h"
#include "Stream.h"

class CPackerStream : public CStream {
 public:
  CPackerStream(PackerRecord* pRecord, DWORD dwFlags);
  ~CPackerStream() override;

  // Fails with the write flag or when the packer has no open file.
  HRESULT Open() override;
  // Clears the flags only: the packer's file belongs to its record.
  HRESULT Close() override;
  // Reads at the packer file's current position, which every lookup moves. Reads are not cut
  // at the entry's end: the reader must stay within the record's entry size.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // From the file's position to the end of the entry that was found when the stream opened.
  bool GetBytesLeft(DWORD* pdwBytes) override;

  PackerRecord* m_pRecord;
  // Where the entry found by the lookup before Open ends in the packer file; -1 when unknown.
  int64_t m_nEntryEnd = -1;
};
