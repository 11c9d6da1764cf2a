// options.sav: the round trip through the writer, clamps, cut and damaged files, the protected
// password, and saves that never lose the file they replace.
#include <signal.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BrightnessManager.h"
#include "FakeAudio.h"
#include "MusicManager.h"
#include "OptionsFile.h"
#include "OptionsFileWriter.h"
#include "ResultCodes.h"
#include "SoundsManager.h"
#include "StringsManager.h"
#include "UserFolderFixture.h"

namespace {

// Two bytes a unit in the machine's own order, without a terminator, so the result can be searched
// for inside a file.
std::string Utf16Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Turns over every bit of each unit, so 0x0041 becomes 0xFFBE. Doing it twice gives the text back.
std::u16string Inverted(std::u16string text) {
  for (char16_t& c : text) c = (char16_t)~c;
  return text;
}

// Runs the saves and loads in a user folder made for the test. The fixture owns the managers and
// lends them to the world; there is no audio unless a test calls UseAudio, which changes where a
// save takes its volumes from.
class Options : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    strings.reset(new CStringsManager(world.m_pSharedInfos));
    brightness.reset(new CBrightnessManager(world.m_pSharedInfos));
    world.m_pStringsManager = strings.get();
    world.m_pBrightnessManager = brightness.get();
  }
  void TearDown() override {
    // The managers are destroyed before the base fixture's members, so the world must let go of
    // them here.
    world.m_pStringsManager = nullptr;
    world.m_pBrightnessManager = nullptr;
    world.m_pSoundsManager = nullptr;
    world.m_pMusicManager = nullptr;
    world.m_pAudioEngine = nullptr;
    UserFolderFixture::TearDown();
  }
  void UseAudio() {
    audio.reset(new FakeSoundEngine(world.m_pSharedInfos));
    sounds.reset(new CSoundsManager(world.m_pSharedInfos));
    music.reset(new CMusicManager(world.m_pSharedInfos));
    world.m_pAudioEngine = audio.get();
    world.m_pSoundsManager = sounds.get();
    world.m_pMusicManager = music.get();
  }
  // The world as the wanted file's values would leave it, so that SaveOptions writes that file.
  void Apply(const OptionsFileSpec& want) {
    world.m_pSharedInfos->m_bFullscreen = want.fullscreen;
    strings->m_nLanguage = want.language;
    data->m_nSaveSlot = want.saveSlot;
    // These two are what a save writes as long as there is no audio; with audio the managers' own
    // volumes count.
    world.m_fMusicVolume = want.musicVolume;
    world.m_fSoundVolume = want.soundVolume;
    brightness->m_wBrightness = want.brightness;
    // The 32 units include the terminator, which leaves 31 for the name.
    for (int i = 0; i < 3; ++i) StrCopyW(data->m_szProfileName[i], 32, want.names[i].c_str());
    data->m_bWebRegistered = want.webRegistered;
    // One unit more than the 12 the file has room for, so that a full login still ends with a
    // terminator in memory.
    StrCopyW(data->m_szWebLogin, 13, want.login.c_str());
    StrCopyW(data->m_szWebPassword, 13, want.password.c_str());
    StrCopyW(data->m_szWebEmail, 33, want.email.c_str());
  }
  // A fresh world reads the bytes as options.sav.
  HRESULT Load(const std::string& bytes, CHiddenObjectsWorld* into) {
    // The file lies in the fixture's user folder, whichever world reads it, so a test can compare
    // several worlds on the same bytes.
    WriteUserFile("options.sav", bytes);
    return into->LoadOptions(u"Tarn");
  }
  static std::u16string Text(const WCHAR* text) { return std::u16string(text); }

  std::unique_ptr<CStringsManager> strings;
  std::unique_ptr<CBrightnessManager> brightness;
  std::unique_ptr<FakeSoundEngine> audio;
  std::unique_ptr<CSoundsManager> sounds;
  std::unique_ptr<CMusicManager> music;
};

