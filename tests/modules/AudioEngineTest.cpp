// The DirectSound audio module over the host's mixer, stepped by hand with the dummy driver.
#include <gtest/gtest.h>

#include <dsound.h>
#include <host_test.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "WideStrings.h"
#include "audio_dsound/AudioEngineDX81.h"
#include "audio_dsound/SoundDX81.h"
#include "audio_dsound/WavReader.h"

namespace {

// The largest magnitude of one channel (0 left, 1 right) of a mixed block.
int Peak(const std::vector<int16_t>& mixed, int channel) {
  // Samples lie left, right, left, right, so starting at the channel number and stepping by two
  // stays on one side. An empty block gives 0, and a sample of -32768 counts as 32768 because it
  // is widened to int first.
  int peak = 0;
  for (size_t i = channel; i < mixed.size(); i += 2) peak = std::max(peak, std::abs(int(mixed[i])));
  return peak;
}

// Gives each test its own shared record, loaded engine and temporary folder. Sounds made through
// it belong to the engine's list, so a test may leave them unreleased and let Unload in TearDown
// delete them.
class AudioEngineTest : public ::testing::Test {
 protected:
  // Manual mixing is switched on before Load opens the device, so playback moves by exactly the
  // frames a test asks MixAudio for. The sample-exact checks below depend on that.
  void SetUp() override {
    host::test::SetManualAudio(true);
    m_engine = std::make_unique<CAudioEngineDX81>(m_si.get());
    ASSERT_EQ(m_engine->Load(nullptr), K_OK);
  }
  // Unload runs here even if the test has already called it, which the engine answers with K_OK.
  // m_engine must not be null at this point, so a test that resets it has to put another engine in
  // its place.
  void TearDown() override {
    m_engine->Unload();
    m_engine.reset();
    host::test::SetManualAudio(false);
  }

  std::u16string WriteFile(const std::string& name, const std::string& bytes) {
    m_dir.Write(name, bytes);
    return WideFromBytes(m_dir.File(name));
  }

  // A sound of the engine loaded from a file holding these bytes; null when the load failed.
  CSoundDX81* Load(const std::string& bytes, DWORD kind = 0, DWORD options = 0) {
    CSound* sound = m_engine->CreateSound(kind, options);
    EXPECT_NE(sound, nullptr);
    if (!sound) return nullptr;
    // A negative result means failure. The sound has been in the engine's list since CreateSound,
    // so the failure path hands it back through ReleaseSound instead of deleting it, after
    // checking that no half-made buffer was left behind.
    if (sound->LoadSoundFromFile(WriteFile("sound.wav", bytes).c_str(), false) < 0) {
      EXPECT_EQ(static_cast<CSoundDX81*>(sound)->m_pSoundBuffer, nullptr);
      m_engine->ReleaseSound(sound);
      return nullptr;
    }
    return static_cast<CSoundDX81*>(sound);
  }

  LONG BufferVolume(CSoundDX81* sound) {
    // DirectSound volumes run from -10000 to 0, so a level of 1 coming back shows that GetVolume
    // wrote nothing.
    LONG level = 1;
    EXPECT_EQ(sound->m_pSoundBuffer->GetVolume(&level), DS_OK);
    return level;
  }

