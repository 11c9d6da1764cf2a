/*
 * Handles the parts of a texture load that need no device. The load methods decode into a
 * temporary C3DTextureRaw, and MakeFromDecoded then runs the virtual Release and
 * MakeTextureFromRaw, where a derived class does its device work. The name ends up in m_szName,
 * cut by CutTextureName, and survives Release.
 */
#include "render/3DTexture.h"

#include <new>

#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "WideText.h"
#include "image/3DTextureRaw.h"

// The result points into szName, so it lives only as long as that string. A cut of 5 turns
// data/a.tga into a.tga; negative cuts other than -1 keep the whole name.
const WCHAR* CutTextureName(const WCHAR* szName, int iNameCut) {
  if (!szName) return nullptr;
  if (iNameCut == -1) return GetFileNamePart(szName);
  if (iNameCut < 0) return szName;
  // A cut longer than the name leaves nothing rather than pointing past its end.
  const size_t length = StrLenW(szName);
  return (size_t)iNameCut >= length ? szName + length : szName + iNameCut;
}

C3DTexture::C3DTexture(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DTexture::~C3DTexture() { delete[] m_szName; }

HRESULT C3DTexture::Create() { return K_OK; }

HRESULT C3DTexture::Release() {
  m_wBits = 0;
  m_wWidth = 0;
  m_wHeight = 0;
  return K_OK;
}

HRESULT C3DTexture::Apply(DWORD, int) { return K_OK; }

HRESULT C3DTexture::Bind(int) { return K_OK; }

HRESULT C3DTexture::CopyFromScreen(int, int, int, int) { return K_FAIL; }

DWORD C3DTexture::GetPixelColor(float, float) { return 0; }

// A null name succeeds and leaves the earlier name in place.
HRESULT C3DTexture::MakeTextureFromRaw(WORD, WORD, BYTE, const BYTE*, const WCHAR* szName) {
  if (!szName) return K_OK;
  const WCHAR* cut = CutTextureName(szName, m_pSharedInfos ? m_pSharedInfos->m_iNameCut : 0);
  const size_t length = StrLenW(cut);
  WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
  if (!copy) return K_OUT_OF_MEMORY;
  StrCopyW(copy, length + 1, cut);
  // Freed last because szName may be the current name, which the copy above still had to read.
  delete[] m_szName;
  m_szName = copy;
  return K_OK;
}

namespace {

// The second half of every texture load: drop the old device texture, make the new one.
HRESULT MakeFromDecoded(C3DTexture* texture, C3DTextureRaw* raw, const WCHAR* name) {
  // Stays a failure when the texture's Release fails; raw is released either way.
  HRESULT hr = K_FAIL;
  if (SUCCEEDED(texture->Release()))
    hr = texture->MakeTextureFromRaw(raw->m_wWidth, raw->m_wHeight, raw->m_byBits,
                                     raw->m_pPixels, name);
  raw->Release();
  return hr;
}

}  // namespace

HRESULT C3DTexture::MakeTextureFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  C3DTextureRaw raw(m_pSharedInfos);
  // Decoding comes first, so data that cannot be decoded leaves the present texture and its name
  // untouched.
  if (FAILED(raw.MakeFromAddress(pData, dwSize, szName))) {
    raw.Release();
    return K_FAIL;
  }
  return MakeFromDecoded(this, &raw, szName);
}

HRESULT C3DTexture::LoadTextureFromPacker(PackerRecord* pRecord) {
  C3DTextureRaw raw(m_pSharedInfos);
  if (FAILED(raw.LoadFromPacker(pRecord))) {
    raw.Release();
    return K_FAIL;
  }
  return MakeFromDecoded(this, &raw, pRecord->szEntryName);
}

HRESULT C3DTexture::LoadTextureFromFile(const WCHAR* szPath) {
  C3DTextureRaw raw(m_pSharedInfos);
  if (FAILED(raw.LoadFromFile(szPath))) {
    raw.Release();
    return K_FAIL;
  }
  return MakeFromDecoded(this, &raw, szPath);
}

HRESULT C3DTexture::SaveTextureToFile(const WCHAR*) { return K_FAIL; }

bool C3DTexture::IsLoaded() { return m_wBits != 0 || m_wWidth != 0 || m_wHeight != 0; }
