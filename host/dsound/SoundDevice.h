// The one audio output behind every DirectSound object: an SDL device whose callback mixes
// the attached buffers under the device lock.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include <dsound.h>

#include "common/ReferenceCounted.h"
#include "dsound/Mixer.h"

namespace host {

class SoundBuffer;

class SoundDevice {
 public:
  // The open device, shared; null with *result DSERR_NODRIVER when no output opens.
  static std::shared_ptr<SoundDevice> Acquire(HRESULT* result);
  // The open device if any, for the test hooks.
  static std::shared_ptr<SoundDevice> Current();

  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;
  ~SoundDevice();

  void Lock() { SDL_LockAudioDevice(id_); }
  void Unlock() { SDL_UnlockAudioDevice(id_); }

  // Both under the lock (they take it).
  bool Attach(SoundBuffer* buffer);
  void Detach(SoundBuffer* buffer);

  // Mixes the attached buffers; the caller holds the lock.
  void MixLocked(int16_t* out, size_t frames);

  uint32_t Rate() const { return rate_; }
  // Reopens the output at another rate when the primary format asks for one.
  HRESULT SetRate(uint32_t rate);

  DS3DLISTENER& Listener() { return listener_; }
  WAVEFORMATEX& PrimaryFormat() { return primaryFormat_; }

 private:
  SoundDevice() = default;
  bool Open(uint32_t rate);
  static void SDLCALL Callback(void* user, Uint8* stream, int length);

  SDL_AudioDeviceID id_ = 0;
  uint32_t rate_ = 44100;
  std::vector<SoundBuffer*> buffers_;
  std::vector<MixVoice*> scratch_;
  DS3DLISTENER listener_{};
  WAVEFORMATEX primaryFormat_{};
};

// Locks the device for the scope.
class DeviceLock {
 public:
  explicit DeviceLock(SoundDevice& device) : device_(device) { device_.Lock(); }
  ~DeviceLock() { device_.Unlock(); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SoundDevice& device_;
};

// Primary and secondary buffers; a secondary made with DSBCAPS_CTRL3D also answers as its
// 3D interface, with one reference count for both.
class SoundBuffer final : public ReferenceCounted<IDirectSoundBuffer, IDirectSound3DBuffer> {
 public:
  // Validates the description; *result says why when null is returned.
  static SoundBuffer* Create(std::shared_ptr<SoundDevice> device, DWORD cooperativeLevel,
                             const DSBUFFERDESC& desc, HRESULT* result);
  SoundBuffer* Duplicate(HRESULT* result);

  // Called by the device under its lock before each mix: 3D buffers derive their pan.
  MixVoice* PrepareVoice();

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;

  // IDirectSoundBuffer
  HRESULT GetCaps(LPDSBCAPS pDSBufferCaps) override;
  HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor,
                             LPDWORD pdwCurrentWriteCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX pwfxFormat, DWORD dwSizeAllocated,
                    LPDWORD pdwSizeWritten) override;
  HRESULT GetVolume(LPLONG plVolume) override;
  HRESULT GetPan(LPLONG plPan) override;
  HRESULT GetFrequency(LPDWORD pdwFrequency) override;
  HRESULT GetStatus(LPDWORD pdwStatus) override;
  HRESULT Initialize(IUnknown* pDirectSound, LPCDSBUFFERDESC pcDSBufferDesc) override;
  HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
               LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) override;
  HRESULT Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) override;
  HRESULT SetCurrentPosition(DWORD dwNewPosition) override;
  HRESULT SetFormat(LPCWAVEFORMATEX pcfxFormat) override;
  HRESULT SetVolume(LONG lVolume) override;
  HRESULT SetPan(LONG lPan) override;
  HRESULT SetFrequency(DWORD dwFrequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                 DWORD dwAudioBytes2) override;
  HRESULT Restore() override;

  // IDirectSound3DBuffer
  HRESULT GetAllParameters(LPDS3DBUFFER pDs3dBuffer) override;
  HRESULT GetConeAngles(LPDWORD pdwInsideConeAngle, LPDWORD pdwOutsideConeAngle) override;
  HRESULT GetConeOrientation(D3DVECTOR* pvOrientation) override;
  HRESULT GetConeOutsideVolume(LPLONG plConeOutsideVolume) override;
  HRESULT GetMaxDistance(D3DVALUE* pflMaxDistance) override;
  HRESULT GetMinDistance(D3DVALUE* pflMinDistance) override;
  HRESULT GetMode(LPDWORD pdwMode) override;
  HRESULT GetPosition(D3DVECTOR* pvPosition) override;
  HRESULT GetVelocity(D3DVECTOR* pvVelocity) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply) override;
  HRESULT SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle,
                        DWORD dwApply) override;
  HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
  HRESULT SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD dwApply) override;
  HRESULT SetMaxDistance(D3DVALUE flMaxDistance, DWORD dwApply) override;
  HRESULT SetMinDistance(D3DVALUE flMinDistance, DWORD dwApply) override;
  HRESULT SetMode(DWORD dwMode, DWORD dwApply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;

 private:
  SoundBuffer(std::shared_ptr<SoundDevice> device, DWORD flags);
  ~SoundBuffer() override;

  bool Is3D() const { return !primary_ && (flags_ & DSBCAPS_CTRL3D) != 0; }
  DWORD FrameBytes() const { return format_.nBlockAlign; }

  std::shared_ptr<SoundDevice> device_;
  DWORD flags_ = 0;
  bool primary_ = false;
  bool attached_ = false;  // in the device's list, so mixed
  DWORD cooperativeLevel_ = 0;
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  WAVEFORMATEX format_{};
  MixVoice voice_;
  LONG pan_ = 0;            // what SetPan set; 3D buffers pan from their position instead
  bool primaryPlaying_ = false;
  DS3DBUFFER params3D_{};
};

}  // namespace host

namespace host {

// The listener of a primary buffer made with DSBCAPS_CTRL3D; its parameters are the
// device's, so every listener interface sees the same ones.
IDirectSound3DListener* NewListener(std::shared_ptr<SoundDevice> device);

}  // namespace host
