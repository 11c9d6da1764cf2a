// DirectSound objects over the dummy audio driver, with the mixer stepped by hand.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dsound.h>
#include <host_test.h>

#include "support/TempDir.h"

namespace {

// The two derived fields follow from the arguments: Pcm(2, 44100, 16) gives a block align of 2 *
// 16 / 8 = 4 and 44100 * 4 = 176400 bytes per second. The block align has to be set first, because
// the byte rate is computed from it.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = WORD(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

// Fields not named here stay zero, so a test can change one of them afterwards and know that
// nothing else differs. The description keeps only the pointer to the format, so the caller's
// format has to live until CreateSoundBuffer has returned.
DSBUFFERDESC Desc(DWORD flags, DWORD bytes, WAVEFORMATEX* format) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = format;
  return desc;
}

// Pan and 3D are kept in separate flag sets because a buffer asking for both is refused, as the
// PanWith3D case below checks.
constexpr DWORD k2D = DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
constexpr DWORD k3D = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;

// Gives each test a DirectSound object at priority level and a mixer that moves only when MixAudio
// is called. That is what lets the tests expect exact samples and cursor positions without any
// waiting.
class DirectSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    // Manual mode comes before the creation, so the output is already stepped by hand when the
    // object opens it.
    host::test::SetManualAudio(true);
    // A fatal failure here skips the test body, but TearDown still runs, so it must cope with a
    // null ds_.
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_NE(ds_, nullptr);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    // Null when creation failed, or when a test released the object itself and cleared the
    // pointer.
    if (ds_) ds_->Release();
    host::test::SetManualAudio(false);
    host::test::ForceNoAudioDevice(false);
  }

  // A 16-bit secondary buffer holding these interleaved samples.
  IDirectSoundBuffer* Buffer(const std::vector<int16_t>& samples, WORD channels = 1,
                             DWORD rate = 44100, DWORD flags = k2D) {
    WAVEFORMATEX format = Pcm(channels, rate, 16);
    // The size counts samples, not frames: four samples are 8 bytes whether they make four mono
    // frames or two stereo ones.
    DSBUFFERDESC desc = Desc(flags, DWORD(samples.size() * 2), &format);
    IDirectSoundBuffer* buffer = nullptr;
    // The checks in this helper are EXPECT because the ASSERT macros can only be used in functions
    // that return void. The null test below does the early exit instead.
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, desc.dwBufferBytes);
    // A lock that starts at 0 and covers the whole buffer cannot wrap, so there is no second
    // region.
    EXPECT_EQ(p2, nullptr);
    auto* bytes = static_cast<uint8_t*>(p1);
    for (size_t i = 0; i < samples.size(); ++i) {
      // Samples are stored low byte first: 300 is 0x012C and becomes 0x2C, 0x01. Going through
      // uint16_t keeps the shift of a negative sample from dragging in sign bits.
      bytes[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
      bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    return buffer;
  }

  static DWORD Status(IDirectSoundBuffer* buffer) {
    // Starts with every bit set, so a GetStatus that wrote nothing is not mistaken for 0, which
    // means stopped.
    DWORD status = 0xFFFFFFFF;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }

  // MixAudio returns interleaved stereo, so the even indices are the left channel: {100, 100, 200,
  // 200} gives {100, 200}. Tests with centred mono sound use this to compare against their source
  // samples directly.
  static std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
  }

  IDirectSound8* ds_ = nullptr;
};

TEST_F(DirectSoundTest, DummyDriverGivesADeviceAtTheMixRate) {
  EXPECT_EQ(host::test::AudioOutputRate(), 44100u);
  DWORD speakers = 0;
  EXPECT_EQ(ds_->GetSpeakerConfig(&speakers), DS_OK);
  EXPECT_EQ(speakers, DWORD(DSSPEAKER_STEREO));
  // A second object shares the output.
  IDirectSound8* second = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &second, nullptr), DS_OK);
  // The fixture's object still holds the output, so dropping the second one must not close it or
  // change its rate.
  second->Release();
  EXPECT_EQ(host::test::AudioOutputRate(), 44100u);
}

