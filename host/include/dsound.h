// DirectSound 8 as the program uses it: a device, a primary buffer that sets the mix format,
// secondary buffers holding whole PCM samples, and the 3D listener and buffer interfaces.
// Values, layouts and method orders are the Windows ones; the buffers are mixed in software.
#pragma once

#include <cstring>

#include <mmsystem.h>
#include <unknwn.h>
#include <windows.h>

#ifndef CLASS_E_NOAGGREGATION
// Declares the sound interface that callers program against: result codes, flag bits, ranges,
// interface ids, parameter structures and abstract interfaces, with no implementation. Control
// starts at DirectSoundCreate8, which gives an IDirectSound8. Its CreateSoundBuffer gives buffers,
// which are filled between Lock and Unlock and started with Play. The 3D listener and 3D buffer
// interfaces are reached from buffers made with DSBCAPS_CTRL3D. Changes deferred on a 3D buffer
// wait for the listener, since the commit method exists there alone.
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#endif

// ---- results ------------------------------------------------------------------------------
#define DS_OK S_OK
// A success code: its high bit is clear, so SUCCEEDED accepts it while a comparison with DS_OK
// does not. It differs from DSERR_ALLOCATED in that bit alone.
#define DS_NO_VIRTUALIZATION ((HRESULT)0x0878000A)
#define DSERR_ALLOCATED ((HRESULT)0x8878000A)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001E)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL ((HRESULT)0x88780032)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER ((HRESULT)0x88780078)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082)
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_BUFFERLOST ((HRESULT)0x88780096)
#define DSERR_OTHERAPPHASPRIO ((HRESULT)0x887800A0)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AA)
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_BUFFERTOOSMALL ((HRESULT)0x887800B4)

// ---- flags and ranges ---------------------------------------------------------------------
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
// The levels are plain numbers, not bits: 3 here equals DSSCL_NORMAL | DSSCL_PRIORITY, so a level
// has to be compared for equality, not tested with a mask.
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Independent bits, joined with OR in DSBUFFERDESC::dwFlags: DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME
// is 0x90. In DirectSound a control has to be asked for at creation; using one that was not gives
// DSERR_CONTROLUNAVAIL.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_CTRLFX 0x00000200
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
// In DirectSound a 3D sound past its maximum distance keeps the level it has there; this bit makes
// it silent instead.
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000
#define DSBCAPS_LOCDEFER 0x00040000

#define DSBPLAY_LOOPING 0x00000001

#define DSSPEAKER_HEADPHONE 0x00000001
#define DSSPEAKER_MONO 0x00000002
#define DSSPEAKER_QUAD 0x00000003
#define DSSPEAKER_STEREO 0x00000004
#define DSSPEAKER_SURROUND 0x00000005

// Bits to test with a mask: a looping buffer that plays reports at least DSBSTATUS_PLAYING |
// DSBSTATUS_LOOPING, 0x5, so comparing the whole status with DSBSTATUS_PLAYING would miss it.
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004
#define DSBSTATUS_LOCHARDWARE 0x00000008
#define DSBSTATUS_LOCSOFTWARE 0x00000010
#define DSBSTATUS_TERMINATED 0x00000020

// With this flag Lock starts at the write cursor and ignores dwOffset; with DSBLOCK_ENTIREBUFFER
// it ignores dwBytes.
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// A request for the rate of the buffer's own format. It lies below DSBFREQUENCY_MIN, so a range
// check has to let 0 through first.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 100000

#define DSBPAN_LEFT -10000
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000

// Volumes are hundredths of a decibel of attenuation: -600 is -6 dB, about half the amplitude, and
// -10000 is -100 dB. Nothing above 0 exists, so a sound cannot be amplified.
#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001

#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002