  std::string BufferBytes(CSoundDX81* sound) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // A lock that starts at 0 and covers the data size does not run past the buffer's end, so all
    // the bytes are in the first part and the second can be ignored. The sound must have a buffer.
    EXPECT_EQ(sound->m_pSoundBuffer->Lock(0, sound->m_dwDataSize, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::string bytes(static_cast<const char*>(p1), n1);
    sound->m_pSoundBuffer->Unlock(p1, n1, p2, n2);
    return bytes;
  }

  // Declared before the engine, so it is destroyed after it: the engine is built on this raw
  // pointer and clears m_pAudioDeviceInfos in it when it goes.
  std::unique_ptr<SharedInfos> m_si{new SharedInfos()};
  std::unique_ptr<CAudioEngineDX81> m_engine;
  TempDir m_dir;
};

TEST_F(AudioEngineTest, LoadOpensTheDeviceAndUnloadLetsItGo) {
  const AudioDeviceInfosDX81& infos = m_engine->m_audioDeviceInfos;
  // The shared record points at the engine's own member, not at a copy, so other users of the
  // record see the device appear and disappear.
  EXPECT_EQ(m_si->m_pAudioDeviceInfos, &infos);
  ASSERT_NE(infos.m_pDS, nullptr);
  ASSERT_NE(infos.m_pListener, nullptr);
  EXPECT_EQ(infos.m_dwApply, DWORD(DS3D_IMMEDIATE));
  // The tests with 44100 Hz files rely on this rate: at speed 1 one file sample becomes one output
  // frame, so frame numbers can be compared with sample numbers.
  EXPECT_EQ(host::test::AudioOutputRate(), 44100u);
  DS3DLISTENER listener = {};
  listener.dwSize = sizeof(listener);
  ASSERT_EQ(infos.m_pListener->GetAllParameters(&listener), DS_OK);
  // With a rolloff of 0, distance does not make a 3D sound quieter, and with a Doppler factor of
  // 0, velocity does not change its pitch.
  EXPECT_EQ(listener.flRolloffFactor, 0.0f);
  EXPECT_EQ(listener.flDopplerFactor, 0.0f);

  // Leaves a live sound with a buffer in the list, so Unload has to delete it as well as let go of
  // the device.
  ASSERT_NE(Load(wav::PcmFile(1, 22050, 8, "abcd")), nullptr);
  EXPECT_EQ(m_engine->Unload(), K_OK);
  EXPECT_EQ(m_engine->m_plistSounds.GetFirst(), nullptr);
  EXPECT_EQ(infos.m_pDS, nullptr);
  EXPECT_EQ(infos.m_pListener, nullptr);
  EXPECT_EQ(m_engine->Unload(), K_OK);
  // infos refers to a member of this engine, so it must not be read after the reset. The last
  // check therefore goes through the shared record.
  m_engine.reset();
  EXPECT_EQ(m_si->m_pAudioDeviceInfos, nullptr);
  // An engine that was never loaded, so that TearDown has something to call Unload on.
  m_engine = std::make_unique<CAudioEngineDX81>(m_si.get());
}

TEST(AudioEngineNoDeviceTest, LoadFailsAndUnloadReleasesOnlyWhatExists) {
  std::unique_ptr<SharedInfos> si(new SharedInfos());
  host::test::ForceNoAudioDevice(true);
  {
    // The inner block destroys the engine while the device is still missing, so its destructor is
    // exercised in that state too.
    CAudioEngineDX81 engine(si.get());
    EXPECT_EQ(engine.Load(nullptr), K_FAIL);
    EXPECT_EQ(engine.m_audioDeviceInfos.m_pDS, nullptr);
    // The world unloads a module whose load failed.
    EXPECT_EQ(engine.Unload(), K_OK);
    // A sound can still be made; it just has nothing to play on.
    CSound* sound = engine.CreateSound(0, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->LoadSoundFromFile(u"/nonexistent/a.wav", false), K_FAIL);
    // Play without a buffer counts as success, so callers need not treat a silent machine as an
    // error. IsPlaying is what tells the difference.
    EXPECT_EQ(sound->Play(), K_OK);
    EXPECT_FALSE(sound->IsPlaying());
  }
  host::test::ForceNoAudioDevice(false);
}

TEST_F(AudioEngineTest, SoundsAreCountedInTheEngineList) {
  EXPECT_EQ(m_engine->ReleaseSound(nullptr), K_FAIL);
  CSound* plain = m_engine->CreateSound(0, 0);
  // The kind joins the shareable flag with a number in the low bits, and the sound has to keep
  // both.
  CSound* shared = m_engine->CreateSound(SOUND_KIND_SHAREABLE | 2, SOUND_OPTION_LOOPING);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->m_dwKind, SOUND_KIND_SHAREABLE | 2);
  EXPECT_TRUE(shared->IsLooping());

