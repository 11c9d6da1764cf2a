// A device texture: the renderer makes one with CreateTexture and the back ends fill it in.
// The base keeps the flag words, the sizes and the name, and decodes images through
// C3DTextureRaw before handing the pixels to the back end's MakeTextureFromRaw.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
struct PackerRecord;

// First flag word (m_dwTextureFlags).
#define TEXTURE_SHAREABLE 0x01u
#define TEXTURE_REPEAT_U 0x02u
#define TEXTURE_REPEAT_V 0x04u

// Second flag word (m_dwTextureFlags2), applied by the back ends when the texture is bound.
#define TEXTURE2_MIN_NEAREST 0x01u
#define TEXTURE2_MIN_LINEAR 0x02u
#define TEXTURE2_MIPMAPS 0x04u
#define TEXTURE2_MAG_NEAREST 0x08u
#define TEXTURE2_MAG_LINEAR 0x10u
#define TEXTURE2_ANISOTROPIC 0x20u
#define TEXTURE2_ALPHA_BLEND 0x40u
#define TEXTURE2_ADDITIVE 0x80u
#define TEXTURE2_REPLACE_COLOR 0x100u
#define TEXTURE2_COMBINE 0x200u
#define TEXTURE2_PROJECTED 0x400u

class C3DTexture : public CRootObject {
 public:
  explicit C3DTexture(SharedInfos* pSharedInfos);
  // Frees the name.
  ~C3DTexture() override;

  // 0; back ends prepare their object.
  virtual HRESULT Create();
  // The three sizes become 0; 0. Back ends free the device texture first.
  virtual HRESULT Release();
  virtual void Reserved3() {}
  // Nothing here; back ends set blending, stage operations, addressing and filters, then bind.
  virtual HRESULT Apply(DWORD dwObjectRenderFlags, int iStage);
  // Nothing here; back ends bind without state changes.
  virtual HRESULT Bind(int iStage);
  // 0x80000001 here; back ends copy the current frame into the texture.
  virtual HRESULT CopyFromScreen(int x, int y, int w, int h);
  virtual void Reserved7() {}
  // 0 here; the Direct3D back end reads one texel.
  virtual DWORD GetPixelColor(float u, float v);
  // Keeps the name only (cut by m_iNameCut) when one is given; 0. Back ends make the device
  // texture from the pixels (bottom row first) and then call this.
  virtual HRESULT MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                                     const WCHAR* szName);
  // Decode through a temporary C3DTextureRaw, then Release and MakeTextureFromRaw.
  virtual HRESULT MakeTextureFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  virtual HRESULT LoadTextureFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadTextureFromFile(const WCHAR* szPath);
  // 0x80000001 in every class.
  virtual HRESULT SaveTextureToFile(const WCHAR* szPath);
  // True when bits, width or height is not 0.
  virtual bool IsLoaded();

  SharedInfos* m_pSharedInfos;
  DWORD m_dwTextureFlags = 0;
  DWORD m_dwTextureFlags2 = 0;
  WORD m_wBits = 0;
  WORD m_wWidth = 0;
  WORD m_wHeight = 0;
  WCHAR* m_szName = nullptr;  // owned; null until a load names the texture
};

// The name a texture keeps for a load name, cut as SharedInfos m_iNameCut says: -1 keeps the
// file-name part, n >= 0 drops the first n units (an empty name when n passes the end).
// The renderer's look-ups compare against the same cut.
const WCHAR* CutTextureName(const WCHAR* szName, int iNameCut);