// The smallest positive normal float, which keeps a distance factor above zero; the rolloff and
// Doppler factors, by contrast, may be 0, which turns their effect off.
#define DS3D_MINDISTANCEFACTOR 1.175494351e-38f
#define DS3D_MAXDISTANCEFACTOR 3.402823466e+38f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_MINROLLOFFFACTOR 0.0f
#define DS3D_MAXROLLOFFFACTOR 10.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_MINDOPPLERFACTOR 0.0f
#define DS3D_MAXDOPPLERFACTOR 10.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
#define DS3D_MINCONEANGLE 0
#define DS3D_MAXCONEANGLE 360
// A full circle, so by default every direction lies inside the cone and the outside volume has no
// effect.
#define DS3D_DEFAULTCONEANGLE 360
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// ---- identifiers --------------------------------------------------------------------------
inline constexpr IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE,
                                         {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// The other four interface ids here share everything but the last digit of Data1 (83 to 86), so a
// comparison must include that field; this one is unrelated to them.
inline constexpr IID IID_IDirectSound8 = {0xC50A7E93, 0xF395, 0x4834,
                                          {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
inline constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE,
                                               {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// 3D algorithms of a buffer description; the default one is GUID_NULL.
#define DS3DALG_DEFAULT GUID_NULL
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION = {
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_FULL = {0xC2413340, 0x1C1B, 0x11D2,
                                           {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_LIGHT = {0xC2413342, 0x1C1B, 0x11D2,
                                            {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

// ---- structures ---------------------------------------------------------------------------
typedef float D3DVALUE;
// Shared with the Direct3D header: whichever comes first defines it.
#ifndef D3DVECTOR_DEFINED
#define D3DVECTOR_DEFINED
// Three floats without padding, 12 bytes; the 64-byte sizes checked below depend on it.
typedef struct _D3DVECTOR {
  float x;
  float y;
  float z;
} D3DVECTOR;
#endif
typedef const D3DVECTOR* LPCD3DVECTOR;
typedef D3DVECTOR* LPD3DVECTOR;

// dwSize is sizeof(DSBUFFERDESC): 40 here, where the pointer is 8 bytes.
typedef struct _DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  // Held by value, so a description cleared to zero already selects DS3DALG_DEFAULT.
  GUID guid3DAlgorithm;
} DSBUFFERDESC;
typedef DSBUFFERDESC* LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

typedef struct _DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
} DSBCAPS;
typedef DSBCAPS* LPDSBCAPS;

// 4 bytes of size, four vectors of 12 and three floats of 4 make 4 + 48 + 12 = 64.
typedef struct _DS3DLISTENER {
  DWORD dwSize;  // 64
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  D3DVALUE flDistanceFactor;
  D3DVALUE flRolloffFactor;
  D3DVALUE flDopplerFactor;
} DS3DLISTENER;
typedef DS3DLISTENER* LPDS3DLISTENER;
typedef const DS3DLISTENER* LPCDS3DLISTENER;

typedef struct _DS3DBUFFER {
  DWORD dwSize;  // 64
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  D3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  D3DVALUE flMinDistance;
  D3DVALUE flMaxDistance;
  DWORD dwMode;
} DS3DBUFFER;
typedef DS3DBUFFER* LPDS3DBUFFER;
typedef const DS3DBUFFER* LPCDS3DBUFFER;

// Stops the build when a field is added, removed or resized in either structure, since callers put
// this size in dwSize.
static_assert(sizeof(DS3DLISTENER) == 64, "DS3DLISTENER is 64 bytes");
static_assert(sizeof(DS3DBUFFER) == 64, "DS3DBUFFER is 64 bytes");

// ---- interfaces ---------------------------------------------------------------------------
struct IDirectSoundBuffer;
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// The declaration order fixes the method table: the three IUnknown methods come first, then
// GetCaps. Inserting or moving a method breaks the Windows order.
struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCaps(LPDSBCAPS pDSBufferCaps) = 0;
  // Byte offsets of the play and write cursors; either pointer may be null.
  virtual HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor,
                                     LPDWORD pdwCurrentWriteCursor) = 0;
  // The size varies because a format may carry cbSize extra bytes after its 18-byte WAVEFORMATEX,
  // hence the separate allocated and written counts.
  virtual HRESULT GetFormat(LPWAVEFORMATEX pwfxFormat, DWORD dwSizeAllocated,
                            LPDWORD pdwSizeWritten) = 0;
  virtual HRESULT GetVolume(LPLONG plVolume) = 0;
  virtual HRESULT GetPan(LPLONG plPan) = 0;
  virtual HRESULT GetFrequency(LPDWORD pdwFrequency) = 0;
  virtual HRESULT GetStatus(LPDWORD pdwStatus) = 0;
  virtual HRESULT Initialize(IUnknown* pDirectSound, LPCDSBUFFERDESC pcDSBufferDesc) = 0;
  // The buffer is a ring, so a locked range may come back in two parts. In a 4000-byte buffer,
  // locking 2000 bytes at offset 3000 gives 1000 bytes at 3000 and 1000 at offset 0. When the
  // range does not wrap, the second part is null with 0 bytes.
  virtual HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                       LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) = 0;
  // Without DSBPLAY_LOOPING the sound stops at the end of the buffer; with it, play wraps to the
  // start until Stop is called.
  virtual HRESULT Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) = 0;
  // Takes a byte offset, not a sample number: in 16-bit stereo one frame is 4 bytes, so frame 100
  // is at 400.
  virtual HRESULT SetCurrentPosition(DWORD dwNewPosition) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX pcfxFormat) = 0;
  virtual HRESULT SetVolume(LONG lVolume) = 0;
  virtual HRESULT SetPan(LONG lPan) = 0;
  virtual HRESULT SetFrequency(DWORD dwFrequency) = 0;
  virtual HRESULT Stop() = 0;
  // Takes the two pointers Lock returned, with the number of bytes really written to each part,
  // which may be less than was locked.
  virtual HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                         DWORD dwAudioBytes2) = 0;
  virtual HRESULT Restore() = 0;
};

struct IDirectSound8 : IUnknown {
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc,
                                    LPDIRECTSOUNDBUFFER* ppDSBuffer, LPUNKNOWN pUnkOuter) = 0;
  // In DirectSound the duplicate shares the original's sample memory but has its own cursors and
  // settings, so writing samples through one changes what both play.
  virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER pDSBufferOriginal,
                                       LPDIRECTSOUNDBUFFER* ppDSBufferDuplicate) = 0;
  // In DirectSound this comes before playing, and changing the primary buffer's format needs at
  // least DSSCL_PRIORITY, else SetFormat gives DSERR_PRIOLEVELNEEDED.
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwLevel) = 0;
  virtual HRESULT Compact() = 0;
  virtual HRESULT GetSpeakerConfig(LPDWORD pdwSpeakerConfig) = 0;
  virtual HRESULT SetSpeakerConfig(DWORD dwSpeakerConfig) = 0;
  virtual HRESULT Initialize(LPCGUID pcGuidDevice) = 0;
};
typedef IDirectSound8* LPDIRECTSOUND8;

