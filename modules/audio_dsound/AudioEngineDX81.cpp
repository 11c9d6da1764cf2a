/*
 * Opens the DirectSound 8 device, sets the mix format, fetches the 3D listener and creates the
 * sounds that use them. The constructor publishes the address of m_audioDeviceInfos in
 * SharedInfos; sounds read the device from there when they load a file, so Load has to come first.
 * Load stops at its first failing step and leaves what it has made for Unload, which the
 * destructor also runs.
 */
#include "audio_dsound/AudioEngineDX81.h"

#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "audio_dsound/SoundDX81.h"

CAudioEngineDX81::CAudioEngineDX81(SharedInfos* pSharedInfos) : CAudioEngine(pSharedInfos) {
  memset(&m_audioDeviceInfos, 0, sizeof(m_audioDeviceInfos));
  if (m_pSharedInfos) m_pSharedInfos->m_pAudioDeviceInfos = &m_audioDeviceInfos;
}

CAudioEngineDX81::~CAudioEngineDX81() {
  CAudioEngineDX81::Unload();
  // Another engine may have published its own infos since; that pointer is left alone.
  if (m_pSharedInfos && m_pSharedInfos->m_pAudioDeviceInfos == &m_audioDeviceInfos)
    m_pSharedInfos->m_pAudioDeviceInfos = nullptr;
}

HRESULT CAudioEngineDX81::Load(HWND hWnd) {
  if (CAudioEngine::Load(hWnd) < 0) return K_FAIL;
  AudioDeviceInfosDX81& infos = m_audioDeviceInfos;
  if (FAILED(DirectSoundCreate8(nullptr, &infos.m_pDS, nullptr))) {
    infos.m_pDS = nullptr;
    return K_FAIL;
  }
  // DirectSound lets a program set the primary buffer's format at priority level or above, so this
  // comes before SetPrimaryBufferFormat.
  if (FAILED(infos.m_pDS->SetCooperativeLevel(hWnd, DSSCL_PRIORITY))) return K_FAIL;
  if (SetPrimaryBufferFormat(2, 44100, 16) < 0) return K_FAIL;
  if (Get3DListenerInterface() < 0) return K_FAIL;
  // DirectSound checks dwSize before it fills the structure. Reading all parameters first keeps
  // the listener's position and orientation when the whole set is written back.
  infos.m_listener.dwSize = sizeof(DS3DLISTENER);
  if (FAILED(infos.m_pListener->GetAllParameters(&infos.m_listener))) return K_FAIL;
  // Sounds are placed for panning only: no fading with distance, no Doppler shift.
  infos.m_listener.flRolloffFactor = 0.0f;
  infos.m_listener.flDopplerFactor = 0.0f;
  if (FAILED(infos.m_pListener->SetAllParameters(&infos.m_listener, infos.m_dwApply))) return K_FAIL;
  return K_OK;
}

HRESULT CAudioEngineDX81::SetPrimaryBufferFormat(WORD wChannels, DWORD dwFrequency, WORD wBitRate) {
  IDirectSound8* ds = m_audioDeviceInfos.m_pDS;
  DSBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &primary, nullptr)) || !primary) return K_FAIL;
  WAVEFORMATEX wfx;
  memset(&wfx, 0, sizeof(wfx));
  wfx.wFormatTag = WAVE_FORMAT_PCM;
  wfx.nChannels = wChannels;
  wfx.nSamplesPerSec = dwFrequency;
  wfx.wBitsPerSample = wBitRate;
  // For 16 bits and 2 channels a frame is 16 / 8 * 2 = 4 bytes, so a second is 44100 * 4 = 176400
  // bytes.
  wfx.nBlockAlign = static_cast<WORD>(wfx.wBitsPerSample / 8 * wfx.nChannels);
  wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
  wfx.cbSize = 0;
  HRESULT hr = primary->SetFormat(&wfx);
  primary->Release();
  return FAILED(hr) ? K_FAIL : K_OK;
}

HRESULT CAudioEngineDX81::Get3DListenerInterface() {
  IDirectSound8* ds = m_audioDeviceInfos.m_pDS;
  DSBUFFERDESC desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* primary = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &primary, nullptr)) || !primary) return K_FAIL;
  HRESULT hr = primary->QueryInterface(IID_IDirectSound3DListener,
                                       reinterpret_cast<void**>(&m_audioDeviceInfos.m_pListener));
  // The listener holds its own reference from QueryInterface, so the buffer's can go here.
  primary->Release();
  if (FAILED(hr) || !m_audioDeviceInfos.m_pListener) {
    m_audioDeviceInfos.m_pListener = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CAudioEngineDX81::Unload() {
  // The base goes first, while the device still exists for the sounds it deletes; its result waits
  // until the releases below are done.
  HRESULT hr = CAudioEngine::Unload();
  // A failed load leaves only some of these behind.
  AudioDeviceInfosDX81& infos = m_audioDeviceInfos;
  if (infos.m_pListener) {
    infos.m_pListener->Release();
    infos.m_pListener = nullptr;
  }
  if (infos.m_pDS) {
    infos.m_pDS->Release();
    infos.m_pDS = nullptr;
  }
  return hr < 0 ? K_FAIL : K_OK;
}

CSound* CAudioEngineDX81::CreateSound(DWORD dwKind, DWORD dwOptions) {
  CSoundDX81* sound = new (std::nothrow) CSoundDX81(m_pSharedInfos);
  if (!sound) return nullptr;
  // The kind must be set before a file is loaded, since the load picks the buffer's control flags
  // by it.
  sound->m_dwKind = dwKind;
  sound->m_dwOptions = dwOptions;
  return AddNewSound(sound);
}
