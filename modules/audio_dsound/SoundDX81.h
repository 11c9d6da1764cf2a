// A sound over one DirectSound secondary buffer that holds the whole sample data of its WAV
// file. Sounds made from memory or a packer entry keep only their name and play nothing.
#pragma once

#include <dsound.h>
#include <windows.h>

#include "audio/Sound.h"

class CWavReader;

class CSoundDX81 : public CSound {
 public:
  explicit CSoundDX81(SharedInfos* pSharedInfos);
  ~CSoundDX81() override;

  HRESULT Release() override;
  // Resumes at the paused position, else starts at the beginning.
  HRESULT Play() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  // Relative to 44100 Hz, whatever the file's rate.
  float GetSpeed() override;
  HRESULT SetSpeed(float fSpeed) override;
  // -1 (left) to 1 (right); a 3D sound has no pan.
  float GetPan() override;
  HRESULT SetPan(float fPan) override;
  // 1 is 0 dB, 0 is -20 dB.
  float GetVolume() override;
  HRESULT SetVolume(float fVolume) override;
  bool IsLooping() override;
  HRESULT SetLooping(bool bLooping) override;
  bool IsPlaying() override;
  HRESULT SetPosition(DWORD dwOffset) override;
  HRESULT Rewind() override;
  // A sound that is not 3D is panned by x.
  HRESULT SetPosition3D(float x, float y, float z) override;
  HRESULT SetVelocity3D(float x, float y, float z) override;
  HRESULT MakeSoundFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) override;
  HRESULT LoadSoundFromPacker(PackerRecord* pRecord) override;
  // The flag has no effect.
  HRESULT LoadSoundFromFile(const WCHAR* szPath, bool bFlag) override;

  // Fills the first m_dwDataSize bytes of the buffer from the start of the reader's data; what
  // the reader does not hold is silence, or with bRepeat the data again.
  HRESULT FillBuffer(IDirectSoundBuffer* pBuffer, bool bRepeat, CWavReader* pReader);
  // Gets a lost buffer back; *pbRestored says whether it had been lost.
  HRESULT RestoreBuffer(IDirectSoundBuffer* pBuffer, bool* pbRestored);

  IDirectSoundBuffer* m_pSoundBuffer;  // null before a load
  DWORD m_dwDataSize;
  IDirectSound3DBuffer* m_p3DBuffer;   // 3D sounds only
  DS3DBUFFER m_3DBuffer;
  DWORD m_dwApply;        // DS3D_IMMEDIATE
  int m_iPausePosition;   // byte offset, -1 when not paused
  // The volume asked for, kept here so that replaying does not re-derive it from the
  // buffer's rounded level and creep.
  float m_fVolume;

 private:
  bool Is3D() const { return (m_dwKind & SOUND_KIND_3D) != 0; }
  void ReleaseBuffers();
  HRESULT LoadFailed(const char* szWhy, const WCHAR* szPath);
};
