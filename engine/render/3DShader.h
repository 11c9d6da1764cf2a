// A pixel or fragment shader: the base keeps the name of the loaded source, the back ends
// compile it.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <cstddef>

#include "RootObject.h"

struct SharedInfos;
struct PackerRecord;
class C3DTexture;

// What Prepare forwards to: an interface whose seventh operation takes four words.
struct IShaderPrepareTarget : IUnknown {
  virtual HRESULT Operation3() = 0;
  virtual HRESULT Operation4() = 0;
  virtual HRESULT Operation5() = 0;
  virtual HRESULT Prepare(DWORD dwA, DWORD dwB, DWORD dwC, DWORD dwValue) = 0;
};

class C3DShader : public CRootObject {
 public:
  explicit C3DShader(SharedInfos* pSharedInfos);
  // Frees the name.
  ~C3DShader() override;

  // 0.
  virtual HRESULT Create();
  // Frees the name; 0. A back end's Release calls this after freeing its program.
  virtual HRESULT Release();
  virtual void Reserved3() {}
  // Nothing here.
  virtual void Prepare(void* pTarget, DWORD dwValue);
  virtual void Bind(C3DTexture* pTexture0, C3DTexture* pTexture1, C3DTexture* pTexture2);
  virtual void Unbind();
  // The loads name the shader and answer 0 (0x80000002 when the name cannot be copied); back
  // ends call them first, then compile. A null name changes nothing; else the name's
  // file-name part is kept.
  virtual HRESULT MakeShaderFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  // The entry's name.
  virtual HRESULT LoadShaderFromPacker(PackerRecord* pRecord);
  // The path cut as SharedInfos m_iNameCut says: -1 keeps the file-name part, n drops the
  // first n units (all of them when the path is shorter).
  virtual HRESULT LoadShaderFromFile(const WCHAR* szPath);
  // 0x80000001.
  virtual HRESULT Reserved10();

  SharedInfos* m_pSharedInfos;
  WCHAR* m_pszName = nullptr;  // owned

 private:
  // Replaces the name by a copy of at most nMaxLength units; 0x80000002 keeps the old one.
  HRESULT KeepName(const WCHAR* szName, size_t nMaxLength);
};