  // The list has a current entry: GetFirst, GetNext and GetLast move it, and the shareable and
  // reference count calls act on it. The order of the calls below therefore matters.
  CRefList& list = m_engine->m_plistSounds;
  ASSERT_EQ(list.GetFirst(), plain);
  EXPECT_FALSE(list.IsCurrentShareable());
  EXPECT_EQ(list.GetRefCountCurrent(), 1);
  ASSERT_EQ(list.GetNext(), shared);
  EXPECT_TRUE(list.IsCurrentShareable());
  // A second holder of the shared sound.
  EXPECT_EQ(list.AddRefCurrent(), 2);

  // The count goes from 2 to 1 and the sound stays listed. The second release takes it to 0 and
  // removes it, after which the shared pointer must not be used.
  EXPECT_EQ(m_engine->ReleaseSound(shared), K_OK);
  ASSERT_EQ(list.GetLast(), shared);
  EXPECT_EQ(list.GetRefCountCurrent(), 1);
  EXPECT_EQ(m_engine->ReleaseSound(shared), K_OK);
  EXPECT_EQ(list.GetLast(), plain);
  // Unload deletes what nobody released.
  EXPECT_EQ(m_engine->Unload(), K_OK);
  EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST_F(AudioEngineTest, LoadFillsOneBufferAndKeepsTheCutName) {
  const std::string samples = wav::Tone(2, 44100, 16, 500, 1000.0, 0.5);
  const struct {
    int nameCut;
    // A cut of -1 leaves the bare file name, 0 keeps the whole path, and a positive value drops
    // that many leading characters. For a folder path of 8 characters, 9 removes the folder and
    // its separator. The folder's size is in bytes and the name is UTF-16, so the two agree for an
    // ASCII path.
    std::u16string expected;
  } cases[] = {{-1, u"sound.wav"}, {0, WideFromBytes(m_dir.File("sound.wav"))}, {int(m_dir.Path().size()) + 1, u"sound.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nameCut);
    // Set before the load, because the name is cut when the sound takes it.
    m_si->m_iNameCut = c.nameCut;
    CSoundDX81* sound = Load(wav::PcmFile(2, 44100, 16, samples), 0, SOUND_OPTION_LOOPING);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->m_pszName, nullptr);
    EXPECT_EQ(std::u16string(sound->m_pszName), c.expected);
    EXPECT_EQ(sound->m_dwDataSize, samples.size());
    EXPECT_EQ(BufferBytes(sound), samples);
    // 0 is full volume: DirectSound levels are attenuations in hundredths of a decibel.
    EXPECT_EQ(BufferVolume(sound), 0);
    EXPECT_EQ(sound->GetPan(), 0.0f);
    EXPECT_EQ(sound->GetSpeed(), 1.0f);
    EXPECT_TRUE(sound->IsLooping());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->m_p3DBuffer, nullptr);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(sound->m_pSoundBuffer->GetCaps(&caps), DS_OK);
    // Compares bits 4 to 7 alone: 0x20, 0x40 and 0x80 must be set and 0x10 clear, whatever the
    // other capability bits hold.
    EXPECT_EQ(caps.dwFlags & 0xF0u, 0xE0u);
    EXPECT_EQ(m_engine->ReleaseSound(sound), K_OK);
  }
}

TEST_F(AudioEngineTest, VolumePanAndSpeedMapToBufferUnits) {
  CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Ramp16(100)));
  ASSERT_NE(sound, nullptr);
  enum What { kVolume, kPan, kSpeed };
  const struct {
    What what;
    float value;
    LONG level;   // hundredths of dB, pan units or Hz
    float back;   // what the getter answers afterwards
  } cases[] = {
      {kVolume, 1.0f, 0, 1.0f},         {kVolume, 0.0f, -2000, 0.0f},  {kVolume, 1.5f, 0, 1.0f},
      {kVolume, -1.0f, -2000, 0.0f},    {kVolume, 0.5f, -1000, 0.5f},  {kVolume, 0.8335f, -332, 0.8335f},
      {kPan, 2.0f, 10000, 1.0f},        {kPan, -2.0f, -10000, -1.0f},  {kPan, 0.25f, 2500, 0.25f},
      {kPan, 0.0f, 0, 0.0f},            {kSpeed, 0.5f, 22050, 0.5f},   {kSpeed, 1.0f, 44100, 1.0f},
      {kSpeed, 2.0f, 88200, 2.0f},
  };
  // Values outside the range are clamped first, volume to 0..1 and pan to -1..1. Then the level is
  // (1 - volume) x -2000, pan x 10000 or speed x 44100, so volume 0.5 gives -1000 and pan 0.25
  // gives 2500. Fractions are cut toward zero: 0.8335 comes out just short of -333 and gives -332.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.what) << " " << c.value);
    // Matches no row of the table, so a level that was never read fails the comparison.
    LONG level = 0x7FFFFFFF;
    switch (c.what) {
      case kVolume: {
        sound->SetVolume(c.value);
        level = BufferVolume(sound);
        // The answer cannot be worked back from the buffer's level: -332 would give 0.834, not
        // 0.8335.
        EXPECT_FLOAT_EQ(sound->GetVolume(), c.back);
        break;
      }
      case kPan:
        sound->SetPan(c.value);
        ASSERT_EQ(sound->m_pSoundBuffer->GetPan(&level), DS_OK);
        EXPECT_FLOAT_EQ(sound->GetPan(), c.back);
        break;
      case kSpeed: {
        sound->SetSpeed(c.value);
        DWORD frequency = 0;
        ASSERT_EQ(sound->m_pSoundBuffer->GetFrequency(&frequency), DS_OK);
        level = LONG(frequency);
        EXPECT_FLOAT_EQ(sound->GetSpeed(), c.back);
        break;
      }
    }
    EXPECT_EQ(level, c.level);
  }
  // Speeds are against 44100 Hz, not the file's rate.
  CSoundDX81* slow = Load(wav::PcmFile(1, 22050, 16, wav::Ramp16(100)));
  ASSERT_NE(slow, nullptr);
  // 22050 / 44100 = 0.5 straight after loading, with no SetSpeed call.
  EXPECT_FLOAT_EQ(slow->GetSpeed(), 0.5f);
}

