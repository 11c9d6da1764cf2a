// A read stream over the entry a packer lookup has just found.
#pragma once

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
  // Reads at the packer file's current position, which every lookup moves. The stream does
  // not know where its entry ends: the reader must stay within the record's entry size.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;

  PackerRecord* m_pRecord;
};
