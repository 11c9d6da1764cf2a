// The SDL output is opened once and shared by every DirectSound object and buffer; it closes
// when the last of them goes.
#include "dsound/SoundDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <host_test.h>


namespace host {

namespace {

// Opens a 16-bit stereo SDL output on demand and mixes the attached sound buffers into it. Acquire
// returns the live device or opens one, after which SDL's audio thread enters through Callback and
// MixLocked gathers a voice from each buffer that offers one. The buffer and scratch lists are
// shared with that thread, so they are touched only under the device lock. Test hooks can refuse a
// new device, silence the callback and pull mixed samples by hand.
std::weak_ptr<SoundDevice> g_device;
std::atomic<bool> g_forceNoDevice{false};
// Atomic because the callback reads it on SDL's audio thread.
std::atomic<bool> g_manualMixing{false};

constexpr uint32_t kDefaultRate = 44100;
constexpr Uint16 kDeviceFrames = 1024;

}  // namespace

std::shared_ptr<SoundDevice> SoundDevice::Acquire(HRESULT* result) {
  if (std::shared_ptr<SoundDevice> open = g_device.lock()) {
    *result = DS_OK;
    return open;
  }
  // Checked after the reuse above, so forcing failure does not affect a device that is already
  // open.
  if (g_forceNoDevice) {
    *result = DSERR_NODRIVER;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *result = DSERR_NODRIVER;
    return nullptr;
  }
  // The constructor is private, so make_shared could not reach it.
  std::shared_ptr<SoundDevice> device(new SoundDevice());
  device->listener_.dwSize = sizeof(DS3DLISTENER);
  device->listener_.vOrientFront = {0.0f, 0.0f, 1.0f};
  device->listener_.vOrientTop = {0.0f, 1.0f, 0.0f};
  device->listener_.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  device->listener_.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  device->listener_.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
  WAVEFORMATEX& format = device->primaryFormat_;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = kDefaultRate;
  format.wBitsPerSample = 16;
  // 2 channels of 2 bytes make 4 bytes a frame, hence 176400 bytes a second at 44100 Hz.
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = kDefaultRate * 4;
  if (!device->Open(kDefaultRate)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    *result = DSERR_NODRIVER;
    return nullptr;
  }
  // Stored weakly, so this global never keeps the output open by itself.
  g_device = device;
  *result = DS_OK;
  return device;
}

std::shared_ptr<SoundDevice> SoundDevice::Current() { return g_device.lock(); }

SoundDevice::~SoundDevice() {
  if (id_ != 0) SDL_CloseAudioDevice(id_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundDevice::Open(uint32_t rate) {
  SDL_AudioSpec want{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &SoundDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  id_ = id;
  rate_ = rate;
  // SDL opens devices paused; callbacks start here, once rate_ is set for the mixer.
  SDL_PauseAudioDevice(id_, 0);
  return true;
}

HRESULT SoundDevice::SetRate(uint32_t rate) {
  if (rate == rate_) return DS_OK;
  const uint32_t old = rate_;
  SDL_CloseAudioDevice(id_);
  // Zero keeps the destructor from closing the old id again if neither reopen succeeds.
  id_ = 0;
  if (Open(rate)) return DS_OK;
  // A refused rate falls back to the old one, so sound continues although the call fails.
  if (Open(old)) return DSERR_BADFORMAT;
  // No output at all now: the buffers stay usable but nothing plays them.
  return DSERR_GENERIC;
}

bool SoundDevice::Attach(SoundBuffer* buffer) {
  DeviceLock lock(*this);
  try {
    buffers_.push_back(buffer);
    // The callback must never allocate.
    scratch_.reserve(buffers_.size());
  } catch (const std::bad_alloc&) {
    // Undoes the push_back when the reserve is what threw; otherwise the list would keep a buffer
    // reported as not attached.
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    return false;
  }
  return true;
}

void SoundDevice::Detach(SoundBuffer* buffer) {
  // Waits out a running mix, so once this returns the mixer no longer reaches the buffer.
  DeviceLock lock(*this);
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void SoundDevice::MixLocked(int16_t* out, size_t frames) {
  // Clearing keeps the capacity Attach reserved, and each buffer adds at most one voice, so the
  // pushes below never allocate.
  scratch_.clear();
  for (SoundBuffer* buffer : buffers_) {
    if (MixVoice* voice = buffer->PrepareVoice()) scratch_.push_back(voice);
  }
  MixVoices(scratch_.data(), scratch_.size(), rate_, out, frames);
}

void SDLCALL SoundDevice::Callback(void* user, Uint8* stream, int length) {
  auto* device = static_cast<SoundDevice*>(user);
  if (length <= 0) return;
  // Manual mode plays silence and leaves the voices untouched, so only MixAudio advances them.
  if (g_manualMixing) {
    std::memset(stream, 0, size_t(length));
    return;
  }
  // SDL holds the device lock around the callback. S16 stereo: 4 bytes a frame.
  device->MixLocked(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

}  // namespace host

namespace host::test {

void ForceNoAudioDevice(bool force) { host::g_forceNoDevice = force; }

void SetManualAudio(bool manual) { host::g_manualMixing = manual; }

std::vector<int16_t> MixAudio(size_t frames) {
  std::shared_ptr<SoundDevice> device = SoundDevice::Current();
  if (!device) return {};
  std::vector<int16_t> out(frames * 2);
  // Declared after device, so it unlocks before that reference is released, which may be the last.
  DeviceLock lock(*device);
  device->MixLocked(out.data(), frames);
  return out;
}

uint32_t AudioOutputRate() {
  std::shared_ptr<SoundDevice> device = SoundDevice::Current();
  return device ? device->Rate() : 0;
}

}  // namespace host::test