// Uses a plain TEST, since the fixture's SetUp requires creation to succeed.
TEST(DirectSoundCreateTest, NoAudioAtAllFailsTheCreation) {
  host::test::ForceNoAudioDevice(true);
  // A non-null start value proves that the failing call itself writes null. The same trick is used
  // for the other out pointers below that start as 1.
  IDirectSound8* ds = reinterpret_cast<IDirectSound8*>(uintptr_t(1));
  EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(host::test::AudioOutputRate(), 0u);
  host::test::ForceNoAudioDevice(false);
  // Creation works again as soon as the switch is off, so the failed attempt has left nothing
  // behind that blocks the next one.
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  EXPECT_EQ(ds->Release(), 0u);
  // The last reference closes the output.
  EXPECT_EQ(host::test::AudioOutputRate(), 0u);
}

TEST(DirectSoundCreateTest, BadArgumentsAreRefused) {
  EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  IDirectSound8* ds = nullptr;
  // Not a real object. The value only has to be non-null, and the call has to refuse it without
  // following the pointer.
  IUnknown* outer = reinterpret_cast<IUnknown*>(uintptr_t(8));
  EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, outer), DSERR_NOAGGREGATION);
  // An interface ID serves here as a GUID that names no audio device.
  EXPECT_EQ(DirectSoundCreate8(&IID_IDirectSound8, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsPriorityAndPcm) {
  // A primary buffer is described without size or format. Giving it bytes is an error, checked by
  // the PrimaryWithBytes case, and its format is set later through SetFormat.
  DSBUFFERDESC desc = Desc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX format = Pcm(2, 44100, 16);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  WAVEFORMATEX got{};
  DWORD written = 0;
  EXPECT_EQ(primary->GetFormat(&got, sizeof(got), &written), DS_OK);
  EXPECT_EQ(written, sizeof(WAVEFORMATEX));
  EXPECT_EQ(got.nSamplesPerSec, 44100u);
  EXPECT_EQ(got.nAvgBytesPerSec, 176400u);
  // Only the tag differs from the format accepted above, so the tag alone causes the refusal.
  WAVEFORMATEX floats = format;
  floats.wFormatTag = 3;
  EXPECT_EQ(primary->SetFormat(&floats), DSERR_BADFORMAT);
  void* p = nullptr;
  DWORD n = 0;
  // Priority level is enough to set the format but not to lock the primary buffer, which takes the
  // write-primary level.
  EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  primary->Release();
  // A new primary is made after the level was lowered. Creating it still works at normal level,
  // and only SetFormat is refused.
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  primary->Release();
}

TEST_F(DirectSoundTest, PrimaryRateChangeReopensTheOutput) {
  DSBUFFERDESC desc = Desc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX format = Pcm(2, 22050, 16);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  EXPECT_EQ(host::test::AudioOutputRate(), 22050u);
  // A 22,050 Hz sample at its own rate is then mixed frame for frame.
  IDirectSoundBuffer* buffer = Buffer({100, 200, 300}, 1, 22050);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Source and output rates are equal, so no resampling happens and the samples come out
  // unchanged.
  EXPECT_EQ(Left(host::test::MixAudio(3)), (std::vector<int16_t>{100, 200, 300}));
  buffer->Release();
  format = Pcm(2, 44100, 16);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  primary->Release();
}

TEST_F(DirectSoundTest, ListenerComesFromA3DPrimaryAndOutlivesIt) {
  DSBUFFERDESC plain = Desc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&plain, &primary, nullptr), DS_OK);
  void* listener = reinterpret_cast<void*>(uintptr_t(1));
  // The 3D flag is missing from this primary, so it offers no listener and the out pointer must be
  // cleared.
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &listener), E_NOINTERFACE);
  EXPECT_EQ(listener, nullptr);
  primary->Release();

  DSBUFFERDESC desc = Desc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr);
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  IDirectSound3DListener* l = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&l)),
            S_OK);
  // From here on only the listener reference is left, so each call below also checks that it works
  // without the primary.
  primary->Release();

  DS3DLISTENER params{};
  // The size field must be filled in before the call, as the wrong size at the end of this test
  // shows.
  params.dwSize = sizeof(params);
  ASSERT_EQ(l->GetAllParameters(&params), DS_OK);
  EXPECT_FLOAT_EQ(params.flRolloffFactor, 1.0f);
  EXPECT_FLOAT_EQ(params.flDopplerFactor, 1.0f);
  // Zero is a legal value for both factors and must read back as exactly zero, not as the default
  // of 1.
  params.flRolloffFactor = 0.0f;
  params.flDopplerFactor = 0.0f;
  EXPECT_EQ(l->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK);
  DS3DLISTENER again{};
  again.dwSize = sizeof(again);
  EXPECT_EQ(l->GetAllParameters(&again), DS_OK);
  EXPECT_EQ(again.flRolloffFactor, 0.0f);
  EXPECT_EQ(again.flDopplerFactor, 0.0f);
  // Just above the largest rolloff factor DirectSound allows, which is 10.
  params.flRolloffFactor = 11.0f;
  EXPECT_EQ(l->SetAllParameters(&params, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  DS3DLISTENER wrongSize{};
  // The structure has four vectors of 12 bytes, three floats and the size field, 64 bytes in all,
  // so 60 is one field short.
  wrongSize.dwSize = 60;
  EXPECT_EQ(l->GetAllParameters(&wrongSize), DSERR_INVALIDPARAM);
  EXPECT_EQ(l->Release(), 0u);
}

// One description that must be refused, and the code it must give. The switches cover what flags,
// bytes and format cannot express: noFormat passes a null format, algorithm asks for a 3D
// algorithm, and a non-zero descSize replaces the real structure size.
struct BadBufferCase {
  const char* name;
  DWORD flags;
  DWORD bytes;
  WAVEFORMATEX format;
  bool noFormat;
  bool algorithm;
  DWORD descSize;
  HRESULT expected;
};

// Works on its by-value copy, so a case can be built inline from Pcm with only the tag changed.
WAVEFORMATEX With(WAVEFORMATEX format, WORD tag) {
  format.wFormatTag = tag;
  return format;
}

// Two 16-bit channels need a block align of 4. The 3 contradicts the other fields, which stay
// valid.
WAVEFORMATEX Misaligned() {
  WAVEFORMATEX format = Pcm(2, 44100, 16);
  format.nBlockAlign = 3;
  return format;
}

class DirectSoundBadBufferTest : public DirectSoundTest,
                                 public testing::WithParamInterface<BadBufferCase> {};

TEST_P(DirectSoundBadBufferTest, IsRefusedWithItsCode) {
  // A copy is needed because GetParam returns a const reference, while the description takes a
  // non-const format pointer.
  BadBufferCase c = GetParam();
  DSBUFFERDESC desc = Desc(c.flags, c.bytes, c.noFormat ? nullptr : &c.format);
  if (c.algorithm) desc.guid3DAlgorithm = DS3DALG_HRTF_FULL;
  if (c.descSize) desc.dwSize = c.descSize;
  IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(uintptr_t(1));
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
  EXPECT_EQ(buffer, nullptr);
}

// Each case is meant to break one rule, so the sizes otherwise fit: 600 bytes are 200 whole frames
// of 24-bit mono, and 1200 bytes are 100 whole frames of six 16-bit channels. Faults in the format
// itself give DSERR_BADFORMAT, while a missing format, bad sizes and bad flag combinations give
// DSERR_INVALIDPARAM.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, DirectSoundBadBufferTest,
    testing::Values(
        BadBufferCase{"NotPcm", k2D, 400, With(Pcm(1, 44100, 16), 0x11), false, false, 0,
                      DSERR_BADFORMAT},
        BadBufferCase{"TwentyFourBits", k2D, 600, Pcm(1, 44100, 24), false, false, 0,
                      DSERR_BADFORMAT},
        BadBufferCase{"SixChannels", k2D, 1200, Pcm(6, 44100, 16), false, false, 0,
                      DSERR_BADFORMAT},
        BadBufferCase{"RateTooHigh", k2D, 400, Pcm(1, 200000, 16), false, false, 0,
                      DSERR_BADFORMAT},
        BadBufferCase{"BlockAlignLies", k2D, 400, Misaligned(), false, false, 0,
                      DSERR_BADFORMAT},
        BadBufferCase{"NoFormat", k2D, 400, {}, true, false, 0, DSERR_INVALIDPARAM},
        BadBufferCase{"Empty", k2D, 0, Pcm(1, 44100, 16), false, false, 0, DSERR_INVALIDPARAM},
        BadBufferCase{"SmallerThanAFrame", k2D, 3, Pcm(2, 44100, 16), false, false, 0,
                      DSERR_INVALIDPARAM},
        BadBufferCase{"Huge", k2D, DSBSIZE_MAX + 1u, Pcm(1, 44100, 16), false, false, 0,
                      DSERR_INVALIDPARAM},
        BadBufferCase{"StereoIn3D", k3D, 400, Pcm(2, 44100, 16), false, false, 0,
                      DSERR_INVALIDPARAM},
        BadBufferCase{"PanWith3D", k3D | DSBCAPS_CTRLPAN, 400, Pcm(1, 44100, 16), false, false,
                      0, DSERR_INVALIDPARAM},
        BadBufferCase{"AlgorithmWithout3D", k2D, 400, Pcm(1, 44100, 16), false, true, 0,
                      DSERR_INVALIDPARAM},
        BadBufferCase{"DescriptionSize", k2D, 400, Pcm(1, 44100, 16), false, false, 20,
                      DSERR_INVALIDPARAM},
        BadBufferCase{"PrimaryWithBytes", DSBCAPS_PRIMARYBUFFER, 400, Pcm(2, 44100, 16), false,
                      false, 0, DSERR_INVALIDPARAM}),
    [](const testing::TestParamInfo<BadBufferCase>& info) {
      // GoogleTest puts this into the test name, so case names must be unique and made of letters
      // and digits.
      return std::string(info.param.name);
    });