TEST_F(Options, RoundTripThroughTheWriterByteForByteButTheNonce) {
  OptionsFileSpec want;
  want.login = u"ada1815abcde";  // 12 units: no room for a terminator
  want.email = u"a.very.long.address@example.inv";
  want.password = u"se cret pass";
  Apply(want);
  ASSERT_EQ(world.SaveOptions(), K_OK);
  const std::string saved = FileBytes(UserFile("options.sav"));
  const std::string written = OptionsFileBytes(want);
  // Equal sizes are required first, since the comparisons below cut both files at the same
  // offsets.
  ASSERT_EQ(saved.size(), written.size());
  // Everything up to the block's length is equal; the block differs by its nonce.
  EXPECT_EQ(saved.substr(0, OPTIONS_OLDER_FORM_BYTES + 4), written.substr(0, OPTIONS_OLDER_FORM_BYTES + 4));
  // The same password gives a different block on each save, so the bytes after the length must not
  // match.
  EXPECT_NE(saved.substr(OPTIONS_OLDER_FORM_BYTES + 4), written.substr(OPTIONS_OLDER_FORM_BYTES + 4));
  // Only the owner may read or write the file.
  EXPECT_EQ(ModeOf(UserFile("options.sav")), 0600u);
  // The login fills its field without a terminator.
  for (size_t i = 214; i < 238; i += 2) EXPECT_NE(saved.substr(i, 2), std::string(2, '\0')) << i;
  // The password is nowhere in the clear, nor merely inverted.
  EXPECT_EQ(saved.find(Utf16Bytes(want.password)), std::string::npos);
  EXPECT_EQ(saved.find(Utf16Bytes(Inverted(want.password))), std::string::npos);
  // Searching for a part as well catches a password that was stored in the clear but cut short.
  EXPECT_EQ(saved.find(Utf16Bytes(u"se cret")), std::string::npos);

  // A second world without managers reads the file. The load puts language and brightness into the
  // world's own fields, while the save took them from the managers.
  CHiddenObjectsWorld back;
  ASSERT_EQ(back.LoadOptions(u"Tarn"), K_OK);
  GameData* d = back.m_pSharedInfos->m_pGameData;
  EXPECT_EQ(back.m_pSharedInfos->m_bFullscreen, want.fullscreen);
  EXPECT_EQ(back.m_nLanguage, want.language);
  EXPECT_EQ(d->m_nSaveSlot, want.saveSlot);
  EXPECT_EQ(back.m_fMusicVolume, want.musicVolume);
  EXPECT_EQ(back.m_fSoundVolume, want.soundVolume);
  EXPECT_EQ(back.m_nBrightness, want.brightness);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(d->m_szProfileName[i]), want.names[i]);
  EXPECT_EQ(d->m_bWebRegistered, 1);
  EXPECT_EQ(Text(d->m_szWebLogin), want.login);
  EXPECT_EQ(Text(d->m_szWebPassword), want.password);
  EXPECT_EQ(Text(d->m_szWebEmail), want.email);
}

TEST_F(Options, TheLoadSetsTheIdentityAndTheRawFolder) {
  // Cleared so that the name checked below can only come from the load.
  world.m_szAppName[0] = 0;
  // The load fails because there is no file, yet the identity and the folders checked below must
  // be set all the same.
  EXPECT_EQ(world.LoadOptions(u"Tarn"), K_FAIL);  // no options.sav yet
  EXPECT_EQ(Text(world.m_szAppName), u"Tarn");
  EXPECT_EQ(Text(world.m_szProductName), u"Lyxmere");
  EXPECT_EQ(world.m_uIdentityFlags, 0x2422u);
  EXPECT_EQ(world.ResourceMode(), 2u);
  EXPECT_EQ(Text(world.m_pSharedInfos->m_szDataPath), u"Data_full_Win32\\");
  EXPECT_EQ(Text(data->m_szRawFolder), u"_raw.full.Win32/");
}

