// Parameter texts: INI-like 8-bit texts of "[SECTION]" lines and "KEY = value" lines, read one
// typed value at a time. There is no parsed table of values: a request scans the lines of its
// section, whose start is found as a scan from the text's start would find it.
#pragma once

#include <memory>
#include <mutex>

#include <windows.h>

#include "Packer.h"

// Units of the line buffer and of the value buffer of one request. A line keeps at most
// PARAMS_BUFFER_SIZE - 2 characters: its ending character and a terminator follow them.
#define PARAMS_BUFFER_SIZE 4096
#define PARAMS_MAX_LINE (PARAMS_BUFFER_SIZE - 2)

// Read-only typed access by section, key and a default given by the caller.
class CParams {
 public:
  virtual ~CParams();

  virtual bool GetBool(const WCHAR* section, const WCHAR* key, bool bDefault) const = 0;
  // The low 8 / 16 bits of the integer value.
  virtual BYTE GetByte(const WCHAR* section, const WCHAR* key, BYTE byDefault) const = 0;
  virtual SHORT GetShort(const WCHAR* section, const WCHAR* key, SHORT sDefault) const = 0;
  virtual int GetInt(const WCHAR* section, const WCHAR* key, int iDefault) const = 0;
  virtual float GetFloat(const WCHAR* section, const WCHAR* key, float fDefault) const = 0;
  virtual double GetDouble(const WCHAR* section, const WCHAR* key, double dDefault) const = 0;
  // 0 and the value (possibly empty) when the key exists; else 0x80000001 and the default.
  // At most capacity - 1 units are written, always terminated.
  virtual HRESULT GetString(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut,
                            UINT capacity) const = 0;
  // 0 and prefix + value when the key holds a non-empty relative value. Otherwise
  // 0x80000001, with prefix + default written, or nothing written when the default is empty.
  virtual HRESULT GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut,
                          UINT capacity, const WCHAR* pszPrefix) const = 0;

  // Unused slots; each answers 0x80000001.
  virtual HRESULT Reserved9();
  virtual HRESULT Reserved10();
  virtual HRESULT Reserved11();
  virtual HRESULT Reserved12();
  virtual HRESULT Reserved13();
  virtual HRESULT Reserved14();
  virtual HRESULT Reserved15();
};

// A params text in memory that the object does not own. A null text or a length of 0 answers
// every request with its default.
class CParamsFromAddress : public CParams {
 public:
  CParamsFromAddress(const BYTE* pText, DWORD dwLength);
  ~CParamsFromAddress() override;

  bool GetBool(const WCHAR* section, const WCHAR* key, bool bDefault) const override;
  BYTE GetByte(const WCHAR* section, const WCHAR* key, BYTE byDefault) const override;
  SHORT GetShort(const WCHAR* section, const WCHAR* key, SHORT sDefault) const override;
  int GetInt(const WCHAR* section, const WCHAR* key, int iDefault) const override;
  float GetFloat(const WCHAR* section, const WCHAR* key, float fDefault) const override;
  double GetDouble(const WCHAR* section, const WCHAR* key, double dDefault) const override;
  HRESULT GetString(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut,
                    UINT capacity) const override;
  HRESULT GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut, UINT capacity,
                  const WCHAR* pszPrefix) const override;

  // Finds the key line of the section. On success the value (blanks after '=' skipped, the
  // rest of the line kept) is in pszValue, the index of the '=' in *piEqualPos and the line
  // in pszLine; both buffers hold PARAMS_BUFFER_SIZE units.
  virtual bool Find(const BYTE* pText, DWORD dwLength, const WCHAR* section, const WCHAR* key, WCHAR* pszValue,
                    int* piEqualPos, WCHAR* pszLine) const;

  const BYTE* GetText() const { return m_pText; }
  DWORD GetLength() const { return m_dwLength; }

 protected:
  CParamsFromAddress();
  // The value of the key into a PARAMS_BUFFER_SIZE buffer.
  bool FindValue(const WCHAR* section, const WCHAR* key, WCHAR* pszValue) const;

  const BYTE* m_pText;
  DWORD m_dwLength;

 private:
  // Where the lines of each section of the object's own text begin, listed at its first request.
  class SectionStarts;
  bool FindSectionStart(const WCHAR* section, DWORD* pdwStart) const;
  mutable std::mutex m_sectionsLock;
  mutable std::unique_ptr<SectionStarts> m_pSections;
};

// A params text read whole from a packer entry. Empty when the entry is missing, larger than
// what the packer still holds, or cannot be read completely.
class CParamsFromPacker : public CParamsFromAddress {
 public:
  CParamsFromPacker(const WCHAR* name, PFN_GETRESPACKER pfLookup, PackerRecord* pRecord);
  ~CParamsFromPacker() override;

 private:
  std::unique_ptr<BYTE[]> m_pOwnedText;
};

// A params text read whole from a file. Empty when the file is missing or unreadable.
class CParamsFromFile : public CParamsFromAddress {
 public:
  explicit CParamsFromFile(const WCHAR* path);
  ~CParamsFromFile() override;

 private:
  std::unique_ptr<BYTE[]> m_pOwnedText;
};
