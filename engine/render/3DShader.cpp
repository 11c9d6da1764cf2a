/*
 * Remembers which source a shader was loaded from and leaves the device work to derived classes.
 * Each load picks a name out of its argument, then KeepName copies it into m_pszName, the single
 * heap buffer that Release and the destructor free. The data bytes given to MakeShaderFromAddress
 * are not looked at here.
 */
#include "render/3DShader.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "WideText.h"
#include "render/3DTexture.h"

C3DShader::C3DShader(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DShader::~C3DShader() { delete[] m_pszName; }

HRESULT C3DShader::Create() { return K_OK; }

HRESULT C3DShader::Release() {
  delete[] m_pszName;
  m_pszName = nullptr;
  return K_OK;
}

void C3DShader::Prepare(void*, DWORD) {}
void C3DShader::Bind(C3DTexture*, C3DTexture*, C3DTexture*) {}
void C3DShader::Unbind() {}

namespace {

// The limit is tested before the character is read, so a field filled to its last unit is not read
// past.
size_t BoundedLength(const WCHAR* text, size_t nMaxLength) {
  size_t length = 0;
  while (length < nMaxLength && text[length]) ++length;
  return length;
}

}  // namespace

HRESULT C3DShader::KeepName(const WCHAR* szName, size_t nMaxLength) {
  const size_t length = BoundedLength(szName, nMaxLength);
  WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
  if (!copy) return K_OUT_OF_MEMORY;
  memcpy(copy, szName, length * sizeof(WCHAR));
  copy[length] = 0;
  // The old name goes only after the copy is complete, so szName may point into m_pszName itself.
  delete[] m_pszName;
  m_pszName = copy;
  return K_OK;
}

HRESULT C3DShader::MakeShaderFromAddress(const BYTE*, DWORD, const WCHAR* szName) {
  if (!szName) return K_OK;
  return KeepName(GetFileNamePart(szName), SIZE_MAX);
}

HRESULT C3DShader::LoadShaderFromPacker(PackerRecord* pRecord) {
  if (!pRecord) return K_OK;
  // The record's name field need not be terminated.
  return KeepName(pRecord->szEntryName, MAX_PATH);
}

HRESULT C3DShader::LoadShaderFromFile(const WCHAR* szPath) {
  if (!szPath) return K_OK;
  const int nameCut = m_pSharedInfos ? m_pSharedInfos->m_iNameCut : 0;
  return KeepName(CutTextureName(szPath, nameCut), SIZE_MAX);
}

HRESULT C3DShader::Reserved10() { return K_FAIL; }
