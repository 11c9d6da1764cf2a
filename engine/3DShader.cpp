/*
 * Keeps only a name for a shader: Prepare, Bind and Unbind are empty, and the three loaders ignore
 * the shader data, hand a name to KeepName and answer K_OK. A null name, record or path leaves the
 * earlier name in place. KeepName's heap copy belongs to the object until the next KeepName,
 * Release or the destructor frees it.
 */
#include "3DShader.h"

#include "3DTexture.h"
#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "WideText.h"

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

void C3DShader::KeepName(const WCHAR* szName) {
  delete[] m_pszName;
  size_t length = StrLenW(szName);
  m_pszName = new WCHAR[length + 1];
  StrCopyW(m_pszName, length + 1, szName);
}

HRESULT C3DShader::MakeShaderFromAddress(const BYTE*, DWORD, const WCHAR* szName) {
  if (szName) KeepName(GetFileNamePart(szName));
  return K_OK;
}

HRESULT C3DShader::LoadShaderFromPacker(PackerRecord* pRecord) {
  if (pRecord) KeepName(pRecord->szEntryName);
  return K_OK;
}

HRESULT C3DShader::LoadShaderFromFile(const WCHAR* szPath) {
  if (szPath) KeepName(CutTextureName(szPath, m_pSharedInfos->m_iNameCut));
  return K_OK;
}

HRESULT C3DShader::Reserved10() { return K_FAIL; }