TEST_F(Options, WithoutAPasswordTheBlockIsAbsent) {
  OptionsFileSpec want;
  want.password.clear();
  Apply(want);
  ASSERT_EQ(world.SaveOptions(), K_OK);
  const std::string saved = FileBytes(UserFile("options.sav"));
  // The older form's 326 bytes are followed only by a block length of 4 bytes, all zero.
  ASSERT_EQ(saved.size(), OPTIONS_OLDER_FORM_BYTES + 4u);
  EXPECT_EQ(saved.substr(OPTIONS_OLDER_FORM_BYTES), std::string(4, '\0'));
  // Without a block there is no nonce, so here the whole file can be compared byte for byte.
  EXPECT_EQ(saved, OptionsFileBytes(want));
  // A password left from before must be replaced by the empty one, not kept.
  StrCopyW(data->m_szWebPassword, 13, u"stale");
  EXPECT_EQ(Load(saved, &world), K_OK);
  EXPECT_EQ(Text(data->m_szWebPassword), u"");
}

// A value out of range does not fail the load but moves to the nearest bound: language 0 to 11,
// slot 0 to 2, volumes 0 to 1. A volume that is no number becomes 0; it needs care because NaN
// compares false with both bounds, so two plain comparisons would let it through.
TEST_F(Options, OutOfRangeValuesAreClamped) {
  struct Case {
    const char* what;
    int language;
    unsigned char slot;
    float music, sound;
    int expectLanguage;
    unsigned char expectSlot;
    float expectMusic, expectSound;
  } cases[] = {
      {"language 12", 12, 0, 0.5f, 0.5f, 11, 0, 0.5f, 0.5f},
      {"language -1", -1, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},
      {"slot 7", 0, 7, 0.5f, 0.5f, 0, 2, 0.5f, 0.5f},
      {"volumes above 1", 0, 0, 1.5f, 1e30f, 0, 0, 1.0f, 1.0f},
      {"volumes below 0", 0, 0, -0.5f, -FLT_MAX, 0, 0, 0.0f, 0.0f},
      {"volumes no number", 0, 0, NAN, -NAN, 0, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    OptionsFileSpec want;
    want.language = c.language;
    want.saveSlot = c.slot;
    want.musicVolume = c.music;
    want.soundVolume = c.sound;
    // A new world for each case, so that no value from the case before can pass for a loaded one.
    CHiddenObjectsWorld into;
    EXPECT_EQ(Load(OptionsFileBytes(want), &into), K_OK) << c.what;
    EXPECT_EQ(into.m_nLanguage, c.expectLanguage) << c.what;
    EXPECT_EQ(into.m_pSharedInfos->m_pGameData->m_nSaveSlot, c.expectSlot) << c.what;
    EXPECT_EQ(into.m_fMusicVolume, c.expectMusic) << c.what;
    EXPECT_EQ(into.m_fSoundVolume, c.expectSound) << c.what;
  }
}

TEST_F(Options, ACutFileKeepsWhatWasReadBeforeTheCut) {
  OptionsFileSpec want;
  // Slot 9 has to come out as 2 even when the file ends right after it, so the clamp cannot wait
  // for the end of the read.
  want.saveSlot = 9;  // clamped whether or not the read goes on
  const std::string whole = OptionsFileBytes(want);
  // Each field with the offset at which it has been read whole.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    CHiddenObjectsWorld into;
    GameData* d = into.m_pSharedInfos->m_pGameData;
    // A known earlier value shows whether the load touched the password or left it alone.
    StrCopyW(d->m_szWebPassword, 13, u"before");
    const HRESULT result = Load(whole.substr(0, cut), &into);
    // Two lengths count as a whole file: the full one and the older form's 326 bytes, which has no
    // block. One byte more than that is a cut file again.
    const bool complete = cut == whole.size() || cut == OPTIONS_OLDER_FORM_BYTES;
    EXPECT_EQ(result, complete ? K_OK : K_FAIL) << cut;
    EXPECT_EQ(into.m_pSharedInfos->m_bFullscreen, cut >= 4 ? want.fullscreen : 0) << cut;
    EXPECT_EQ(into.m_nLanguage, cut >= 8 ? want.language : LANGUAGE_NONE) << cut;
    EXPECT_EQ(d->m_nSaveSlot, cut >= 9 ? 2 : 0) << cut;
    EXPECT_EQ(into.m_fMusicVolume, cut >= 13 ? want.musicVolume : 1.0f) << cut;
    EXPECT_EQ(into.m_fSoundVolume, cut >= 17 ? want.soundVolume : 1.0f) << cut;
    // 0xFFFF stands for a brightness that has not been read.
    EXPECT_EQ(into.m_nBrightness, cut >= 18 ? want.brightness : 0xFFFF) << cut;
    // A name takes 65 bytes, a mark and 32 units: the first begins at 18 and ends at 83, the third
    // begins at 148 and ends at 213.
    EXPECT_EQ(Text(d->m_szProfileName[0]), cut >= 83 ? want.names[0] : u"") << cut;
    EXPECT_EQ(Text(d->m_szProfileName[2]), cut >= 213 ? want.names[2] : u"") << cut;
    EXPECT_EQ(d->m_bWebRegistered, cut >= 214 ? 1 : 0) << cut;
    // The login runs from 214 to 238, 12 units of 2 bytes.
    EXPECT_EQ(Text(d->m_szWebLogin), cut >= 238 ? want.login : u"") << cut;
    EXPECT_EQ(Text(d->m_szWebEmail), cut >= 326 ? want.email : u"") << cut;
    // The older form takes the (empty) password field; a cut block keeps the password.
    EXPECT_EQ(Text(d->m_szWebPassword), cut == whole.size() ? want.password : cut == 326 ? u"" : u"before") << cut;
  }
}

