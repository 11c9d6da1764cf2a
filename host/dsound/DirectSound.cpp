// The DirectSound device object and the 3D listener.
#include <new>

#include "dsound/SoundDevice.h"

namespace host {

namespace {

// The object a program gets from DirectSoundCreate8. It shares ownership of the SoundDevice with
// the buffers it creates, so the output outlives this object while any of them remains. Its own
// state is just the cooperative level.
class DirectSound final : public ReferenceCounted<IDirectSound8> {
 public:
  explicit DirectSound(std::shared_ptr<SoundDevice> device) : device_(std::move(device)) {}

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // One pointer serves all three identifiers, because IDirectSound8 derives from IDirectSound,
    // which derives from IUnknown.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDirectSound8) &&
        !IsEqualIID(riid, IID_IDirectSound))
      return E_NOINTERFACE;
    *ppvObject = static_cast<IDirectSound8*>(this);
    // COM requires every interface pointer handed out to carry its own reference.
    AddRef();
    return S_OK;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                            LPUNKNOWN outer) override {
    if (buffer == nullptr || desc == nullptr) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // Aggregation, where an outer object lends its identity to this one, is not supported.
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    HRESULT result;
    // The level is passed by value and stored in the buffer, so a later SetCooperativeLevel does
    // not reach buffers that already exist. Create sets the result on success and on failure
    // alike.
    SoundBuffer* created = SoundBuffer::Create(device_, level_, *desc, &result);
    if (created) *buffer = created;
    return result;
  }

  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                               LPDIRECTSOUNDBUFFER* duplicate) override {
    if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // Every IDirectSoundBuffer of this host is a SoundBuffer.
    HRESULT result;
    // The copy shares the original's samples but has its own cursor and settings. On failure it is
    // null, the caller's pointer stays null and the result carries the reason.
    SoundBuffer* copy = static_cast<SoundBuffer*>(original)->Duplicate(&result);
    if (copy) *duplicate = copy;
    return result;
  }

  // The window is ignored; the level is kept for the buffers created afterwards.
  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    level_ = level;
    return DS_OK;
  }

  HRESULT Compact() override { return DS_OK; }

  HRESULT GetSpeakerConfig(LPDWORD config) override {
    // Stereo is what the mixer produces, and SetSpeakerConfig accepts a request without changing
    // this answer.
    if (config == nullptr) return DSERR_INVALIDPARAM;
    *config = DSSPEAKER_STEREO;
    return DS_OK;
  }

  HRESULT SetSpeakerConfig(DWORD) override { return DS_OK; }

  // DirectSoundCreate8 returns an object that is ready for use, so there is nothing left to
  // initialize.
  HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

 private:
  // Private, so code outside cannot delete the object directly or put it on the stack; its life is
  // governed by the reference count.
  ~DirectSound() override = default;

  std::shared_ptr<SoundDevice> device_;
  // Until SetCooperativeLevel is called this stays 0, below DSSCL_PRIORITY, and a primary buffer
  // created in that state refuses SetFormat.
  DWORD level_ = 0;
};

// Parameters live in the device; deferred settings apply at once, which the rolloff-free
// 2D mix cannot tell apart.
class Listener final : public ReferenceCounted<IDirectSound3DListener> {
 public:
  explicit Listener(std::shared_ptr<SoundDevice> device) : device_(std::move(device)) {}

