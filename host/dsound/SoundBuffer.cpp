// DirectSound buffers over the software mixer. Every field the mixer reads is changed under
// the device lock; the sample bytes themselves are written by Lock/Unlock without it, as
// with a hardware buffer.
#include <algorithm>
#include <cmath>
#include <new>

#include "dsound/SoundDevice.h"

namespace host {

namespace {

// Accepts 8 or 16-bit PCM, mono or stereo, with a block size that fits: 16-bit stereo needs 2 * 16
// / 8 = 4. Create divides by nBlockAlign, which this check guarantees is not zero.
bool ValidPcm(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
         (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
         format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX &&
         format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

// The 32-bit layout measures 36 bytes; both sizes describe the same fields here.
bool ValidDescSize(DWORD size) { return size == sizeof(DSBUFFERDESC) || size == 36; }

DS3DBUFFER Default3D() {
  // The braces zero every field first, so position and velocity start at the origin and at rest.
  DS3DBUFFER params{};
  params.dwSize = sizeof(DS3DBUFFER);
  params.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  params.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  params.vConeOrientation = {0.0f, 0.0f, 1.0f};
  params.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
  params.flMinDistance = DS3D_DEFAULTMINDISTANCE;
  params.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
  params.dwMode = DS3DMODE_NORMAL;
  return params;
}

}  // namespace

// Sets up only what primary and secondary buffers share. Create and Duplicate fill in the rest and
// decide whether the device gets to know the buffer.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundDevice> device, DWORD flags)
    : device_(std::move(device)), flags_(flags), params3D_(Default3D()) {}

SoundBuffer::~SoundBuffer() {
  // The device must let go of the buffer before its voice disappears. Primary buffers and those
  // whose setup failed were never attached, so they skip this.
  if (attached_) device_->Detach(this);
}

// Builds either kind of buffer. The result starts as DSERR_INVALIDPARAM, so the plain null returns
// below report that; other failures set their own code first.
SoundBuffer* SoundBuffer::Create(std::shared_ptr<SoundDevice> device, DWORD cooperativeLevel,
                                 const DSBUFFERDESC& desc, HRESULT* result) {
  *result = DSERR_INVALIDPARAM;
  if (!ValidDescSize(desc.dwSize)) return nullptr;
  const DWORD flags = desc.dwFlags;
  // The pan of a 3D buffer is computed from its position in PrepareVoice, so a pan set by hand
  // could not coexist with it.
  if ((flags & DSBCAPS_CTRL3D) && (flags & DSBCAPS_CTRLPAN)) return nullptr;
  if (flags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer has no samples of its own; its format comes from the device and is changed
    // through SetFormat.
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) return nullptr;
    if (flags & DSBCAPS_CTRLFREQUENCY) return nullptr;
    auto* buffer = new (std::nothrow) SoundBuffer(std::move(device), flags);
    if (!buffer) {
      *result = DSERR_OUTOFMEMORY;
      return nullptr;
    }
    buffer->primary_ = true;
    buffer->cooperativeLevel_ = cooperativeLevel;
    buffer->format_ = buffer->device_->PrimaryFormat();
    *result = DS_OK;
    return buffer;
  }
  if (desc.lpwfxFormat == nullptr) return nullptr;
  // A 3D algorithm makes no sense for a buffer without 3D control.
  if (!(flags & DSBCAPS_CTRL3D) && !IsEqualGUID(desc.guid3DAlgorithm, GUID_NULL)) return nullptr;
  const WAVEFORMATEX& format = *desc.lpwfxFormat;
  if (!ValidPcm(format)) {
    *result = DSERR_BADFORMAT;
    return nullptr;
  }
  // A 3D source must be mono, as its place between left and right comes from its position.
  if ((flags & DSBCAPS_CTRL3D) && format.nChannels != 1) return nullptr;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return nullptr;
  // Only whole frames are played: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes
  // are left out.
  const uint32_t frames = desc.dwBufferBytes / format.nBlockAlign;
  if (frames == 0) return nullptr;

  auto* buffer = new (std::nothrow) SoundBuffer(device, flags);
  if (!buffer) {
    *result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  buffer->cooperativeLevel_ = cooperativeLevel;
  buffer->format_ = format;
  // Plain PCM has no extra format bytes, so whatever the caller left in cbSize is dropped.
  buffer->format_.cbSize = 0;
  try {
    // Starts silent: 0x80 is the 8-bit centre.
    buffer->bytes_ = std::make_shared<std::vector<uint8_t>>(
        desc.dwBufferBytes, format.wBitsPerSample == 8 ? uint8_t(0x80) : uint8_t(0));
  } catch (const std::bad_alloc&) {
    // attached_ is still false here, so the destructor does not try to detach.
    delete buffer;
    *result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  MixVoice& voice = buffer->voice_;
  // A raw pointer into the shared vector. It stays valid because bytes_ is held as long as the
  // buffer lives and the vector is never resized.
  voice.data = buffer->bytes_->data();
  voice.frames = frames;
  voice.channels = format.nChannels;
  voice.bitsPerSample = format.wBitsPerSample;
  voice.frequency = format.nSamplesPerSec;
  // Comes after the voice is filled in, because from here on the device knows the buffer.
  if (!buffer->device_->Attach(buffer)) {
    delete buffer;
    *result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  // Set only once Attach has succeeded; it tells the destructor that a Detach is due.
  buffer->attached_ = true;
  *result = DS_OK;
  return buffer;
}

// Makes a second cursor over the same samples, so one sound can overlap itself. Bytes written
// through Lock on either buffer are heard in both, and the memory lives until the last of them is
// gone.
SoundBuffer* SoundBuffer::Duplicate(HRESULT* result) {
  if (primary_) {
    *result = DSERR_INVALIDCALL;
    return nullptr;
  }
  auto* copy = new (std::nothrow) SoundBuffer(device_, flags_);
  if (!copy) {
    *result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  copy->cooperativeLevel_ = cooperativeLevel_;
  copy->bytes_ = bytes_;
  copy->format_ = format_;
  {
    // The mixer moves the cursor of a playing voice, so the copy is taken under the lock to get
    // one consistent state.
    DeviceLock lock(*device_);
    copy->voice_ = voice_;
  }
  // A duplicate shares the samples but starts stopped at the start.
  copy->voice_.playing = false;
  copy->voice_.looping = false;
  copy->voice_.position = 0;
  copy->pan_ = pan_;
  copy->params3D_ = params3D_;
  if (!device_->Attach(copy)) {
    delete copy;
    *result = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  copy->attached_ = true;
  *result = DS_OK;
  return copy;
}

// Gives the mixer the voice to play, or null for a primary or stopped buffer. For 3D buffers it
// refreshes the pan first, so movement of source or listener is picked up each time it is called.
MixVoice* SoundBuffer::PrepareVoice() {
  if (primary_ || !voice_.playing) return nullptr;
  if (Is3D()) {
    // Mixed as 2D: the source's side relative to the listener becomes the pan.
    float x = params3D_.vPosition.x;
    // In normal mode the position is in world coordinates and the listener's is subtracted. In
    // head-relative mode it is already an offset from the listener.
    if (params3D_.dwMode == DS3DMODE_NORMAL) x -= device_->Listener().vPosition.x;
    // Disabled 3D plays in the centre. So does a position that is not finite, since converting NaN
    // to an integer is undefined.
    if (params3D_.dwMode == DS3DMODE_DISABLE || !std::isfinite(x)) x = 0.0f;
    // One unit to either side is already full pan. A source at 1.5 with the listener at 2 gives
    // -0.5, a pan of -5000. The listener's orientation plays no part.
    voice_.pan = LONG(std::clamp(x, -1.0f, 1.0f) * 10000.0f);
  }
  return &voice_;
}

// ---- IUnknown ----------------------------------------------------------------------------

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirectSoundBuffer)) {
    *ppvObject = static_cast<IDirectSoundBuffer*>(this);
  } else if (IsEqualIID(riid, IID_IDirectSound3DBuffer) && Is3D()) {
    *ppvObject = static_cast<IDirectSound3DBuffer*>(this);
  } else if (IsEqualIID(riid, IID_IDirectSound3DListener) && primary_ &&
             (flags_ & DSBCAPS_CTRL3D)) {
    // The listener is a separate object with its own reference count, hence the return before the
    // AddRef on this buffer.
    IDirectSound3DListener* listener = NewListener(device_);
    if (!listener) return E_OUTOFMEMORY;
    *ppvObject = listener;
    return S_OK;
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// ---- IDirectSoundBuffer ------------------------------------------------------------------

HRESULT SoundBuffer::GetCaps(LPDSBCAPS caps) {
  if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
  // A primary buffer has no sample memory and reports 0.
  caps->dwBufferBytes = bytes_ ? DWORD(bytes_->size()) : 0;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  if (primary_) {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  uint64_t position;
  {
    DeviceLock lock(*device_);
    // The lock is held just long enough to copy the cursor, which the mixer may be advancing.
    position = voice_.position;
  }
  // The fraction is dropped and frames become bytes: frame 10.5 with 4-byte frames reports 40.
  // Play and write cursors are the same value.
  const DWORD cursor = DWORD(position >> 32) * FrameBytes();
  if (play) *play = cursor;
  if (write) *write = cursor;
  return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) {
  // A null format is a question about the size needed, answered through written.
  if (format == nullptr) {
    if (written == nullptr) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (allocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  *format = primary_ ? device_->PrimaryFormat() : format_;
  format->cbSize = 0;
  if (written) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *volume = voice_.volume;
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *pan = pan_;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary_) return DSERR_CONTROLUNAVAIL;
  *frequency = voice_.frequency;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  // Software buffers are never lost.
  if (primary_) {
    *status = primaryPlaying_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
  }
  // Playing and looping are read under one lock, so the two flags belong to the same moment.
  DeviceLock lock(*device_);
  *status = 0;
  if (voice_.playing) {
    *status = DSBSTATUS_PLAYING;
    if (voice_.looping) *status |= DSBSTATUS_LOOPING;
  }
  return DS_OK;
}

HRESULT SoundBuffer::Initialize(IUnknown*, LPCDSBUFFERDESC) { return DSERR_ALREADYINITIALIZED; }

// Returns pointers straight into the sample memory. A range that runs past the end wraps to the
// start and comes back in two parts: with 100 bytes, offset 80 and length 50 give 20 bytes at 80
// and 30 bytes at 0.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1,
                          LPVOID* audio2, LPDWORD bytes2, DWORD flags) {
  if (audio1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
  *audio1 = nullptr;
  *bytes1 = 0;
  if (audio2) *audio2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (primary_) return DSERR_PRIOLEVELNEEDED;  // writing the primary needs DSSCL_WRITEPRIMARY
  const DWORD size = DWORD(bytes_->size());
  // Replaces the caller's offset with the current cursor, which has to happen before the range
  // check.
  if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  // With offset below size, the subtraction that follows cannot wrap below zero.
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(bytes, size - offset);
  const DWORD second = bytes - first;
  // A range that wraps needs somewhere to report its second part; without it the lock is refused
  // instead of being shortened.
  if (second > 0 && (audio2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
  *audio1 = bytes_->data() + offset;
  *bytes1 = first;
  if (second > 0) {
    *audio2 = bytes_->data();
    *bytes2 = second;
  }
  return DS_OK;
}

// Starts from wherever the cursor stands, so Play after Stop resumes. On a buffer that is already
// playing it changes just the looping flag. Priority is ignored.
HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
  if (reserved != 0) return DSERR_INVALIDPARAM;
  if (primary_) {
    // A primary buffer can only be played looping; it has no voice, so just the flag for GetStatus
    // is kept.
    if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    primaryPlaying_ = true;
    return DS_OK;
  }
  DeviceLock lock(*device_);
  voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
  voice_.playing = true;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
  if (primary_) return DSERR_INVALIDCALL;
  if (position >= bytes_->size()) return DSERR_INVALIDPARAM;
  DeviceLock lock(*device_);
  // Rounds down to a whole frame: byte 10 with 4-byte frames becomes frame 2. In a buffer with
  // leftover bytes at its end this can land just past the last frame, which MixVoices handles by
  // wrapping or stopping the voice.
  voice_.position = uint64_t(position / FrameBytes()) << 32;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!primary_) return DSERR_INVALIDCALL;
  if (format == nullptr) return DSERR_INVALIDPARAM;
  // This is the level the device object had when the buffer was created.
  if (cooperativeLevel_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!ValidPcm(*format)) return DSERR_BADFORMAT;
  // The mixer always writes 16-bit stereo; only the rate reaches the output.
  const HRESULT result = device_->SetRate(format->nSamplesPerSec);
  // The rate is changed first, so a failure leaves both stored formats as they were.
  if (FAILED(result)) return result;
  WAVEFORMATEX& primary = device_->PrimaryFormat();
  primary = *format;
  primary.cbSize = 0;
  // ValidPcm does not check the byte rate, so it is worked out again here: 44100 Hz with 4-byte
  // frames gives 176400.
  primary.nAvgBytesPerSec = primary.nSamplesPerSec * primary.nBlockAlign;
  format_ = primary;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  // The range check needs no lock because it looks only at the argument; the lock covers the field
  // the mixer reads.
  DeviceLock lock(*device_);
  voice_.volume = volume;
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  DeviceLock lock(*device_);
  // pan_ is what GetPan reports and voice_.pan what the mixer uses. PrepareVoice overwrites the
  // latter only for 3D buffers, which Create does not allow to have pan control.
  pan_ = pan;
  voice_.pan = pan;
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary_) return DSERR_CONTROLUNAVAIL;
  // Must come before the range check, because DSBFREQUENCY_ORIGINAL is 0 and would be refused as
  // too low.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  DeviceLock lock(*device_);
  voice_.frequency = frequency;
  return DS_OK;
}

// The cursor stays where it is, so a later Play continues from there; rewinding takes
// SetCurrentPosition.
HRESULT SoundBuffer::Stop() {
  if (primary_) {
    primaryPlaying_ = false;
    return DS_OK;
  }
  DeviceLock lock(*device_);
  voice_.playing = false;
  return DS_OK;
}

// Lock gave out the sample memory itself, so there is nothing to copy back.
HRESULT SoundBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DS_OK; }

// The samples live in ordinary memory and cannot be lost, so there is nothing to restore.
HRESULT SoundBuffer::Restore() { return DS_OK; }

// ---- IDirectSound3DBuffer ----------------------------------------------------------------
// Stored as given; only the position reaches the mix, as a pan. Deferred settings apply at
// once, which no caller can tell apart.

HRESULT SoundBuffer::GetAllParameters(LPDS3DBUFFER params) {
  // The size check guards the copy of the whole structure into the caller's memory.
  if (params == nullptr || params->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  DeviceLock lock(*device_);
  *params = params3D_;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeAngles(LPDWORD inside, LPDWORD outside) {
  if (inside == nullptr || outside == nullptr) return DSERR_INVALIDPARAM;
  *inside = params3D_.dwInsideConeAngle;
  *outside = params3D_.dwOutsideConeAngle;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeOrientation(D3DVECTOR* orientation) {
  if (orientation == nullptr) return DSERR_INVALIDPARAM;
  *orientation = params3D_.vConeOrientation;
  return DS_OK;
}

HRESULT SoundBuffer::GetConeOutsideVolume(LPLONG volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  *volume = params3D_.lConeOutsideVolume;
  return DS_OK;
}

HRESULT SoundBuffer::GetMaxDistance(D3DVALUE* distance) {
  if (distance == nullptr) return DSERR_INVALIDPARAM;
  *distance = params3D_.flMaxDistance;
  return DS_OK;
}

HRESULT SoundBuffer::GetMinDistance(D3DVALUE* distance) {
  if (distance == nullptr) return DSERR_INVALIDPARAM;
  *distance = params3D_.flMinDistance;
  return DS_OK;
}

HRESULT SoundBuffer::GetMode(LPDWORD mode) {
  if (mode == nullptr) return DSERR_INVALIDPARAM;
  *mode = params3D_.dwMode;
  return DS_OK;
}

HRESULT SoundBuffer::GetPosition(D3DVECTOR* position) {
  if (position == nullptr) return DSERR_INVALIDPARAM;
  *position = params3D_.vPosition;
  return DS_OK;
}

HRESULT SoundBuffer::GetVelocity(D3DVECTOR* velocity) {
  if (velocity == nullptr) return DSERR_INVALIDPARAM;
  *velocity = params3D_.vVelocity;
  return DS_OK;
}

HRESULT SoundBuffer::SetAllParameters(LPCDS3DBUFFER params, DWORD) {
  if (params == nullptr || params->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  // The modes are numbered from 0 and the field is unsigned, so one upper bound is enough.
  if (params->dwMode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
  if (params->dwInsideConeAngle > DS3D_MAXCONEANGLE ||
      params->dwOutsideConeAngle > DS3D_MAXCONEANGLE)
    return DSERR_INVALIDPARAM;
  // PrepareVoice uses mode and position together, so both change under one lock.
  DeviceLock lock(*device_);
  params3D_ = *params;
  return DS_OK;
}

HRESULT SoundBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD) {
  // Both angles are checked before either is stored, so a refused call changes nothing.
  if (inside > DS3D_MAXCONEANGLE || outside > DS3D_MAXCONEANGLE) return DSERR_INVALIDPARAM;
  params3D_.dwInsideConeAngle = inside;
  params3D_.dwOutsideConeAngle = outside;
  return DS_OK;
}

HRESULT SoundBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  params3D_.vConeOrientation = {x, y, z};
  return DS_OK;
}

HRESULT SoundBuffer::SetConeOutsideVolume(LONG volume, DWORD) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  params3D_.lConeOutsideVolume = volume;
  return DS_OK;
}

HRESULT SoundBuffer::SetMaxDistance(D3DVALUE distance, DWORD) {
  params3D_.flMaxDistance = distance;
  return DS_OK;
}

HRESULT SoundBuffer::SetMinDistance(D3DVALUE distance, DWORD) {
  params3D_.flMinDistance = distance;
  return DS_OK;
}

HRESULT SoundBuffer::SetMode(DWORD mode, DWORD) {
  if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
  // The mode decides in PrepareVoice whether the position counts from the world origin, from the
  // listener or not at all.
  DeviceLock lock(*device_);
  params3D_.dwMode = mode;
  return DS_OK;
}

HRESULT SoundBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  DeviceLock lock(*device_);
  // Only x influences the sound, through the pan; y and z are kept for GetPosition.
  params3D_.vPosition = {x, y, z};
  return DS_OK;
}

HRESULT SoundBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) {
  // Kept so that GetVelocity can return it; PrepareVoice does not use it, so the pitch does not
  // change.
  params3D_.vVelocity = {x, y, z};
  return DS_OK;
}

}  // namespace host
