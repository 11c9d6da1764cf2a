/*
 * Plays one WAV file from a DirectSound buffer that is filled once, at load. LoadSoundFromFile
 * drops the old buffer, opens a CWavReader, creates a buffer of the data's size, lets FillBuffer
 * copy the samples and, for a 3D sound, fetches the 3D interface. A failing step goes through
 * LoadFailed, which releases what was made, so the sound ends up with a filled buffer or with
 * none. Without a buffer the playback calls and setters report success and play nothing.
 * m_iPausePosition links Pause to the next Play.
 */
#include "audio_dsound/SoundDX81.h"

#include <algorithm>
#include <cstring>

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "audio_dsound/AudioEngineDX81.h"
#include "audio_dsound/WavReader.h"

namespace {

// Speeds and pans are stated against these.
constexpr float kBaseFrequency = 44100.0f;
// Pan 1 becomes 10000, DirectSound's far right. The unit is a hundredth of a dB, so 0.5 gives 5000
// and puts the left channel 50 dB down.
constexpr float kPanScale = 10000.0f;
// Volume 0 is this many hundredths of dB below full.
constexpr float kVolumeRange = 2000.0f;
// A lost buffer is retried this many times, 10 ms apart, before the load gives up.
constexpr int kRestoreTries = 100;

IDirectSound8* DeviceOf(SharedInfos* si) {
  if (!si || !si->m_pAudioDeviceInfos) return nullptr;
  return static_cast<AudioDeviceInfosDX81*>(si->m_pAudioDeviceInfos)->m_pDS;
}

}  // namespace

CSoundDX81::CSoundDX81(SharedInfos* pSharedInfos)
    : CSound(pSharedInfos),
      m_pSoundBuffer(nullptr),
      m_dwDataSize(0),
      m_p3DBuffer(nullptr),
      m_3DBuffer(),
      m_dwApply(DS3D_IMMEDIATE),
      m_iPausePosition(-1),
      m_fVolume(1.0f) {}

CSoundDX81::~CSoundDX81() { ReleaseBuffers(); }

void CSoundDX81::ReleaseBuffers() {
  if (m_p3DBuffer) {
    m_p3DBuffer->Release();
    m_p3DBuffer = nullptr;
  }
  if (m_pSoundBuffer) {
    m_pSoundBuffer->Release();
    m_pSoundBuffer = nullptr;
  }
  m_dwDataSize = 0;
  m_iPausePosition = -1;
}

HRESULT CSoundDX81::Release() {
  ReleaseBuffers();
  return CSound::Release();
}

HRESULT CSoundDX81::Play() {
  if (!m_pSoundBuffer) return K_OK;
  // A sound paused at byte 88200 goes on from there; with -1 it starts at 0, even when the buffer
  // is already playing.
  m_pSoundBuffer->SetCurrentPosition(m_iPausePosition >= 0 ? static_cast<DWORD>(m_iPausePosition) : 0);
  SetVolume(m_fVolume);
  HRESULT hr = m_pSoundBuffer->Play(0, 0, IsLooping() ? DSBPLAY_LOOPING : 0);
  m_iPausePosition = -1;
  return FAILED(hr) ? K_FAIL : K_OK;
}

HRESULT CSoundDX81::Stop() {
  if (!m_pSoundBuffer) return K_OK;
  m_pSoundBuffer->Stop();
  m_iPausePosition = -1;
  return K_OK;
}

HRESULT CSoundDX81::Pause() {
  if (!m_pSoundBuffer || m_iPausePosition != -1) return K_OK;
  DWORD play = 0;
  if (FAILED(m_pSoundBuffer->GetCurrentPosition(&play, nullptr))) return K_FAIL;
  m_iPausePosition = static_cast<int>(play);
  // The buffer's Stop: the sound's own would forget the position.
  m_pSoundBuffer->Stop();
  return K_OK;
}

float CSoundDX81::GetSpeed() {
  DWORD frequency = 0;
  if (!m_pSoundBuffer || FAILED(m_pSoundBuffer->GetFrequency(&frequency))) return 0.0f;
  return static_cast<float>(frequency) / kBaseFrequency;
}

HRESULT CSoundDX81::SetSpeed(float fSpeed) {
  if (!m_pSoundBuffer) return K_OK;
  // Negative and absurd speeds must not wrap round in the conversion.
  float frequency = std::min(std::max(fSpeed * kBaseFrequency, 0.0f), static_cast<float>(DSBFREQUENCY_MAX));
  // Speed 2 gives 88200 Hz. A result of 0 is DSBFREQUENCY_ORIGINAL, so speed 0 or below means the
  // file's own rate, not a standstill.
  return FAILED(m_pSoundBuffer->SetFrequency(static_cast<DWORD>(frequency))) ? K_FAIL : K_OK;
}

float CSoundDX81::GetPan() {
  LONG pan = 0;
  if (!m_pSoundBuffer || Is3D() || FAILED(m_pSoundBuffer->GetPan(&pan))) return 0.0f;
  return static_cast<float>(pan) / kPanScale;
}