  // Only the listener's own interfaces are answered here; there is no way back to the primary
  // buffer it was requested from.
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDirectSound3DListener))
      return E_NOINTERFACE;
    *ppvObject = static_cast<IDirectSound3DListener*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT GetAllParameters(LPDS3DLISTENER listener) override {
    // The caller states the size of its structure, and a mismatch is refused before the whole
    // structure is copied into it.
    if (listener == nullptr || listener->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    DeviceLock lock(*device_);
    *listener = Params();
    return DS_OK;
  }
  HRESULT GetDistanceFactor(D3DVALUE* factor) override {
    return Get(factor, Params().flDistanceFactor);
  }
  HRESULT GetDopplerFactor(D3DVALUE* factor) override {
    return Get(factor, Params().flDopplerFactor);
  }
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override {
    if (front == nullptr || top == nullptr) return DSERR_INVALIDPARAM;
    *front = Params().vOrientFront;
    *top = Params().vOrientTop;
    return DS_OK;
  }
  HRESULT GetPosition(D3DVECTOR* position) override { return Get(position, Params().vPosition); }
  HRESULT GetRolloffFactor(D3DVALUE* factor) override {
    return Get(factor, Params().flRolloffFactor);
  }
  HRESULT GetVelocity(D3DVECTOR* velocity) override { return Get(velocity, Params().vVelocity); }

  HRESULT SetAllParameters(LPCDS3DLISTENER listener, DWORD) override {
    if (listener == nullptr || listener->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    // All three factors are checked before anything is stored, so a refused call leaves the old
    // parameters whole.
    if (!InRange(listener->flRolloffFactor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR) ||
        !InRange(listener->flDopplerFactor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR) ||
        !InRange(listener->flDistanceFactor, DS3D_MINDISTANCEFACTOR, DS3D_MAXDISTANCEFACTOR))
      return DSERR_INVALIDPARAM;
    DeviceLock lock(*device_);
    // The stored dwSize was checked above, so a later GetAllParameters returns a structure with a
    // valid size.
    Params() = *listener;
    return DS_OK;
  }
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD) override {
    if (!InRange(factor, DS3D_MINDISTANCEFACTOR, DS3D_MAXDISTANCEFACTOR)) return DSERR_INVALIDPARAM;
    Params().flDistanceFactor = factor;
    return DS_OK;
  }
  HRESULT SetDopplerFactor(D3DVALUE factor, DWORD) override {
    if (!InRange(factor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR)) return DSERR_INVALIDPARAM;
    Params().flDopplerFactor = factor;
    return DS_OK;
  }
  HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                         D3DVALUE yTop, D3DVALUE zTop, DWORD) override {
    Params().vOrientFront = {xFront, yFront, zFront};
    Params().vOrientTop = {xTop, yTop, zTop};
    return DS_OK;
  }
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override {
    // SoundBuffer::PrepareVoice reads this position to work out the pan of 3D buffers, so it
    // changes under the device lock.
    DeviceLock lock(*device_);
    Params().vPosition = {x, y, z};
    return DS_OK;
  }
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD) override {
    if (!InRange(factor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR)) return DSERR_INVALIDPARAM;
    Params().flRolloffFactor = factor;
    return DS_OK;
  }
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override {
    Params().vVelocity = {x, y, z};
    return DS_OK;
  }
  // The setters write straight into the shared parameters, whatever their apply flag says, so
  // nothing is ever waiting to be committed.
  HRESULT CommitDeferredSettings() override { return DS_OK; }

 private:
  ~Listener() override = default;

  // Returns a reference to the device's own record. All listeners on one device therefore see and
  // change the same parameters.
  DS3DLISTENER& Params() { return device_->Listener(); }
  // Both limits are included. NaN fails the comparisons and is refused.
  static bool InRange(float value, float low, float high) { return value >= low && value <= high; }
  // The shared tail of the getters that return one value: a null check, then a copy. The pointer
  // and the value must agree on T, so a mismatched field does not compile.
  template <typename T>
  static HRESULT Get(T* out, const T& value) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = value;
    return DS_OK;
  }

  std::shared_ptr<SoundDevice> device_;
};

}  // namespace

// Returns null when memory runs out instead of throwing; SoundBuffer::QueryInterface turns that
// into E_OUTOFMEMORY.
IDirectSound3DListener* NewListener(std::shared_ptr<SoundDevice> device) {
  return new (std::nothrow) Listener(std::move(device));
}

}  // namespace host

// The entry point a program calls first. It clears the output pointer, refuses aggregation and any
// device but the default, then acquires the shared output and wraps it in a DirectSound object.
HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer) {
  if (directSound == nullptr) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  // Only the default output exists.
  if (device != nullptr && !IsEqualGUID(*device, GUID_NULL)) return DSERR_NODRIVER;
  HRESULT result;
  // Acquire reports its own error through result, which is passed on unchanged when no device
  // comes back.
  std::shared_ptr<host::SoundDevice> output = host::SoundDevice::Acquire(&result);
  if (!output) return result;
  // The object takes over this reference to the output and holds it until it is destroyed.
  auto* created = new (std::nothrow) host::DirectSound(std::move(output));
  if (!created) return DSERR_OUTOFMEMORY;
  *directSound = created;
  return DS_OK;
}