// The file has a version, a format mark and a mark before each name. A wrong one stops the read at
// that point: what came before stays applied, what follows keeps its default, and the load fails.
TEST_F(Options, AnotherVersionOrMarkStopsTheRead) {
  const std::string whole = OptionsFileBytes(OptionsFileSpec());
  struct Case {
    const char* what;
    size_t at;
    char value;
    size_t readUpTo;  // bytes whose fields were applied
  } cases[] = {
      {"version 11", 0, 11, 0},
      {"format mark 3", 2, 3, 0},
      {"first name's mark 0", 18, 0, 18},
      {"third name's mark 1", 148, 1, 148},
  };
  for (const Case& c : cases) {
    std::string bytes = whole;
    bytes[c.at] = c.value;
    CHiddenObjectsWorld into;
    EXPECT_EQ(Load(bytes, &into), K_FAIL) << c.what;
    EXPECT_EQ(into.m_nBrightness, c.readUpTo >= 18 ? 200 : 0xFFFF) << c.what;
    EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szProfileName[0]), c.readUpTo >= 83 ? u"Ada" : u"") << c.what;
    // This field lies at 213, behind all the marks, so none of the cases may reach it.
    EXPECT_EQ(into.m_pSharedInfos->m_pGameData->m_bWebRegistered, 0) << c.what;
  }
}

TEST_F(Options, TheOlderFormKeepsThePasswordInvertedAndTheNewerIgnoresThatField) {
  OptionsFileSpec older;
  older.form = OptionsFileSpec::PasswordForm::kOlder;
  // The older form ends after the e-mail and carries the password inverted in its own field, with
  // no block behind it.
  const std::string bytes = OptionsFileBytes(older);
  ASSERT_EQ(bytes.size(), (size_t)OPTIONS_OLDER_FORM_BYTES);
  CHiddenObjectsWorld into;
  EXPECT_EQ(Load(bytes, &into), K_OK);
  EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szWebPassword), older.password);

  // The newer form with an inverted password left in the field: the block decides.
  std::string newer = OptionsFileBytes(OptionsFileSpec());
  // Puts the older file's inverted password into the newer file's field, 24 bytes from offset 238,
  // where a wrong reader would find it.
  newer.replace(238, 24, bytes.substr(238, 24));
  OptionsFileSpec other;
  other.password = u"another";
  // The cut starts at the end of the older form, so it takes the block's length along with the
  // block.
  const std::string block = OptionsFileBytes(other).substr(OPTIONS_OLDER_FORM_BYTES);
  newer = newer.substr(0, OPTIONS_OLDER_FORM_BYTES) + block;
  CHiddenObjectsWorld second;
  EXPECT_EQ(Load(newer, &second), K_OK);
  // The field says one password and the block another; with a block present only the block counts.
  EXPECT_EQ(Text(second.m_pSharedInfos->m_pGameData->m_szWebPassword), u"another");
}