HRESULT CSoundDX81::SetPan(float fPan) {
  if (!m_pSoundBuffer || Is3D()) return K_OK;
  fPan = std::min(std::max(fPan, -1.0f), 1.0f);
  return FAILED(m_pSoundBuffer->SetPan(static_cast<LONG>(fPan * kPanScale))) ? K_FAIL : K_OK;
}

float CSoundDX81::GetVolume() {
  if (!m_pSoundBuffer) return 0.0f;
  return m_fVolume;
}

HRESULT CSoundDX81::SetVolume(float fVolume) {
  if (!m_pSoundBuffer) return K_OK;
  // Written this way round, a NaN ends up at the low end.
  fVolume = fVolume > 0.0f ? std::min(fVolume, 1.0f) : 0.0f;
  m_fVolume = fVolume;
  // Volume 0.5 gives (1 - 0.5) * -2000 = -1000, which is 10 dB down.
  return FAILED(m_pSoundBuffer->SetVolume(static_cast<LONG>((1.0f - fVolume) * -kVolumeRange))) ? K_FAIL : K_OK;
}

bool CSoundDX81::IsLooping() { return (m_dwOptions & SOUND_OPTION_LOOPING) != 0; }

HRESULT CSoundDX81::SetLooping(bool bLooping) {
  // Kept even before a load: the managers set it first.
  if (bLooping)
    m_dwOptions |= SOUND_OPTION_LOOPING;
  else
    m_dwOptions &= ~SOUND_OPTION_LOOPING;
  // Play on a running buffer leaves the cursor alone and just replaces the looping flag. A stopped
  // buffer must not be started here, hence the check.
  if (m_pSoundBuffer && IsPlaying()) m_pSoundBuffer->Play(0, 0, bLooping ? DSBPLAY_LOOPING : 0);
  return K_OK;
}

bool CSoundDX81::IsPlaying() {
  DWORD status = 0;
  if (!m_pSoundBuffer || FAILED(m_pSoundBuffer->GetStatus(&status))) return false;
  return (status & DSBSTATUS_PLAYING) != 0;
}

HRESULT CSoundDX81::SetPosition(DWORD dwOffset) {
  if (!m_pSoundBuffer) return K_OK;
  // This moves the buffer's cursor but not m_iPausePosition, and Play goes by the latter.
  return FAILED(m_pSoundBuffer->SetCurrentPosition(dwOffset)) ? K_FAIL : K_OK;
}

HRESULT CSoundDX81::Rewind() { return SetPosition(0); }

HRESULT CSoundDX81::SetPosition3D(float x, float y, float z) {
  if (!m_pSoundBuffer) return K_OK;
  // SetPan clamps x to -1..1; y and z are dropped.
  if (!m_p3DBuffer) return SetPan(x);
  m_3DBuffer.vPosition.x = x;
  m_3DBuffer.vPosition.y = y;
  m_3DBuffer.vPosition.z = z;
  // m_3DBuffer holds the whole parameter set, so writing it keeps the velocity and mode set
  // earlier.
  return FAILED(m_p3DBuffer->SetAllParameters(&m_3DBuffer, m_dwApply)) ? K_FAIL : K_OK;
}

HRESULT CSoundDX81::SetVelocity3D(float x, float y, float z) {
  if (!m_pSoundBuffer || !m_p3DBuffer) return K_OK;
  m_3DBuffer.vVelocity.x = x;
  m_3DBuffer.vVelocity.y = y;
  m_3DBuffer.vVelocity.z = z;
  return FAILED(m_p3DBuffer->SetAllParameters(&m_3DBuffer, m_dwApply)) ? K_FAIL : K_OK;
}

HRESULT CSoundDX81::MakeSoundFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  Release();
  return CSound::MakeSoundFromAddress(pData, dwSize, szName);
}

HRESULT CSoundDX81::LoadSoundFromPacker(PackerRecord* pRecord) {
  Release();
  return CSound::LoadSoundFromPacker(pRecord);
}

HRESULT CSoundDX81::LoadFailed(const char* szWhy, const WCHAR* szPath) {
  ReleaseBuffers();
  if (m_pSharedInfos)
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CSoundDX81::LoadSoundFromFile failed! %S : \"%s\"\n", szWhy,
             szPath ? szPath : u"");
  return K_FAIL;
}