TEST_F(AudioEngineTest, ReplayingKeepsTheVolume) {
  CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Ramp16(100)));
  ASSERT_NE(sound, nullptr);
  // These volumes do not convert evenly to buffer units. If Play set the volume again from the
  // buffer's level, 0.8335 would become -332, then 0.834, and could creep further each time; 300
  // rounds give such a drift room to show. 0.9999 has level 0, yet must still read back as 0.9999.
  for (float volume : {0.8335f, 0.333f, 0.9999f}) {
    SCOPED_TRACE(volume);
    sound->SetVolume(volume);
    const LONG level = BufferVolume(sound);
    for (int i = 0; i < 300; ++i) {
      sound->Play();
      sound->Stop();
    }
    EXPECT_EQ(BufferVolume(sound), level);
    EXPECT_EQ(sound->GetVolume(), volume);
  }
}

TEST_F(AudioEngineTest, PauseResumesWhereItStoppedAndStopRewinds) {
  CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Ramp16(4000)));
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(sound->Play(), K_OK);
  EXPECT_TRUE(sound->IsPlaying());
  std::vector<int16_t> mixed = host::test::MixAudio(1000);
  EXPECT_EQ(mixed[0], 0);
  // The ramp's sample n has the value n, and full volume at centre pan leaves it unchanged. Frame
  // n sits at index 2n on the left and 2n + 1 on the right, where the mono sound appears too.
  EXPECT_EQ(mixed[2 * 999], 999);
  EXPECT_EQ(mixed[2 * 999 + 1], 999);

  ASSERT_EQ(sound->Pause(), K_OK);
  // The position is in bytes: 1000 frames of 2 bytes each.
  EXPECT_EQ(sound->m_iPausePosition, 2000);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(Peak(host::test::MixAudio(200), 0), 0);
  // A second pause keeps the first position.
  ASSERT_EQ(sound->Pause(), K_OK);
  EXPECT_EQ(sound->m_iPausePosition, 2000);

  ASSERT_EQ(sound->Play(), K_OK);
  // -1 means that no paused position is waiting, so a later Play does not jump back to an old one.
  EXPECT_EQ(sound->m_iPausePosition, -1);
  mixed = host::test::MixAudio(3);
  // Resumes with the first sample not yet heard: 0 to 999 were mixed before the pause.
  EXPECT_EQ(mixed[0], 1000);
  EXPECT_EQ(mixed[4], 1002);

  ASSERT_EQ(sound->Stop(), K_OK);
  EXPECT_FALSE(sound->IsPlaying());
  ASSERT_EQ(sound->Play(), K_OK);
  mixed = host::test::MixAudio(2);
  EXPECT_EQ(mixed[0], 0);
  EXPECT_EQ(mixed[2], 1);

  // SetPosition is in bytes.
  ASSERT_EQ(sound->SetPosition(200), K_OK);
  // 200 bytes are 100 samples of 2 bytes. The sound is playing, and moving the position does not
  // stop it.
  EXPECT_EQ(host::test::MixAudio(1)[0], 100);
  ASSERT_EQ(sound->Rewind(), K_OK);
  EXPECT_EQ(host::test::MixAudio(1)[0], 0);
}

