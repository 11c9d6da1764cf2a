/*
 * Drives the sound and music managers against a fake engine whose sounds note the calls they get.
 * The sounds table goes into a packer file in a temporary folder; reading it makes one sound per
 * name, and a WAV is loaded only when its sound is first added. AddSound marks a sound as used,
 * and repeated UpdateSounds calls turn it idle and then unload it. The packer must be opened
 * through the world before a manager reads its table. The music fixture reuses this setup and adds
 * a params file that names the music.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeAudio.h"
#include "MusicManager.h"
#include "PackerWriter.h"
#include "Params.h"
#include "SoundsManager.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "TextTableWriter.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// A failed build is reported with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
// that returns a value.
std::string Table(const std::vector<std::u16string>& entries) {
  TextTableWriter writer;
  for (const std::u16string& e : entries) writer.Add(e);
  std::string out;
  EXPECT_TRUE(writer.Build(&out));
  return out;
}

// The fixture, not the world, owns the engine, so tests that call Unload on the world detach the
// engine first.
class SoundsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_world.m_uIdentityFlags = 0x2000;  // packer mode
    m_engine = new FakeSoundEngine(m_world.m_pSharedInfos);
    m_world.m_pAudioEngine = m_engine;
    // The trailing slash is needed, since names from the table are appended to this path as they
    // are: "sounds/click.wav" becomes ".../data/sounds/click.wav".
    m_data = m_dir.Path() + "/data/";
    StrCopyW(Shared()->m_szDataPath, MAX_PATH, WideFromBytes(m_data).c_str());
    StrCopyW(Shared()->m_szLogPath, MAX_PATH, WideFromBytes(m_dir.File("log.txt")).c_str());
  }
  void TearDown() override {
    // The managers point to sounds that belong to the engine, so they go first. The engine then
    // unloads its sounds and is deleted, and the world's pointer is cleared so that it does not
    // outlive the engine. Deleting a null manager is harmless for tests that made none.
    delete m_sounds;
    delete m_music;
    m_engine->Unload();
    delete m_engine;
    m_world.m_pAudioEngine = nullptr;
    ClosePackerRecord(&Shared()->m_mainPacker);
  }

  SharedInfos* Shared() { return m_world.m_pSharedInfos; }

  // The sounds table in the packer, a manager that has read it, and the WAVs present.
  void LoadSounds(const std::vector<std::u16string>& names, const std::vector<std::string>& present) {
    const std::string path = m_dir.File("main.pak");
    ASSERT_TRUE(PackerWriter().Add("strings/_sounds.ascii.ucs2.raw", Table(names)).WriteTo(path));
    ASSERT_EQ(m_world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    // Four bytes make no playable WAV, but with the fake engine it is enough that the file exists.
    for (const std::string& file : present) m_dir.Write("data/" + file, "RIFF");
    m_sounds = new CSoundsManager(Shared());
    ASSERT_EQ(m_sounds->OnRawSounds(u"strings/"), 0);
  }

  // Sounds still in the engine's list.
  int ListedSounds() {
    int n = 0;
    // GetNext takes no position, so the list keeps the cursor itself, and nothing else may walk it
    // during this loop.
    for (void* p = m_engine->m_plistSounds.GetFirst(); p; p = m_engine->m_plistSounds.GetNext()) ++n;
    return n;
  }

  // The cast holds because the manager gets its sounds from the fake engine that SetUp installs.
  FakeSound* Sound(int i) { return static_cast<FakeSound*>(m_sounds->m_pEntries[i].m_pSound); }
  DWORD State(int i) { return m_sounds->m_pEntries[i].m_nSoundState; }

  // Reads the whole file again on each call. A log that was never written gives an empty string.
  std::string Log() {
    std::ifstream in(m_dir.File("log.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir m_dir;
  TestWorld m_world;
  FakeSoundEngine* m_engine = nullptr;
  CSoundsManager* m_sounds = nullptr;
  CMusicManager* m_music = nullptr;
  std::string m_data;
};

// No WAV is present, so success shows that reading the table does not touch the sound files.
TEST_F(SoundsManagerTest, OneSoundPerNameNothingLoaded) {
  LoadSounds({u"sounds/click.wav", u"sounds/hint.wav", u"sounds/win.wav"}, {});
  EXPECT_EQ(m_sounds->m_nCount, 3);
  ASSERT_EQ(m_engine->made.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(State(i), (DWORD)SOUND_STATE_NOT_LOADED);
    EXPECT_EQ(Sound(i)->m_dwKind, 0u);
    EXPECT_TRUE(Sound(i)->calls.empty());
  }
}

TEST_F(SoundsManagerTest, MissingOrDamagedTableFails) {
  const std::string path = m_dir.File("main.pak");
  // The empty string stands for a packer without the table. The other table is cut at 13 bytes,
  // which leaves the ten-byte header and one and a half characters of text.
  for (const std::string& bytes : {std::string(), Table({u"a.wav"}).substr(0, 13)}) {
    PackerWriter packer;
    if (!bytes.empty()) packer.Add("strings/_sounds.ascii.ucs2.raw", bytes);
    // Keeps the packer from being empty, so that the missing table is what fails.
    packer.Add("other", "x");
    ASSERT_TRUE(packer.WriteTo(path));
    // Drops the record of the previous round before SetParameters opens the rewritten file.
    ClosePackerRecord(&Shared()->m_mainPacker);
    ASSERT_EQ(m_world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    CSoundsManager manager(Shared());
    EXPECT_EQ(manager.OnRawSounds(u"strings/"), (HRESULT)0x80000001);
    EXPECT_EQ(manager.m_nCount, 0);
  }
}

TEST_F(SoundsManagerTest, ASoundThatCannotBeMadeFailsTheTable) {
  // The engine makes one sound and then fails, so a.wav gets its sound and entry 1, b.wav, does
  // not.
  m_engine->failAfter = 1;
  const std::string path = m_dir.File("main.pak");
  ASSERT_TRUE(PackerWriter().Add("strings/_sounds.ascii.ucs2.raw", Table({u"a.wav", u"b.wav"})).WriteTo(path));
  ASSERT_EQ(m_world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  m_sounds = new CSoundsManager(Shared());
  EXPECT_EQ(m_sounds->OnRawSounds(u"strings/"), (HRESULT)0x80000001);
  // The entry without a sound is refused, not used.
  EXPECT_EQ(m_sounds->AddSound(1, false), (HRESULT)0x80000001);
}

// The state of sound 0 runs: added, used; swept, idle; added again, used; swept, idle; swept once
// more, not loaded. A sound that is added between sweeps therefore never reaches the unloading
// step.
TEST_F(SoundsManagerTest, AddSoundLoadsOnFirstUseAndSweepsInTwoSteps) {
  LoadSounds({u"sounds/click.wav", u"sounds/hint.wav"}, {"sounds/click.wav", "sounds/hint.wav"});
  // Set before the first AddSound, which is expected to pass the manager's volume on to the sound
  // it loads.
  m_sounds->m_fVolume = 0.5f;
  ASSERT_EQ(m_sounds->AddSound(0, true), 0);
  EXPECT_EQ(Sound(0)->path, WideFromBytes(m_data) + u"sounds/click.wav");
  EXPECT_TRUE(Sound(0)->IsLooping());
  EXPECT_FLOAT_EQ(Sound(0)->volume, 0.5f);
  EXPECT_EQ(State(0), (DWORD)SOUND_STATE_USED);
  EXPECT_FALSE(Sound(0)->playing);  // the caller plays it

  m_sounds->UpdateSounds();
  EXPECT_EQ(State(0), (DWORD)SOUND_STATE_IDLE);
  EXPECT_EQ(Sound(0)->releases, 0);
  EXPECT_EQ(State(1), (DWORD)SOUND_STATE_NOT_LOADED);

  // Added again since the sweep: it survives the next one, and a changed loop flag applies.
  ASSERT_EQ(m_sounds->AddSound(0, false), 0);
  EXPECT_FALSE(Sound(0)->IsLooping());
  // Counts loads over both AddSound calls. The second one must reuse the loaded sound and change
  // only its loop flag.
  int loads = 0;
  for (const std::string& call : Sound(0)->calls) loads += call == "load";
  EXPECT_EQ(loads, 1);
  m_sounds->UpdateSounds();
  EXPECT_EQ(State(0), (DWORD)SOUND_STATE_IDLE);

  // Not added: the second sweep unloads it.
  m_sounds->UpdateSounds();
  EXPECT_EQ(State(0), (DWORD)SOUND_STATE_NOT_LOADED);
  EXPECT_EQ(Sound(0)->releases, 1);
  EXPECT_EQ(Sound(0)->calls.back(), "release");
  // A further sweep must skip a sound that is already unloaded, so the release count stays at 1.
  m_sounds->UpdateSounds();
  EXPECT_EQ(State(0), (DWORD)SOUND_STATE_NOT_LOADED);
  EXPECT_EQ(Sound(0)->releases, 1);
}

TEST_F(SoundsManagerTest, RefusedSoundsStayUnloaded) {
  // 250 characters alone would fit MAX_PATH, which is 260; the data path in front makes the name
  // too long.
  const std::u16string longName(250, u'n');
  LoadSounds({u"sounds/absent.wav", longName, u"../outside.wav", u"/abs.wav", u"a/../../b.wav", u"ok.wav"},
             {"outside.wav", "ok.wav"});
  // This is the file that "../outside.wav" leads to from the data folder. As it exists, entry 2 is
  // refused for its path and not as missing.
  m_dir.Write("outside.wav", "RIFF");
  struct Case {
    int index;
    const char* what;
  } cases[] = {{0, "missing"}, {1, "too long for a path"}, {2, "leaves the folder"}, {3, "absolute"},
               {4, "leaves the folder further in"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_sounds->AddSound(c.index, false), (HRESULT)0x80000001);
    EXPECT_EQ(State(c.index), (DWORD)SOUND_STATE_NOT_LOADED);
    EXPECT_FALSE(Sound(c.index)->loaded);
    // A refused sound is still released once, although nothing was loaded.
    EXPECT_EQ(Sound(c.index)->releases, 1);
  }
  EXPECT_NE(Log().find("# CSoundsManager::AddSound failed! \"" + m_data + "sounds/absent.wav\" is missing !!!"),
            std::string::npos);
  // The refusals before it must not keep a good entry from loading.
  EXPECT_EQ(m_sounds->AddSound(5, false), 0);
}

TEST_F(SoundsManagerTest, InvalidIndexIsLogged) {
  LoadSounds({u"a.wav", u"b.wav"}, {"a.wav"});
  // With two entries, 2 is the first index past the end. Cut to 16 bits, -1 becomes 65535 and
  // 70000 becomes 4464, both still out of range.
  for (int index : {2, 3, -1, 70000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(m_sounds->AddSound(index, false), (HRESULT)0x80000001);
  }
  EXPECT_NE(Log().find("# CSoundsManager::AddSound failed! invalid index !!!"), std::string::npos);
  // The index is 16 bits: 65536 is entry 0.
  EXPECT_EQ(m_sounds->AddSound(65536, false), 0);
}

// Puts the four sounds into different states: 0 idle, 1 used, 2 idle with its own volume, 3 never
// loaded. Only sound 0 may take the new volume.
TEST_F(SoundsManagerTest, VolumeReachesOnlyIdleSoundsWithoutTheirOwnVolume) {
  LoadSounds({u"a.wav", u"b.wav", u"c.wav", u"d.wav"}, {"a.wav", "b.wav", "c.wav", "d.wav"});
  m_sounds->AddSound(0, false);
  m_sounds->AddSound(2, false);
  m_sounds->UpdateSounds();  // 0 and 2 idle
  m_sounds->AddSound(1, false);  // 1 used, 3 never loaded
  Sound(2)->m_dwKind |= SOUND_KIND_OWN_VOLUME;
  // Counted after the sounds are added, because AddSound sets a volume as well.
  int before[4];
  for (int i = 0; i < 4; ++i) before[i] = Sound(i)->setVolumeCalls;

  m_sounds->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(m_sounds->m_fVolume, 0.25f);
  EXPECT_FLOAT_EQ(Sound(0)->volume, 0.25f);
  EXPECT_EQ(Sound(1)->setVolumeCalls, before[1]);
  EXPECT_EQ(Sound(2)->setVolumeCalls, before[2]);
  EXPECT_EQ(Sound(3)->setVolumeCalls, before[3]);

  m_sounds->ApplyVolume(0.1f);
  EXPECT_FLOAT_EQ(Sound(0)->volume, 0.1f);
  EXPECT_FLOAT_EQ(m_sounds->m_fVolume, 0.25f);
  // A negative volume means the stored one. ApplyVolume changed the sound to 0.1 without storing
  // it, so this brings back 0.25.
  m_sounds->SetVolume(-1.0f);
  EXPECT_FLOAT_EQ(Sound(0)->volume, 0.25f);
}

TEST_F(SoundsManagerTest, ReleaseStopsEverySound) {
  LoadSounds({u"a.wav", u"b.wav"}, {"a.wav"});
  m_sounds->AddSound(0, false);
  Sound(0)->Play();
  // Kept aside because Release drops the entries through which Sound finds it. The object itself
  // lives on in the engine.
  FakeSound* first = Sound(0);
  m_sounds->Release();
  EXPECT_FALSE(first->playing);
  EXPECT_EQ(m_sounds->m_pEntries, nullptr);
  EXPECT_EQ(m_sounds->m_nCount, 0);
  // The sounds stay with the engine until it unloads.
  EXPECT_EQ(ListedSounds(), 2);
}

TEST_F(SoundsManagerTest, WithoutAnAudioEngineNothingHappens) {
  LoadSounds({u"a.wav"}, {"a.wav"});
  m_world.m_pAudioEngine = nullptr;
  EXPECT_EQ(m_sounds->AddSound(0, false), (HRESULT)0x80000001);
  m_sounds->UpdateSounds();
  m_sounds->SetVolume(0.5f);
  EXPECT_TRUE(Sound(0)->calls.empty());
  EXPECT_EQ(m_sounds->OnRawSounds(u"strings/"), (HRESULT)0x80000001);
  m_world.m_pAudioEngine = m_engine;
  // With the engine back, the world makes a manager of its own, separate from m_sounds.
  EXPECT_EQ(m_world.LoadSoundsManager(), 0);
  EXPECT_NE(m_world.m_pSoundsManager, nullptr);
  m_world.m_pAudioEngine = nullptr;  // the engine stays with the test
  m_world.Unload();
  m_world.m_pAudioEngine = m_engine;
}

class MusicManagerTest : public SoundsManagerTest {
 protected:
  void SetUp() override {
    SoundsManagerTest::SetUp();
    m_dir.Write("game.params", "[MUSIC]\r\nMUSIC_FILE_NAME=sounds/music.wav\r\n");
    m_params = new CParamsFromFile(WideFromBytes(m_dir.File("game.params")).c_str());
    Shared()->m_pGameParams = m_params;
  }
  void TearDown() override {
    // The base class deletes the music manager first, so the params stay valid for as long as it
    // exists.
    SoundsManagerTest::TearDown();
    Shared()->m_pGameParams = nullptr;
    delete m_params;
  }
  FakeSound* Music() { return static_cast<FakeSound*>(m_music->m_pSound); }
  CParams* m_params = nullptr;
};

// Music differs from the table's sounds: its kind is 2 instead of 0 and it loops without being
// asked to. Loading does not start it.
TEST_F(MusicManagerTest, LoadsTheMusicOfTheParamsFromTheDataPath) {
  m_dir.Write("data/sounds/music.wav", "RIFF");
  m_music = new CMusicManager(Shared());
  ASSERT_EQ(m_music->Load(), 0);
  EXPECT_EQ(Music()->path, WideFromBytes(m_data) + u"sounds/music.wav");
  EXPECT_EQ(Music()->m_dwKind, 2u);
  EXPECT_TRUE(Music()->IsLooping());
  EXPECT_FALSE(Music()->playing);
}

// The second argument lets the volume start or stop the music, and -1 means the stored volume.
// Setting 0 with false mutes without stopping; the next -1 with true finds the stored 0 and stops.
// A volume of 0.7 starts it again.
TEST_F(MusicManagerTest, VolumeStartsAndStops) {
  m_dir.Write("data/sounds/music.wav", "RIFF");
  m_music = new CMusicManager(Shared());
  ASSERT_EQ(m_music->Load(), 0);
  m_music->SetVolume(-1.0f, true);
  EXPECT_TRUE(Music()->playing);
  m_music->SetVolume(0.0f, false);
  EXPECT_TRUE(Music()->playing);
  EXPECT_FLOAT_EQ(Music()->volume, 0.0f);
  m_music->SetVolume(-1.0f, true);
  EXPECT_FALSE(Music()->playing);
  m_music->SetVolume(0.7f, true);
  EXPECT_TRUE(Music()->playing);
  EXPECT_FLOAT_EQ(Music()->volume, 0.7f);
  EXPECT_FLOAT_EQ(m_music->m_fVolume, 0.7f);
}

// The path is handed to the sound even though the file is missing, but nothing gets loaded.
TEST_F(MusicManagerTest, MissingMusicFails) {
  m_music = new CMusicManager(Shared());
  EXPECT_EQ(m_music->Load(), (HRESULT)0x80000001);
  EXPECT_EQ(Music()->path, WideFromBytes(m_data) + u"sounds/music.wav");
  EXPECT_FALSE(Music()->loaded);
}

// Unlike the sounds manager, which leaves its sounds with the engine, the music manager takes its
// sound off the list, from 1 to 0.
TEST_F(MusicManagerTest, ReleaseHandsTheSoundBack) {
  m_dir.Write("data/sounds/music.wav", "RIFF");
  m_music = new CMusicManager(Shared());
  ASSERT_EQ(m_music->Load(), 0);
  ASSERT_EQ(ListedSounds(), 1);
  EXPECT_EQ(m_music->Release(), 0);
  EXPECT_EQ(m_music->m_pSound, nullptr);
  EXPECT_EQ(ListedSounds(), 0);
}

TEST_F(MusicManagerTest, WorldLoadsAndUnloadsTheManagers) {
  m_dir.Write("data/sounds/music.wav", "RIFF");
  ASSERT_EQ(m_world.LoadMusicManager(), 0);
  ASSERT_EQ(m_world.LoadSoundsManager(), 0);
  ASSERT_EQ(m_world.LoadStringsManager(), 0);
  CStringsManager* strings = m_world.m_pStringsManager;
  // Loading a second time must succeed and keep the existing manager.
  ASSERT_EQ(m_world.LoadStringsManager(), 0);
  EXPECT_EQ(m_world.m_pStringsManager, strings);
  // Only the music is listed, since a new sounds manager has no sounds until it reads a table.
  EXPECT_EQ(ListedSounds(), 1);
  // The world drops the managers before the modules: here the engine stays with the test.
  m_world.m_pAudioEngine = nullptr;
  m_world.Unload();
  m_world.m_pAudioEngine = m_engine;
  EXPECT_EQ(m_world.m_pMusicManager, nullptr);
  EXPECT_EQ(m_world.m_pSoundsManager, nullptr);
  EXPECT_EQ(m_world.m_pStringsManager, nullptr);
}

// A missing engine is no error for the world: both calls return 0 and leave the pointers null, so
// callers must check the pointers and not the result.
TEST_F(MusicManagerTest, NoAudioEngineNoManagers) {
  m_world.m_pAudioEngine = nullptr;
  EXPECT_EQ(m_world.LoadMusicManager(), 0);
  EXPECT_EQ(m_world.LoadSoundsManager(), 0);
  EXPECT_EQ(m_world.m_pMusicManager, nullptr);
  EXPECT_EQ(m_world.m_pSoundsManager, nullptr);
  m_world.m_pAudioEngine = m_engine;
}

}  // namespace