// Obtained from a primary buffer made with DSBCAPS_CTRL3D. dwApply is DS3D_IMMEDIATE or
// DS3D_DEFERRED (then CommitDeferredSettings applies them).
struct IDirectSound3DListener : IUnknown {
  virtual HRESULT GetAllParameters(LPDS3DLISTENER pListener) = 0;
  virtual HRESULT GetDistanceFactor(D3DVALUE* pflDistanceFactor) = 0;
  virtual HRESULT GetDopplerFactor(D3DVALUE* pflDopplerFactor) = 0;
  virtual HRESULT GetOrientation(D3DVECTOR* pvOrientFront, D3DVECTOR* pvOrientTop) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* pvPosition) = 0;
  virtual HRESULT GetRolloffFactor(D3DVALUE* pflRolloffFactor) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* pvVelocity) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DLISTENER pcListener, DWORD dwApply) = 0;
  // Metres per unit of the caller's coordinates: with positions in centimetres the factor is 0.01,
  // and 300 units count as 3 metres.
  virtual HRESULT SetDistanceFactor(D3DVALUE flDistanceFactor, DWORD dwApply) = 0;
  virtual HRESULT SetDopplerFactor(D3DVALUE flDopplerFactor, DWORD dwApply) = 0;
  virtual HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                 D3DVALUE yTop, D3DVALUE zTop, DWORD dwApply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) = 0;
  virtual HRESULT SetRolloffFactor(D3DVALUE flRolloffFactor, DWORD dwApply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) = 0;
  // Applies what was set with DS3D_DEFERRED on the listener and on the 3D buffers together, so
  // that a frame's moves take effect in one recalculation.
  virtual HRESULT CommitDeferredSettings() = 0;
};
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;

// Obtained from a secondary buffer made with DSBCAPS_CTRL3D (mono only); it shares the
// buffer's reference count.
struct IDirectSound3DBuffer : IUnknown {
  virtual HRESULT GetAllParameters(LPDS3DBUFFER pDs3dBuffer) = 0;
  virtual HRESULT GetConeAngles(LPDWORD pdwInsideConeAngle, LPDWORD pdwOutsideConeAngle) = 0;
  virtual HRESULT GetConeOrientation(D3DVECTOR* pvOrientation) = 0;
  virtual HRESULT GetConeOutsideVolume(LPLONG plConeOutsideVolume) = 0;
  virtual HRESULT GetMaxDistance(D3DVALUE* pflMaxDistance) = 0;
  virtual HRESULT GetMinDistance(D3DVALUE* pflMinDistance) = 0;
  virtual HRESULT GetMode(LPDWORD pdwMode) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* pvPosition) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* pvVelocity) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply) = 0;
  // Angles are whole degrees, and the inside one may not exceed the outside one. Between the two
  // cones the level moves gradually towards the outside volume.
  virtual HRESULT SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle,
                                DWORD dwApply) = 0;
  virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) = 0;
  virtual HRESULT SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD dwApply) = 0;
  virtual HRESULT SetMaxDistance(D3DVALUE flMaxDistance, DWORD dwApply) = 0;
  // Inside this distance the sound gets no louder; beyond it, with a rolloff factor of 1, the
  // level halves at each doubling. With a minimum of 2, distance 4 gives a half and 8 a quarter.
  virtual HRESULT SetMinDistance(D3DVALUE flMinDistance, DWORD dwApply) = 0;
  virtual HRESULT SetMode(DWORD dwMode, DWORD dwApply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) = 0;
};
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER;

// pcGuidDevice null is the default device; pUnkOuter must be null. Fails with
// DSERR_NODRIVER when no audio output can be opened.
HRESULT WINAPI DirectSoundCreate8(LPCGUID pcGuidDevice, LPDIRECTSOUND8* ppDS8,
                                  LPUNKNOWN pUnkOuter);