TEST_F(AudioEngineTest, OneShotsEndAndLoopsWrap) {
  CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Ramp16(500)));
  ASSERT_NE(sound, nullptr);
  sound->Play();
  // The mix is longer than the 500 samples, so one block holds both the last sample, at frame 499,
  // and the silence after it.
  std::vector<int16_t> mixed = host::test::MixAudio(600);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(mixed[2 * 499], 499);
  EXPECT_EQ(mixed[2 * 550], 0);

  sound->SetLooping(true);
  EXPECT_FALSE(sound->IsPlaying());  // setting the loop does not start a stopped sound
  sound->Play();
  mixed = host::test::MixAudio(600);
  EXPECT_TRUE(sound->IsPlaying());
  // Frame 500 is sample 0 again, and frame 599 is sample 99.
  EXPECT_EQ(mixed[2 * 500], 0);
  EXPECT_EQ(mixed[2 * 599], 99);

  // Dropping the loop while playing lets it end at the next pass.
  sound->SetLooping(false);
  EXPECT_TRUE(sound->IsPlaying());
  // The 600 frames before left the position at sample 100, so 400 samples remain and 500 frames
  // are enough to reach the end.
  host::test::MixAudio(500);
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(AudioEngineTest, ToneLevelsFollowVolumePanAndSpeed) {
  // A 1 kHz tone at half scale.
  CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Tone(1, 44100, 16, 44100, 1000.0, 0.5)));
  ASSERT_NE(sound, nullptr);
  const struct {
    const char* name;
    float volume, pan;
    int left, right;
  } cases[] = {
      {"0 dB centre", 1.0f, 0.0f, 16384, 16384},
      {"-6 dB", 0.7f, 0.0f, 8211, 8211},  // (1 - 0.7) x -2000 = -600
      {"-20 dB at volume 0, still audible", 0.0f, 0.0f, 1638, 1638},
      {"full left", 1.0f, -1.0f, 16384, 0},
      {"right of centre, the left side 6 dB down", 1.0f, 0.06f, 8211, 16384},
  };
  // Half scale is 16384. A level of -600 multiplies it by 10^(-600 / 2000) = 0.501, giving 8211,
  // and -2000 by 0.1, giving 1638. Pan only lowers the far side: 0.06 is 600 units, which takes 6
  // dB off the left and leaves the right alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sound->SetVolume(c.volume);
    sound->SetPan(c.pan);
    sound->Play();
    std::vector<int16_t> mixed = host::test::MixAudio(441);
    // A period is 44.1 frames, so the samples can miss the crest by about 0.25%, or 41 at half
    // scale. The tolerance of 60 covers that and rounding.
    EXPECT_NEAR(Peak(mixed, 0), c.left, 60);
    EXPECT_NEAR(Peak(mixed, 1), c.right, 60);
    // Stop also rewinds, so each case measures the same stretch of the tone.
    sound->Stop();
  }
  // Twice the speed plays the tone an octave up: 441 frames hold 20 periods instead of 10.
  sound->SetVolume(1.0f);
  sound->SetPan(0.0f);
  auto crossings = [](const std::vector<int16_t>& mixed) {
    int count = 0;
    // Compares the signs of neighbouring left samples, with 0 counted as positive. A tone changes
    // sign twice a period, so 10 periods give about 20 and 20 periods about 40. The tolerance of 1
    // allows for where the block begins and ends.
    for (size_t i = 2; i < mixed.size(); i += 2) count += (mixed[i - 2] < 0) != (mixed[i] < 0);
    return count;
  };
  sound->Play();
  const int normal = crossings(host::test::MixAudio(441));
  sound->Stop();
  sound->SetSpeed(2.0f);
  sound->Play();
  const int doubled = crossings(host::test::MixAudio(441));
  EXPECT_NEAR(normal, 20, 1);
  EXPECT_NEAR(doubled, 40, 1);
}