TEST_F(DirectSoundTest, AcceptedBuffersRoundTheirControls) {
  // 8-bit mono at 22,050 Hz and the 3D flags are both valid; the 32-bit description size too.
  WAVEFORMATEX format = Pcm(1, 22050, 8);
  DSBUFFERDESC desc = Desc(k3D, 100, &format);
  desc.guid3DAlgorithm = DS3DALG_HRTF_FULL;
  // With 4-byte pointers the structure is five 4-byte fields and a 16-byte GUID, 36 bytes. Where
  // pointers take 8 bytes sizeof is larger, so Desc alone would not cover this size.
  desc.dwSize = 36;
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  DSBCAPS caps{};
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(buffer->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 100u);
  // Masked, because the returned flags may include more than the ones asked for.
  EXPECT_EQ(caps.dwFlags & k3D, k3D);
  // Fresh 8-bit buffers hold silence.
  void* p = nullptr;
  DWORD n = 0;
  ASSERT_EQ(buffer->Lock(0, 100, &p, &n, nullptr, nullptr, 0), DS_OK);
  // Unsigned 8-bit samples are centred on 0x80, so a zeroed buffer would not be silent. The last
  // byte is checked to show that the fill reaches the end.
  EXPECT_EQ(static_cast<uint8_t*>(p)[99], 0x80);
  DWORD frequency = 0;
  EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
  // Without a SetFrequency call the frequency is the rate of the buffer's format.
  EXPECT_EQ(frequency, 22050u);
  LONG pan = 0;
  // k3D leaves out the pan flag, so both reading and setting pan are refused, even with the valid
  // value 0.
  EXPECT_EQ(buffer->GetPan(&pan), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetPan(0), DSERR_CONTROLUNAVAIL);
  buffer->Release();
}

