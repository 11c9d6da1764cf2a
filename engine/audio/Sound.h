// One sound of the audio module. The back end holds the sample data; the base keeps the
// sound's kind, options and name.
#pragma once

#include <windows.h>

#include "Packer.h"
#include "RootObject.h"

struct SharedInfos;

// Kind word bits handled by the engine; the other bits belong to the callers.
#define SOUND_KIND_SHAREABLE 0x00000001u
#define SOUND_KIND_3D 0x00000004u
// Option bits.
#define SOUND_OPTION_LOOPING 0x00000001u

class CSound : public CRootObject {
 public:
  explicit CSound(SharedInfos* pSharedInfos);
  ~CSound() override;

  virtual HRESULT Create();
  // Frees the name.
  virtual HRESULT Release();

  virtual HRESULT Play() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual float GetSpeed() = 0;
  virtual HRESULT SetSpeed(float fSpeed) = 0;
  virtual float GetPan() = 0;
  virtual HRESULT SetPan(float fPan) = 0;
  virtual float GetVolume() = 0;
  virtual HRESULT SetVolume(float fVolume) = 0;
  virtual bool IsLooping() = 0;
  virtual HRESULT SetLooping(bool bLooping) = 0;
  virtual bool IsPlaying() = 0;
  // Byte offset into the sample data.
  virtual HRESULT SetPosition(DWORD dwOffset) = 0;
  virtual HRESULT Rewind() = 0;
  virtual HRESULT SetPosition3D(float x, float y, float z) = 0;
  virtual HRESULT SetVelocity3D(float x, float y, float z) = 0;

  // The base only keeps the name: the file-name part of szName (none when null), the packer
  // entry's name, the path cut by m_iNameCut (its file-name part when the cut is -1).
  virtual HRESULT MakeSoundFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  virtual HRESULT LoadSoundFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadSoundFromFile(const WCHAR* szPath, bool bFlag);
  // Always 0x80000001.
  virtual HRESULT Reserved();

  SharedInfos* m_pSharedInfos;
  DWORD m_dwKind;     // from CreateSound
  DWORD m_dwOptions;  // SOUND_OPTION_LOOPING
  WCHAR* m_pszName;   // heap copy, or null

 protected:
  // Replaces the name by a copy of at most nMaxLength units of szName (none when null).
  HRESULT KeepName(const WCHAR* szName, size_t nMaxLength);
};