TEST_F(AudioEngineTest, ThreeDSoundsMustBeMonoPcm) {
  const std::string mono = wav::PcmFile(1, 22050, 16, wav::Ramp16(64));
  CSoundDX81* sound = Load(mono, SOUND_KIND_3D);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->m_p3DBuffer, nullptr);
  DS3DBUFFER params = {};
  params.dwSize = sizeof(params);
  ASSERT_EQ(sound->m_p3DBuffer->GetAllParameters(&params), DS_OK);
  EXPECT_EQ(params.dwMode, DWORD(DS3DMODE_HEADRELATIVE));
  // No pan control: the position places it.
  sound->SetPan(0.5f);
  // The request is ignored, not stored: the getter still answers the centre.
  EXPECT_EQ(sound->GetPan(), 0.0f);
  ASSERT_EQ(sound->SetPosition3D(1.0f, 2.0f, 3.0f), K_OK);
  ASSERT_EQ(sound->SetVelocity3D(4.0f, 5.0f, 6.0f), K_OK);
  // Read back with no commit in between, so the setters must take effect at once. Settings given
  // as deferred would wait for CommitDeferredSettings.
  ASSERT_EQ(sound->m_p3DBuffer->GetAllParameters(&params), DS_OK);
  EXPECT_EQ(params.vPosition.z, 3.0f);
  EXPECT_EQ(params.vVelocity.x, 4.0f);
  EXPECT_EQ(m_engine->ReleaseSound(sound), K_OK);

  const struct {
    const char* name;
    std::string file;
  } refused[] = {
      {"stereo", wav::PcmFile(2, 22050, 16, wav::Ramp16(64))},
      {"non-PCM", wav::Riff("WAVE", wav::Chunk("fmt ", wav::FormatFields(0x11, 1, 22050, 4) + wav::Le16(0)) +
                                        wav::Chunk("data", "12345678"))},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Made by hand instead of through Load, which would turn the K_FAIL checked here into a null
    // pointer.
    CSound* s = m_engine->CreateSound(SOUND_KIND_3D, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->LoadSoundFromFile(WriteFile("3d.wav", c.file).c_str(), false), K_FAIL);
    EXPECT_EQ(static_cast<CSoundDX81*>(s)->m_pSoundBuffer, nullptr);
    EXPECT_EQ(static_cast<CSoundDX81*>(s)->m_p3DBuffer, nullptr);
    m_engine->ReleaseSound(s);
  }
  // A sound that is not 3D pans by x.
  CSoundDX81* flat = Load(mono);
  ASSERT_NE(flat, nullptr);
  // x is used as the pan value directly, and the y and z of 9 have no effect.
  flat->SetPosition3D(-0.5f, 9.0f, 9.0f);
  EXPECT_FLOAT_EQ(flat->GetPan(), -0.5f);
}