HRESULT CSoundDX81::LoadSoundFromFile(const WCHAR* szPath, bool bFlag) {
  Release();
  CSound::LoadSoundFromFile(szPath, bFlag);
  IDirectSound8* ds = DeviceOf(m_pSharedInfos);
  if (!ds) return LoadFailed("no audio device", szPath);

  const bool is3D = Is3D();
  // DirectSound refuses a buffer with both pan and 3D control, so the kind picks one of them;
  // SetPan and GetPan leave 3D sounds out for the same reason.
  const DWORD flags = is3D ? (DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME)
                           : (DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME);
  CWavReader reader;
  if (reader.OpenFile(szPath) < 0) return LoadFailed("not a readable WAV file", szPath);
  // Only a mono PCM sound can be placed in space.
  if (is3D && (reader.m_pwfx->wFormatTag != WAVE_FORMAT_PCM || reader.m_pwfx->nChannels != 1))
    return LoadFailed("a 3D sound must be mono PCM", szPath);

  DSBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = flags;
  desc.dwBufferBytes = reader.m_dwSize;
  desc.lpwfxFormat = reader.m_pwfx;
  // DirectSound wants GUID_NULL here for a buffer without 3D control.
  desc.guid3DAlgorithm = is3D ? DS3DALG_HRTF_FULL : GUID_NULL;
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
    return LoadFailed("CreateSoundBuffer", szPath);
  // Both members are set before FillBuffer runs: it locks m_dwDataSize bytes, and LoadFailed
  // releases the buffer through m_pSoundBuffer.
  m_pSoundBuffer = buffer;
  m_dwDataSize = reader.m_dwSize;

  if (FillBuffer(m_pSoundBuffer, false, &reader) < 0) return LoadFailed("FillBuffer", szPath);
  m_pSoundBuffer->SetCurrentPosition(0);

  if (is3D) {
    if (FAILED(m_pSoundBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer))) ||
        !m_p3DBuffer) {
      m_p3DBuffer = nullptr;
      return LoadFailed("IDirectSound3DBuffer", szPath);
    }
    m_3DBuffer.dwSize = sizeof(DS3DBUFFER);
    if (FAILED(m_p3DBuffer->GetAllParameters(&m_3DBuffer))) return LoadFailed("IDirectSound3DBuffer", szPath);
    // Head-relative positions count from the listener, so SetPosition3D takes offsets from the
    // head.
    m_3DBuffer.dwMode = DS3DMODE_HEADRELATIVE;
    if (FAILED(m_p3DBuffer->SetAllParameters(&m_3DBuffer, m_dwApply)))
      return LoadFailed("IDirectSound3DBuffer", szPath);
  }

  reader.Close();
  SetPan(0.0f);
  SetVolume(1.0f);
  SetLooping(IsLooping());
  return K_OK;
}

// A buffer can lose its memory when another program takes the sound device. Restore brings the
// memory back but not the samples, so a caller told true in *pbRestored has to fill it again.
HRESULT CSoundDX81::RestoreBuffer(IDirectSoundBuffer* pBuffer, bool* pbRestored) {
  if (pbRestored) *pbRestored = false;
  if (!pBuffer) return K_FAIL;
  DWORD status = 0;
  if (FAILED(pBuffer->GetStatus(&status))) return K_FAIL;
  if (!(status & DSBSTATUS_BUFFERLOST)) return K_OK;
  for (int tries = 0; tries < kRestoreTries; ++tries) {
    HRESULT hr = pBuffer->Restore();
    if (SUCCEEDED(hr)) {
      if (pbRestored) *pbRestored = true;
      return K_OK;
    }
    // DSERR_BUFFERLOST means the device is still taken, so waiting can help; other errors end the
    // tries. All 100 waits of 10 ms block the calling thread for about a second.
    if (hr != DSERR_BUFFERLOST) return K_FAIL;
    Sleep(10);
  }
  return K_FAIL;
}

HRESULT CSoundDX81::FillBuffer(IDirectSoundBuffer* pBuffer, bool bRepeat, CWavReader* pReader) {
  if (!pBuffer || !pReader) return K_FAIL;
  if (RestoreBuffer(pBuffer, nullptr) < 0) return K_FAIL;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD size1 = 0;
  DWORD size2 = 0;
  // The lock starts at 0 and covers the buffer's full size, so it does not wrap: part1 gets
  // everything and part2 stays empty.
  if (FAILED(pBuffer->Lock(0, m_dwDataSize, &part1, &size1, &part2, &size2, 0))) return K_FAIL;
  BYTE* dest = static_cast<BYTE*>(part1);
  // 8-bit PCM is unsigned with its middle at 0x80; 16-bit samples are signed around 0.
  const BYTE silence = pReader->m_pwfx && pReader->m_pwfx->wBitsPerSample == 8 ? 0x80 : 0x00;

  HRESULT hr = pReader->Rewind();
  DWORD filled = 0;
  if (SUCCEEDED(hr)) {
    DWORD got = 0;
    hr = pReader->Read(dest, size1, &got);
    filled = got;
    // Repeating stops as soon as a pass brings nothing, so an empty reader cannot hang it.
    while (SUCCEEDED(hr) && bRepeat && filled > 0 && filled < size1) {
      // With 300 bytes of data and a 1000-byte buffer, the passes bring filled to 300, 600, 900
      // and 1000; the last one asks for 100 bytes.
      hr = pReader->Rewind();
      if (FAILED(hr)) break;
      hr = pReader->Read(dest + filled, size1 - filled, &got);
      if (got == 0) break;
      filled += got;
    }
  }
  // This runs after a failed read too, so the locked memory is handed back with silence instead of
  // leftover bytes.
  if (filled < size1) memset(dest + filled, silence, size1 - filled);
  pBuffer->Unlock(part1, size1, part2, 0);
  return FAILED(hr) ? K_FAIL : K_OK;
}