// One setter call with its expected result. The function pointer lets volume, pan and frequency
// share a single table and test body.
struct ControlCase {
  const char* name;
  HRESULT (*set)(IDirectSoundBuffer*, LONG);
  LONG value;
  HRESULT expected;
};

HRESULT SetVolume(IDirectSoundBuffer* b, LONG v) { return b->SetVolume(v); }
HRESULT SetPan(IDirectSoundBuffer* b, LONG v) { return b->SetPan(v); }
// Takes a LONG only to match the other setters. The table passes no negative frequency, so the
// cast keeps the value.
HRESULT SetFrequency(IDirectSoundBuffer* b, LONG v) { return b->SetFrequency(DWORD(v)); }

class DirectSoundControlTest : public DirectSoundTest,
                               public testing::WithParamInterface<ControlCase> {};

TEST_P(DirectSoundControlTest, RangeIsChecked) {
  // The default flags include all three controls, so a refusal here can only come from the value.
  IDirectSoundBuffer* buffer = Buffer({1, 2, 3, 4});
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(GetParam().set(buffer, GetParam().value), GetParam().expected);
  buffer->Release();
}

// Limits are paired with the value just outside them, such as -10000 with -10001 and 100 with 99.
// Frequency 0 lies below the minimum but is accepted, because it asks for the original rate.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DirectSoundControlTest,
    testing::Values(ControlCase{"VolumeMin", SetVolume, -10000, DS_OK},
                    ControlCase{"VolumeBelow", SetVolume, -10001, DSERR_INVALIDPARAM},
                    ControlCase{"VolumeAbove", SetVolume, 1, DSERR_INVALIDPARAM},
                    ControlCase{"PanLeft", SetPan, -10000, DS_OK},
                    ControlCase{"PanTooLeft", SetPan, -10001, DSERR_INVALIDPARAM},
                    ControlCase{"PanTooRight", SetPan, 10001, DSERR_INVALIDPARAM},
                    ControlCase{"FrequencyOriginal", SetFrequency, 0, DS_OK},
                    ControlCase{"FrequencyMin", SetFrequency, 100, DS_OK},
                    ControlCase{"FrequencyTooLow", SetFrequency, 99, DSERR_INVALIDPARAM},
                    ControlCase{"FrequencyTooHigh", SetFrequency, 100001, DSERR_INVALIDPARAM}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, ControlsNeedTheirCapability) {
  WAVEFORMATEX format = Pcm(1, 44100, 16);
  // No control flags at all. The values used below are all in range, so the missing capability is
  // what gets them refused.
  DSBUFFERDESC desc = Desc(0, 8, &format);
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  LONG value = 0;
  DWORD frequency = 0;
  EXPECT_EQ(buffer->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->GetVolume(&value), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
  buffer->Release();
}

TEST_F(DirectSoundTest, ControlsReadBackAndShapeTheMix) {
  IDirectSoundBuffer* buffer = Buffer(std::vector<int16_t>(100, 10000));
  // Volume is in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, so 10000 is mixed as
  // 1000. The pan of -10000 then silences the right channel and leaves the left at that level.
  ASSERT_EQ(buffer->SetVolume(-2000), DS_OK);
  ASSERT_EQ(buffer->SetPan(-10000), DS_OK);
  LONG volume = 0, pan = 0;
  EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
  EXPECT_EQ(buffer->GetPan(&pan), DS_OK);
  EXPECT_EQ(volume, -2000);
  EXPECT_EQ(pan, -10000);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::vector<int16_t> out = host::test::MixAudio(4);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, 0, 1000, 0, 1000, 0, 1000, 0}));
  ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
  // Asking for the original rate must undo the 22050 set just before, and it reads back as the
  // real rate of 44100, not as the 0 that was passed in.
  ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  DWORD frequency = 0;
  EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 44100u);
  buffer->Release();
}