TEST_F(AudioEngineTest, FillBufferPadsWithTheFormatsSilence) {
  const std::string data = "ABCDEF";
  const struct {
    const char* name;
    WORD bits;
    // Whether the data starts over when the reader runs out before the buffer is full.
    bool repeat;
    DWORD dataSize;  // bytes the reader holds
    std::string expected;
  } cases[] = {
      {"8-bit", 8, false, 6, "ABCDEF" + std::string(10, '\x80')},
      {"16-bit", 16, false, 6, "ABCDEF" + std::string(10, '\0')},
      {"repeated", 16, true, 6, "ABCDEFABCDEFABCD"},
      {"nothing read", 8, true, 0, std::string(16, '\x80')},
  };
  // 8-bit PCM is unsigned, so its silence is 0x80, while 16-bit silence is 0. Six bytes in a
  // buffer of 16 leave 10 to pad, or repeat as 6 + 6 + 4. With no data there is nothing to repeat,
  // and the filling must fall back to silence instead of waiting for bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = c.bits;
    format.nBlockAlign = c.bits / 8;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 16;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(m_engine->m_audioDeviceInfos.m_pDS->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // Garbage first, so that every byte must be written.
    void* p1;
    void* p2;
    DWORD n1, n2;
    ASSERT_EQ(buffer->Lock(0, 16, &p1, &n1, &p2, &n2, 0), DS_OK);
    memset(p1, 0x5A, n1);
    buffer->Unlock(p1, n1, p2, n2);

    CWavReader reader;
    reader.OpenMemory(reinterpret_cast<const BYTE*>(data.data()), c.dataSize);
    // Lends the reader a format that lives on the stack. It is taken back before the reader is
    // destroyed, so the reader cannot free or use memory it does not own.
    reader.m_pwfx = &format;
    CSoundDX81 sound(m_si.get());
    // No load has run on this sound, so the size to fill is set by hand. The buffer is passed in
    // and stays the test's to release.
    sound.m_dwDataSize = 16;
    EXPECT_EQ(sound.FillBuffer(buffer, c.repeat, &reader), K_OK);
    reader.m_pwfx = nullptr;

    ASSERT_EQ(buffer->Lock(0, 16, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(p1), n1), c.expected);
    buffer->Unlock(p1, n1, p2, n2);
    buffer->Release();
  }

  // A file cut inside its last frame is completed with silence.
  const std::string cut = wav::Ramp16(50).substr(0, 99);
  CSoundDX81* sound =
      Load(wav::Riff("WAVE", wav::PcmFormatChunk(1, 44100, 16) + wav::ChunkSized("data", 5000000, cut)));
  ASSERT_NE(sound, nullptr);
  // The size follows the 99 bytes present, rounded up to a whole 2-byte frame, not the 5000000 the
  // chunk header claims.
  EXPECT_EQ(sound->m_dwDataSize, 100u);
  // Appends one zero character. A string literal "\0" would add nothing, since it ends at its
  // first zero.
  EXPECT_EQ(BufferBytes(sound), cut + '\0');
}