TEST_F(Options, APasswordOfAnotherUserOrWithoutAKeyIsEmptyAndTheRestLoads) {
  // The block is protected with the key of the fixture's own user; the loop then reads the same
  // bytes as two other users.
  const std::string bytes = OptionsFileBytes(OptionsFileSpec());
  // Both folders are declared outside the loop because the first is looked at again after it.
  TempDir withoutKey, otherKey;
  for (TempDir* other : {&withoutKey, &otherKey}) {
    env.Set("APPDATA", other->Path());
    if (other == &otherKey) {
      // Protecting something creates the key, so this user has one, but not the one the block was
      // made with.
      ASSERT_FALSE(ProtectedBlock("x").empty());  // that user has a key of their own
    }
    other->Write("Lyxmere/Tarn/Tarn.v2.options.sav", bytes);
    CHiddenObjectsWorld into;
    StrCopyW(into.m_pSharedInfos->m_pGameData->m_szWebPassword, 13, u"before");
    // A password that cannot be unprotected is no failure of the load: it becomes empty, and login
    // and brightness still arrive.
    EXPECT_EQ(into.LoadOptions(u"Tarn"), K_OK);
    EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szWebPassword), u"");
    EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szWebLogin), u"ada1815");
    EXPECT_EQ(into.m_nBrightness, 200);
  }
  // The unprotect made no key for the user who had none.
  EXPECT_FALSE(Exists(withoutKey.File("kestrin-host/data-protection.key")));
}

TEST_F(Options, TheBlockIsBoundedBeforeItIsReadAndThePasswordCapped) {
  struct Case {
    const char* what;
    std::string block;
    // Minus one has the block's real size written; any other number is written as given, even if
    // it does not match the block. The type is wide enough to tell 0xFFFFFFFF from -1.
    long long length;
    HRESULT result;
    // "before" means the load stopped ahead of the password. Empty means the length was accepted,
    // but there was no block or it could not be unprotected. Fifteen units are cut to the 12 that
    // fit, and the odd fifth byte behind "ab" is dropped.
    std::u16string password;
  } cases[] = {
      {"a length of 4 GB", "", 0xFFFFFFFFll, K_FAIL, u"before"},
      {"one byte over the bound", std::string(PROTECTED_PASSWORD_MAX_BYTES + 1, 'x'), -1, K_FAIL, u"before"},
      {"longer than the file", "abc", 100, K_FAIL, u"before"},
      {"no block", "", 0, K_OK, u""},
      {"not a protected block", std::string(60, 'x'), -1, K_OK, u""},
      {"fifteen units", ProtectedBlock(Utf16Bytes(u"fifteen units!!")), -1, K_OK, u"fifteen unit"},
      {"an odd byte count", ProtectedBlock(Utf16Bytes(u"ab") + "c"), -1, K_OK, u"ab"},
  };
  for (const Case& c : cases) {
    OptionsFileSpec want;
    want.form = OptionsFileSpec::PasswordForm::kBlock;
    want.block = c.block;
    want.blockLength = c.length;
    CHiddenObjectsWorld into;
    StrCopyW(into.m_pSharedInfos->m_pGameData->m_szWebPassword, 13, u"before");
    EXPECT_EQ(Load(OptionsFileBytes(want), &into), c.result) << c.what;
    EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szWebPassword), c.password) << c.what;
    // The e-mail lies ahead of the block, so it must be loaded whatever the block holds.
    EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szWebEmail), want.email) << c.what;
  }
}

