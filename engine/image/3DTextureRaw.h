// A plain image in memory: the first step of every texture load, and the PNG writer.
// Pixels are stored without row padding, bottom row first, channels grey / grey-alpha /
// RGB / RGBA for 8 / 16 / 24 / 32 bits.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
struct PackerRecord;

class C3DTextureRaw : public CRootObject {
 public:
  explicit C3DTextureRaw(SharedInfos* pSharedInfos);
  ~C3DTextureRaw() override;

  // 0.
  virtual HRESULT Create();
  // Frees the pixels; 0.
  virtual HRESULT Release();
  // Copies width x height x bits/8 bytes; 0x80000001 when no buffer can be had.
  virtual HRESULT CopyFromPixels(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels);
  // Takes over a buffer from malloc (Release frees it); 0.
  virtual HRESULT AttachPixels(WORD wWidth, WORD wHeight, BYTE byBits, BYTE* pPixels);
  // Decoders chosen by the name: ".tga"/".TGA", ".png"/".PNG", ".jpg"/".JPG", ".raw"/".RAW".
  virtual HRESULT MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  // Decodes the entry the record's last lookup found, from its file's position.
  virtual HRESULT LoadFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadFromFile(const WCHAR* szPath);
  // Writes a PNG (rows in memory order, first row on top) when the path holds ".png" or
  // ".PNG"; else 0x80000001. 0x8500000b when the file cannot be created.
  virtual HRESULT SaveToFile(const WCHAR* szPath);

  // Box-filter shrink to the renderer's current maximum texture size when everything is a
  // power of two; 0, or 0x80000001 when the smaller buffer cannot be had (image kept).
  HRESULT Resize(const WCHAR* szName);

  SharedInfos* m_pSharedInfos;
  BYTE m_byBits = 0;
  WORD m_wWidth = 0;
  WORD m_wHeight = 0;
  BYTE* m_pPixels = nullptr;  // owned, malloc'ed

 private:
  // The power-of-two rule and the shrink that follow every decode.
  HRESULT FinishDecode(HRESULT hrDecode, HRESULT hrSizeCode, const WCHAR* szName);
};