TEST_F(AudioEngineTest, SoundsWithoutDataPlayNothing) {
  const BYTE bytes[4] = {1, 2, 3, 4};
  PackerRecord record = {};
  const std::u16string entry = u"sounds/whoosh.wav";
  // The copy brings no terminator. The name ends properly because the record was zeroed first.
  std::copy(entry.begin(), entry.end(), record.szEntryName);
  const struct {
    const char* name;
    std::u16string expected;
  } cases[] = {{"memory", u"click.wav"}, {"packer", entry}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded from a file first: the buffer must go.
    CSoundDX81* sound = Load(wav::PcmFile(1, 44100, 16, wav::Ramp16(100)));
    ASSERT_NE(sound, nullptr);
    if (std::string(c.name) == "memory")
      EXPECT_EQ(sound->MakeSoundFromAddress(bytes, 4, u"sounds\\click.wav"), K_OK);
    else
      EXPECT_EQ(sound->LoadSoundFromPacker(&record), K_OK);
    EXPECT_EQ(sound->m_pSoundBuffer, nullptr);
    ASSERT_NE(sound->m_pszName, nullptr);
    // The name given with a memory block loses its folder at the backslash, while the packer entry
    // keeps its folder.
    EXPECT_EQ(std::u16string(sound->m_pszName), c.expected);
    EXPECT_EQ(sound->Play(), K_OK);
    EXPECT_FALSE(sound->IsPlaying());
    // Without a buffer the getters answer 0, not the defaults of a loaded sound, so 0 here does
    // not mean that someone turned the volume down.
    EXPECT_EQ(sound->GetVolume(), 0.0f);
    EXPECT_EQ(sound->GetSpeed(), 0.0f);
    EXPECT_EQ(sound->Pause(), K_OK);
    EXPECT_EQ(sound->Reserved(), K_FAIL);
    EXPECT_EQ(m_engine->ReleaseSound(sound), K_OK);
  }
  // A missing file fails and leaves the sound silent but usable.
  CSound* missing = m_engine->CreateSound(0, 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->LoadSoundFromFile(WideFromBytes(m_dir.File("missing.wav")).c_str(), false), K_FAIL);
  EXPECT_EQ(missing->Play(), K_OK);
  EXPECT_FALSE(missing->IsPlaying());
}

// A buffer that reports itself lost, for the restore loop.
class LostBuffer : public IDirectSoundBuffer {
 public:
  explicit LostBuffer(int failures, HRESULT failure) : m_failures(failures), m_failure(failure) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so the reference counts are constant and Release never
  // deletes it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetCaps(LPDSBCAPS) override { return DS_OK; }
  HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DS_OK; }
  HRESULT GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return DS_OK; }
  HRESULT GetVolume(LPLONG) override { return DS_OK; }
  HRESULT GetPan(LPLONG) override { return DS_OK; }
  HRESULT GetFrequency(LPDWORD) override { return DS_OK; }
  // Stays lost even after a successful Restore, so the loop under test has to end on Restore's
  // result, not on the status.
  HRESULT GetStatus(LPDWORD status) override {
    *status = DSBSTATUS_BUFFERLOST;
    return DS_OK;
  }
  HRESULT Initialize(IUnknown*, LPCDSBUFFERDESC) override { return DS_OK; }
  // There is no memory behind this buffer, so Lock refuses.
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
  HRESULT SetVolume(LONG) override { return DS_OK; }
  HRESULT SetPan(LONG) override { return DS_OK; }
  HRESULT SetFrequency(DWORD) override { return DS_OK; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
  HRESULT Restore() override {
    ++restores;
    // The call is counted before the comparison: with 3 failures, calls 1 to 3 fail and the fourth
    // succeeds.
    return restores > m_failures ? DS_OK : m_failure;
  }
  int restores = 0;

 private:
  int m_failures;
  HRESULT m_failure;
};

TEST(SoundRestoreTest, RetriesALostBufferForAWhileOnly) {
  const struct {
    const char* name;
    int failures;
    HRESULT failure;
    HRESULT result;
    bool restored;
    int restores;
  } cases[] = {
      {"back at once", 0, DSERR_BUFFERLOST, K_OK, true, 1},
      {"back after three tries", 3, DSERR_BUFFERLOST, K_OK, true, 4},
      {"another error ends it", 5, DSERR_PRIOLEVELNEEDED, K_FAIL, false, 1},
      {"never back", 1000, DSERR_BUFFERLOST, K_FAIL, false, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LostBuffer buffer(c.failures, c.failure);
    // Built without a shared record: RestoreBuffer works on the buffer it is given and must not
    // need one.
    CSoundDX81 sound(nullptr);
    // Starts as the opposite of the expected answer, so a call that leaves it untouched fails the
    // check.
    bool restored = !c.restored;
    EXPECT_EQ(sound.RestoreBuffer(&buffer, &restored), c.result);
    EXPECT_EQ(restored, c.restored);
    // Only DSERR_BUFFERLOST is worth another try, and another error ends the loop after one call.
    // The limit is 100 calls, so a buffer that never comes back cannot hang the caller.
    EXPECT_EQ(buffer.restores, c.restores);
  }
}

}  // namespace
