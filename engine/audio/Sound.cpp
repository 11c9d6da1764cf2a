/*
 * Keeps a sound's name and leaves playback to the derived class. The three loaders ignore the
 * sample data and differ only in which name they pass to KeepName, whose result they return.
 */
#include "audio/Sound.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "render/3DTexture.h"

CSound::CSound(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_dwKind(0), m_dwOptions(0), m_pszName(nullptr) {}

CSound::~CSound() { delete[] m_pszName; }

HRESULT CSound::Create() { return K_OK; }

HRESULT CSound::Release() {
  delete[] m_pszName;
  m_pszName = nullptr;
  return K_OK;
}

// The old name is gone whatever happens next, so a null szName or a failed allocation leaves the
// sound unnamed. The limit is tested before each unit is read: an unterminated field of MAX_PATH
// (260) units is read to its end and no further, and its copy takes 261 with the terminator.
HRESULT CSound::KeepName(const WCHAR* szName, size_t nMaxLength) {
  delete[] m_pszName;
  m_pszName = nullptr;
  if (!szName) return K_OK;
  size_t length = 0;
  while (length < nMaxLength && szName[length]) ++length;
  WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
  if (!copy) return K_OUT_OF_MEMORY;
  memcpy(copy, szName, length * sizeof(WCHAR));
  copy[length] = 0;
  m_pszName = copy;
  return K_OK;
}

HRESULT CSound::MakeSoundFromAddress(const BYTE*, DWORD, const WCHAR* szName) {
  return KeepName(szName ? GetFileNamePart(szName) : nullptr, SIZE_MAX);
}

HRESULT CSound::LoadSoundFromPacker(PackerRecord* pRecord) {
  // The record's name field need not be terminated.
  return KeepName(pRecord ? pRecord->szEntryName : nullptr, MAX_PATH);
}

HRESULT CSound::LoadSoundFromFile(const WCHAR* szPath, bool) {
  const int nameCut = m_pSharedInfos ? m_pSharedInfos->m_iNameCut : 0;
  return KeepName(CutTextureName(szPath, nameCut), SIZE_MAX);
}

HRESULT CSound::Reserved() { return K_FAIL; }