TEST_F(Options, AProfileNameFillingItsUnitsEndsWithinThem) {
  std::string bytes = OptionsFileBytes(OptionsFileSpec());
  // Fills all 64 bytes behind the first name's mark at 18, leaving no terminator in the file.
  bytes.replace(19, 64, Utf16Bytes(std::u16string(32, u'N')));
  CHiddenObjectsWorld into;
  EXPECT_EQ(Load(bytes, &into), K_OK);
  // The last of the 32 units has to become the terminator, so 31 letters remain.
  EXPECT_EQ(Text(into.m_pSharedInfos->m_pGameData->m_szProfileName[0]), std::u16string(31, u'N'));
}

TEST_F(Options, WithoutAudioTheSavedVolumesAreThoseLoaded) {
  OptionsFileSpec want;
  want.musicVolume = 0.125f;
  want.soundVolume = 0.0f;
  // Loads into the fixture's world, which has no audio, so the following save can only write back
  // what this load stored. A music volume of 0.125 and a sound volume of 0 differ from the default
  // of 1.
  ASSERT_EQ(Load(OptionsFileBytes(want), &world), K_OK);
  ASSERT_EQ(world.SaveOptions(), K_OK);
  CHiddenObjectsWorld back;
  ASSERT_EQ(back.LoadOptions(u"Tarn"), K_OK);
  EXPECT_EQ(back.m_fMusicVolume, 0.125f);
  EXPECT_EQ(back.m_fSoundVolume, 0.0f);

  UseAudio();
  // Once there is audio the managers' volumes are written, and the ones loaded earlier must no
  // longer show.
  music->m_fVolume = 0.5f;
  sounds->m_fVolume = 0.75f;
  ASSERT_EQ(world.SaveOptions(), K_OK);
  ASSERT_EQ(back.LoadOptions(u"Tarn"), K_OK);
  EXPECT_EQ(back.m_fMusicVolume, 0.5f);
  EXPECT_EQ(back.m_fSoundVolume, 0.75f);
}

TEST_F(Options, ASaveThatCannotBeWrittenFailsAndLeavesTheOldFile) {
  WriteUserFile("options.sav", "the old options");
  // A save needs the strings manager for the language. Without it the save must fail before it
  // touches the old file.
  world.m_pStringsManager = nullptr;
  EXPECT_EQ(world.SaveOptions(), K_FAIL);
  world.m_pStringsManager = strings.get();
  UseAudio();
  // Audio with a missing music manager is refused, unlike having no audio at all.
  world.m_pMusicManager = nullptr;
  EXPECT_EQ(world.SaveOptions(), K_FAIL);
  world.m_pMusicManager = music.get();
  EXPECT_EQ(FileBytes(UserFile("options.sav")), "the old options");

  // A first save that lets every call through counts the file calls, so that the loop below can
  // make each of them fail in turn.
  size_t calls = 0;
  host::test::InterceptFileWrites([&](host::test::FileCall, size_t) {
    ++calls;
    return true;
  });
  Apply(OptionsFileSpec());
  ASSERT_EQ(world.SaveOptions(), K_OK);
  const std::string good = FileBytes(UserFile("options.sav"));
  ASSERT_GE(calls, 3u);
  for (size_t failing = 0; failing < calls; ++failing) {
    WriteUserFile("options.sav", "the old options");
    // Returning false makes the call fail; the index starts at 0 with the first call of this save.
    host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) { return index != failing; });
    EXPECT_EQ(world.SaveOptions(), K_FAIL) << failing;
    EXPECT_EQ(FileBytes(UserFile("options.sav")), "the old options") << failing;
    // A failed save also removes its temporary file, whichever step failed.
    EXPECT_FALSE(Exists(UserFile("options.sav.tmp"))) << failing;
  }
  // The failures below must come from the file system itself, not from the interception.
  host::test::InterceptFileWrites(nullptr);

  // A folder in the file's place, and a user folder that cannot be made.
  user.Write("Lyxmere/Tarn/Tarn.v2.options.sav.dir/x", "");
  // The file must be moved away first, since rename does not put a folder in the place of a file.
  rename(user.File("Lyxmere/Tarn/Tarn.v2.options.sav").c_str(), user.File("kept").c_str());
  rename(user.File("Lyxmere/Tarn/Tarn.v2.options.sav.dir").c_str(), UserFile("options.sav").c_str());
  EXPECT_EQ(world.SaveOptions(), K_FAIL);
  user.Write("file", "");
  // The path leads through a regular file, so no folder can be made below it.
  env.Set("APPDATA", user.File("file/below").c_str());
  EXPECT_EQ(world.SaveOptions(), K_FAIL);
}