TEST_F(DirectSoundTest, OneShotPlaysOnceThenReportsStopped) {
  IDirectSoundBuffer* buffer = Buffer({100, 200, 300, 400});
  EXPECT_EQ(Status(buffer), 0u);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer), DWORD(DSBSTATUS_PLAYING));
  EXPECT_EQ(Left(host::test::MixAudio(3)), (std::vector<int16_t>{100, 200, 300}));
  EXPECT_EQ(Status(buffer), DWORD(DSBSTATUS_PLAYING));
  // The one frame left over is played and the rest of the request is filled with silence. Reaching
  // the end is also what clears the playing status.
  EXPECT_EQ(Left(host::test::MixAudio(3)), (std::vector<int16_t>{400, 0, 0}));
  EXPECT_EQ(Status(buffer), 0u);
  // Starts at 99 so that the expected 0 must have been written by the call: a finished one-shot
  // puts its cursor back at the start.
  DWORD play = 99, write = 99;
  EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 0u);
  // Played again, it starts over.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Left(host::test::MixAudio(1)), (std::vector<int16_t>{100}));
  buffer->Release();
}

TEST_F(DirectSoundTest, LoopingPlayWrapsAndStopKeepsThePosition) {
  IDirectSoundBuffer* buffer = Buffer({1, 2, 3});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(buffer), DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  // Seven frames from a three-frame loop are two full rounds and one frame more, so the next frame
  // to play is index 1, at byte 2.
  EXPECT_EQ(Left(host::test::MixAudio(7)), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(Status(buffer), 0u);
  DWORD play = 0;
  EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 2u);  // one 16-bit mono frame in
  // A stopped buffer adds nothing to the mix, and mixing past it must not move its cursor, which
  // the resumed playback below relies on.
  EXPECT_EQ(Left(host::test::MixAudio(2)), (std::vector<int16_t>{0, 0}));
  // Resuming continues from where it stopped.
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Left(host::test::MixAudio(2)), (std::vector<int16_t>{2, 3}));
  buffer->Release();
}