TEST_F(Options, ASaveKilledHalfWayLeavesTheOldFile) {
  // The child process starts the test program anew instead of going on from a fork, which is the
  // sturdier choice when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Apply(OptionsFileSpec());
  WriteUserFile("options.sav", "the old options");
  // Three kills suffice to meet a call each time, as the test above requires a save to make at
  // least three.
  for (size_t killed = 0; killed < 3; ++killed) {
    // If the save got through without being killed, the child would leave with code 0 and the
    // expectation would fail.
    EXPECT_EXIT(
        {
          host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) {
            // SIGKILL cannot be caught, so no clean-up runs and the old file must survive by the
            // order of the save's steps alone.
            if (index == killed) raise(SIGKILL);
            return true;
          });
          world.SaveOptions();
          _exit(0);
        },
        testing::KilledBySignal(SIGKILL), "")
        << killed;
    EXPECT_EQ(FileBytes(UserFile("options.sav")), "the old options") << killed;
  }
}

struct PrefetchCase {
  const char* name;
  const char* bytes;  // null: no file
  // Given separately because the bytes contain zeros, at which a plain string would end.
  size_t size;
  HRESULT result;
  int developer, web, links, charset;
};

class Prefetch : public UserFolderFixture, public testing::WithParamInterface<PrefetchCase> {};

TEST_P(Prefetch, AppliesItsSwitchesOnlyWhenWhole) {
  const PrefetchCase& c = GetParam();
  // Points the data path at the test's folder; the slash at the end is needed because the file
  // name is simply joined to it.
  StrCopyW(world.m_pSharedInfos->m_szDataPath, MAX_PATH, WideFromBytes(user.Path() + "/").c_str());
  if (c.bytes) user.Write("prefetch.params", std::string(c.bytes, c.size));
  // Starts at 0, so that a 1 afterwards can only come from the file.
  world.m_bForceCharsetFont = 0;
  EXPECT_EQ(world.LoadPrefetchParams(), c.result);
  EXPECT_EQ(data->m_bDeveloperMode, c.developer);
  EXPECT_EQ(data->m_bDebugText, c.developer);
  EXPECT_EQ(data->m_bWebScoringEnabled, c.web);
  EXPECT_EQ(data->m_bLinksEnabled, c.links);
  EXPECT_EQ(world.m_bForceCharsetFont, c.charset);
}

// Only a missing file is a failure. A file with another first byte, a short one and an empty one
// all return K_OK, but leave the switches at their defaults: developer mode off, web scoring and
// links on. The whole file is the one case that changes them.
INSTANTIATE_TEST_SUITE_P(Files, Prefetch,
                         testing::Values(PrefetchCase{"Missing", nullptr, 0, K_FAIL, 0, 1, 1, 0},
                                         PrefetchCase{"OtherMark", "\x03\x01\x00\x00\x00\x01", 6, K_OK, 0, 1, 1, 0},
                                         PrefetchCase{"Short", "\x02\x01\x00\x00\x00", 5, K_OK, 0, 1, 1, 0},
                                         PrefetchCase{"Empty", "", 0, K_OK, 0, 1, 1, 0},
                                         PrefetchCase{"Valid", "\x02\x01\x00\x00\x07\x01", 6, K_OK, 1, 0, 0, 1}),
                         [](const testing::TestParamInfo<PrefetchCase>& info) { return std::string(info.param.name); });

}  // namespace