TEST_F(DirectSoundTest, CurrentPositionMovesTheCursorWithinTheBuffer) {
  IDirectSoundBuffer* buffer = Buffer({10, 20, 30, 40}, 2);  // two stereo frames
  // Positions are in bytes. A stereo 16-bit frame takes 4, so this is the start of the second
  // frame.
  EXPECT_EQ(buffer->SetCurrentPosition(4), DS_OK);
  DWORD play = 0, write = 0;
  EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 4u);
  // While the buffer is stopped, the write cursor equals the play cursor.
  EXPECT_EQ(write, 4u);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(host::test::MixAudio(2), (std::vector<int16_t>{30, 40, 0, 0}));
  // The buffer is 8 bytes long, so 8 is the first position outside it and 7 the last one inside.
  EXPECT_EQ(buffer->SetCurrentPosition(8), DSERR_INVALIDPARAM);
  // Inside a frame rounds down to its start.
  EXPECT_EQ(buffer->SetCurrentPosition(7), DS_OK);
  EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 4u);
  buffer->Release();
}

TEST_F(DirectSoundTest, LockChecksItsRangeAndWraps) {
  IDirectSoundBuffer* buffer = Buffer(std::vector<int16_t>(8, 0));  // 16 bytes
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Bytes 12 to 19 are asked for in a 16-byte buffer, so the lock splits into 4 bytes at the end
  // and 4 at the start.
  EXPECT_EQ(buffer->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(n2, 4u);
  // The second region begins at the start of the buffer, which lies 12 bytes before the first
  // region.
  EXPECT_EQ(static_cast<uint8_t*>(p2) + 12, static_cast<uint8_t*>(p1));
  // The same wrapping range is refused when there is nowhere to return the second part. Locks that
  // do not wrap may leave those pointers null.
  EXPECT_EQ(buffer->Lock(12, 8, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(16, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // With this flag the size of 0 is ignored and all 16 bytes are locked. Starting at 5 may split
  // them, so only the sum is checked.
  EXPECT_EQ(buffer->Lock(5, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1 + n2, 16u);
  EXPECT_EQ(buffer->Restore(), DS_OK);
  EXPECT_EQ(Status(buffer) & DSBSTATUS_BUFFERLOST, 0u);
  buffer->Release();
}

TEST_F(DirectSoundTest, ThreeDInterfaceSharesTheCountAndPansFromPosition) {
  IDirectSoundBuffer* buffer = Buffer(std::vector<int16_t>(16, 8000), 1, 44100, k3D);
  IDirectSound3DBuffer* b3d = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3d)),
            S_OK);
  DS3DBUFFER params{};
  params.dwSize = sizeof(params);
  ASSERT_EQ(b3d->GetAllParameters(&params), DS_OK);
  EXPECT_EQ(params.dwMode, DWORD(DS3DMODE_NORMAL));
  EXPECT_FLOAT_EQ(params.flMinDistance, 1.0f);
  params.dwMode = DS3DMODE_HEADRELATIVE;
  // One unit to the left of the head. The distance equals the minimum distance of 1, so nothing is
  // lost to rolloff and the full 8000 lands in the left channel, with 0 in the right.
  params.vPosition = {-1.0f, 0.0f, 0.0f};
  ASSERT_EQ(b3d->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(host::test::MixAudio(2), (std::vector<int16_t>{8000, 0, 8000, 0}));
  // Disabling 3D processing makes the position irrelevant, so the mono sample goes to both
  // channels at full level.
  params.dwMode = DS3DMODE_DISABLE;
  ASSERT_EQ(b3d->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(host::test::MixAudio(1), (std::vector<int16_t>{8000, 8000}));
  // One past DS3DMODE_DISABLE, the last defined mode.
  params.dwMode = 3;
  EXPECT_EQ(b3d->SetAllParameters(&params, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // Released in either order; the last release frees the buffer.
  EXPECT_EQ(b3d->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);

  IDirectSoundBuffer* flat = Buffer({1, 2});
  void* none = reinterpret_cast<void*>(uintptr_t(1));
  EXPECT_EQ(flat->QueryInterface(IID_IDirectSound3DBuffer, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  flat->Release();
}

TEST_F(DirectSoundTest, DuplicateSharesTheSamplesButNotThePlayback) {
  IDirectSoundBuffer* buffer = Buffer({5, 6, 7});
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds_->DuplicateSoundBuffer(buffer, &copy), DS_OK);
  // The original goes before the copy has played, so the samples have to stay alive through the
  // copy alone.
  buffer->Release();
  EXPECT_EQ(Status(copy), 0u);
  ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Left(host::test::MixAudio(3)), (std::vector<int16_t>{5, 6, 7}));
  copy->Release();
}

TEST_F(DirectSoundTest, BuffersOutliveTheirDirectSoundObject) {
  IDirectSoundBuffer* buffer = Buffer({42, 43});
  // Returns 0 although the buffer still exists: buffers keep the output running but do not count
  // as references to the object.
  EXPECT_EQ(ds_->Release(), 0u);
  // Cleared so that TearDown does not release the object a second time.
  ds_ = nullptr;
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Left(host::test::MixAudio(3)), (std::vector<int16_t>{42, 43, 42}));
  EXPECT_EQ(buffer->Release(), 0u);
  // The buffer was the last user of the output, so its release is what closes it.
  EXPECT_EQ(host::test::AudioOutputRate(), 0u);
}

TEST(DirectSoundDeviceTest, DeviceThreadMixesInRealTime) {
  // Without manual stepping the dummy driver's thread plays the buffer by itself.
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  WAVEFORMATEX format = Pcm(1, 44100, 16);
  // 882 bytes are 441 mono frames, and 441 / 44100 is 10 ms of sound.
  DSBUFFERDESC desc = Desc(k2D, 2 * 441, &format);  // 10 ms
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  DWORD status = DSBSTATUS_PLAYING;
  // Polls instead of sleeping a fixed time, because the device thread sets the pace. The 300
  // rounds of 10 ms cap the wait at about 3 seconds if playback never ends.
  for (int i = 0; i < 300 && (status & DSBSTATUS_PLAYING); ++i) {
    SDL_Delay(10);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  }
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  buffer->Release();
  ds->Release();
}

TEST(DirectSoundDeviceTest, DiskDriverWritesTheMixedOutput) {
  TempDir dir;
  const std::string file = dir.File("out.raw");
  const char* oldDriver = getenv("SDL_AUDIODRIVER");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  const std::string saved = oldDriver ? oldDriver : "";
  // Both variables must be set before the creation, which opens the output and with it the chosen
  // driver and file.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  IDirectSound8* ds = nullptr;
  // The result is only asserted after the environment has been put back. An ASSERT before that
  // would leave the test early and keep the disk driver selected for later tests, which is also
  // why the checks in the block below use EXPECT.
  const HRESULT created = DirectSoundCreate8(nullptr, &ds, nullptr);
  if (created == DS_OK) {
    WAVEFORMATEX format = Pcm(1, 44100, 16);
    DSBUFFERDESC desc = Desc(k2D, 8, &format);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer) {
      void* p = nullptr;
      DWORD n = 0;
      EXPECT_EQ(buffer->Lock(0, 8, &p, &n, nullptr, nullptr, 0), DS_OK);
      const int16_t samples[4] = {1200, 1200, 1200, 1200};
      std::memcpy(p, samples, 8);
      EXPECT_EQ(buffer->SetPan(10000), DS_OK);
      EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
      // Leaves the device thread time to write. At 44100 stereo frames per second, 150 ms are 6615
      // frames or 26460 bytes, well above the 4096 required below.
      SDL_Delay(150);
      buffer->Release();
    }
    ds->Release();  // closes the output, so the file is complete
  }
  if (saved.empty()) {
    unsetenv("SDL_AUDIODRIVER");
  } else {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_EQ(created, DS_OK);

  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  // The variable is an int so that EOF stays distinct from a data byte of 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  ASSERT_GE(bytes.size(), 4096u);
  // Some frame carries the sample, on the right channel only, and none carries anything else.
  bool heard = false;
  // Steps through whole frames of 4 bytes, left sample first. The bound skips an incomplete frame
  // at the end: 10 bytes would give two frames.
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // Puts the low byte first: 1200 is 0x04B0, stored as 0xB0, 0x04.
    const int16_t left = int16_t(bytes[i] | bytes[i + 1] << 8);
    const int16_t right = int16_t(bytes[i + 2] | bytes[i + 3] << 8);
    ASSERT_EQ(left, 0) << "frame " << i / 4;
    // Zero is allowed because the output may run before the buffer starts or after it is released.
    ASSERT_TRUE(right == 0 || right == 1200) << "frame " << i / 4;
    heard = heard || right == 1200;
  }
  // Needed because a file of pure silence would pass all the checks in the loop.
  EXPECT_TRUE(heard);
}

}  // namespace
