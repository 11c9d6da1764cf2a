/*
 * Tests how play records and the world's state are written to profile bodies and files, read back,
 * reset and started anew, with a test world standing in for the game. Data goes from a slot's
 * record and the world through a byte stream to a body or file, and back through a loader that can
 * take the record alone or the world too. Failing reads are judged by serialising record and world
 * before and after and comparing the bytes. The fixture gives the tests a user folder, which holds
 * both the profiles and the log whose messages some of them check.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <host_test.h>

#include "ByteStream.h"
#include "GameData.h"
#include "PackerWriter.h"
#include "ProfileFile.h"
#include "ProfileFileWriter.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "SharedInfos.h"
#include "UserFolderFixture.h"
#include "WideStrings.h"

namespace {

// World, user folder and slot data come from the base fixture; this layer adds short ways to reach
// a record, to load a body and to compare states as bytes.
class Profiles : public UserFolderFixtureFor<ProfileWorld> {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the next line uses the world and the user folder.
    UserFolderFixtureFor<ProfileWorld>::SetUp();
    // Sends the game's log into the user folder, where Log() reads back everything written so far.
    StrCopyW(world.m_pSharedInfos->m_szLogPath, MAX_PATH, WideFromBytes(user.File("game.log")).c_str());
  }
  SaveSlotRecord& Record(int mode, int slot) { return data->m_saveSlots[mode][slot]; }
  std::string Log() const { return FileBytes(user.File("game.log")); }
  // The record's bytes as a profile stores them, for comparing two records.
  std::string RecordBytes(const SaveSlotRecord& record) {
    ByteStream out;
    // Goes through the profile writer rather than comparing memory, because a record holds a
    // pointer to its level times; this way the times are compared and not their address.
    WriteProfileRecord(&out, record, world.levels);
    return out.Bytes();
  }
  std::string WorldBytes() {
    ByteStream out;
    WriteProfileWorldFields(&out, world.fields);
    // The separator keeps the two strings apart, so a byte moving from the end of one to the start
    // of the other still counts as a change.
    return out.Bytes() + world.states + "|" + world.progress;
  }
  HRESULT Load(const std::string& body, SaveSlotRecord* record, bool full, bool force = false) {
    // A new stream for each call, so reading starts at the first byte of the body.
    ByteStream in(body);
    return world.LoadProfile(&in, record, full, force);
  }
};

TEST_F(Profiles, ABodyLaysOutItsFieldsAtTheirOffsetsAndReadsBackWhole) {
  SaveSlotRecord& r = Record(0, 1);
  // Without this flag the full, unforced read further down would stop after the record and leave
  // the other world untouched.
  r.m_bInUse = 1;
  r.m_bFinished = 1;
  r.m_fPlayTicks = 600.0f;
  r.m_byPlayMinutes = 12;
  r.m_wFinishYear = 2026;
  r.m_abTutorialSeen[7] = 9;
  r.m_pLevelTimes[1] = {30.0f, 4, 5};
  world.fields.nCurrentLevel = 1;
  world.fields.nSelectedLevel = 1;
  world.fields.nSelectedParam = 1;
  world.fields.nIngameStringIndex = 77;
  ByteStream out;
  ASSERT_EQ(world.SaveProfileData(&out, &r), K_OK);
  const std::string body = out.Bytes();
  // Low byte first. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended
  // where char is signed.
  auto u16 = [&](size_t at) { return (unsigned)(uint8_t)body[at] | (unsigned)(uint8_t)body[at + 1] << 8; };
  auto i32 = [&](size_t at) {
    uint32_t v;
    memcpy(&v, body.data() + at, 4);
    return (int32_t)v;
  };
  // The level count. A level time takes 6 bytes: a 4-byte float, then minutes and hours. With two
  // levels the times run from 49 to 60, and the world's fields begin at 49 + 6 * 2 = 61.
  const size_t L = 2;
  // The head of the body: a 2-byte version, then four 4-byte counts for levels, tooltips, elements
  // and params. The record follows at 18.
  EXPECT_EQ(u16(0), 79u);
  EXPECT_EQ(i32(2), 2);
  EXPECT_EQ(i32(6), 1);
  EXPECT_EQ(i32(10), 40);
  EXPECT_EQ(i32(14), 5);
  EXPECT_EQ(body[18], 1);
  EXPECT_EQ(body[19], 1);
  EXPECT_EQ(body[25], 12);
  EXPECT_EQ(u16(36), 2026u);
  EXPECT_EQ(body[48], 9);
  // The minutes of the second level: 49, plus 6 to pass the first level's time, plus 4 to pass the
  // ticks, is 59.
  EXPECT_EQ(body[49 + 6 + 4], 4);
  EXPECT_EQ(i32(49 + 6 * L), 1);
  EXPECT_EQ(i32(86 + 6 * L), 77);
  // With two levels the states start at 90 + 12 = 102, straight after the 4-byte string index at
  // 98, and the progress runs to the end of the body.
  EXPECT_EQ(body.substr(90 + 6 * L), world.states + world.progress);

  // Read into another world of the same data, in full: the record and the world alike.
  ProfileWorld other;
  // Filler of the right length but wrong content, so equality afterwards shows that the read
  // really replaced it.
  other.states = std::string(world.states.size(), 'x');
  other.progress = std::string(world.progress.size(), 'y');
  ByteStream in(body);
  ASSERT_EQ(other.LoadProfile(&in, &other.m_pSharedInfos->m_pGameData->m_saveSlots[0][1], true, false), K_OK);
  EXPECT_EQ(RecordBytes(other.m_pSharedInfos->m_pGameData->m_saveSlots[0][1]), RecordBytes(r));
  EXPECT_EQ(other.states, world.states);
  EXPECT_EQ(other.progress, world.progress);
  EXPECT_EQ(other.fields.nIngameStringIndex, 77);
  EXPECT_EQ(other.fields.nCurrentLevel, 1);
}

TEST_F(Profiles, TheWriterAndTheGameWriteTheSameBody) {
  ProfileFileSpec want;
  SaveSlotRecord& r = Record(1, 0);
  // The struct assignment below also copies the level times pointer. The slot's own pointer is
  // kept aside and put back, and the times are then copied one by one into the slot's array.
  LevelTime* times = r.m_pLevelTimes;
  r = want.record;
  r.m_pLevelTimes = times;
  times[0] = want.levelTimes[0];
  times[1] = want.levelTimes[1];
  world.fields = want.fields;
  world.states = want.states;
  world.progress = want.progress;
  ByteStream out;
  ASSERT_EQ(world.SaveProfileData(&out, &r), K_OK);
  EXPECT_EQ(out.Bytes(), ProfileBody(want));
}

TEST_F(Profiles, ABodyThatIsCutLiesOrPointsOutsideTheGameChangesNothing) {
  const std::string good = ProfileBody(ProfileFileSpec());
  // An empty logLine means that no particular message is expected for the case.
  struct Case {
    const char* name;
    std::string body;
    const char* logLine;
  };
  std::vector<Case> cases;
  // The cuts fall at different depths: 0, 1 and 5 in the head, 18 just before the record, 30 and
  // 60 inside it, 61 right after it, 100 within the last string index, and the last one a single
  // byte short of the end.
  for (size_t keep : {0ul, 1ul, 5ul, 18ul, 30ul, 60ul, 61ul, 100ul, good.size() - 1}) cases.push_back({"cut", good.substr(0, keep), ""});
  // Starts from a valid body and changes one thing, so the failure can be put down to that change.
  auto with = [](auto change) {
    ProfileFileSpec want;
    change(want);
    return ProfileBody(want);
  };
  cases.push_back({"another version", with([](ProfileFileSpec& s) { s.version = 78; }), "version has changed"});
  // The test game has 2 levels, 1 tooltip, 40 elements and 5 params; these four cases each make
  // one count disagree.
  cases.push_back({"more levels", with([](ProfileFileSpec& s) { s.counts.nLevelCount = 3; }), "levels count has changed"});
  cases.push_back({"fewer tooltips", with([](ProfileFileSpec& s) { s.counts.nTooltipCount = 0; }), "tooltips count has changed"});
  cases.push_back({"other elements", with([](ProfileFileSpec& s) { s.counts.nSubObjectTotal = 41; }), "element count has changed"});
  cases.push_back({"other params", with([](ProfileFileSpec& s) { s.counts.nParamTotal = 4; }), "param count has changed"});
  // Levels 0 and 1 exist and -1 stands for none, so 2 and -2 are the nearest values outside the
  // range.
  cases.push_back({"level past the last", with([](ProfileFileSpec& s) { s.fields.nCurrentLevel = 2; }), "name no level"});
  cases.push_back({"level below none", with([](ProfileFileSpec& s) { s.fields.nCurrentLevel = -2; }), "name no level"});
  cases.push_back({"selected level past", with([](ProfileFileSpec& s) { s.fields.nSelectedLevel = 7; }), "name no level"});
  cases.push_back({"param past the level's", with([](ProfileFileSpec& s) { s.fields.nSelectedParam = 2; }), "name no level"});
  cases.push_back({"param below none", with([](ProfileFileSpec& s) { s.fields.nSelectedParam = -5; }), "name no level"});
  cases.push_back({"damaged states", with([](ProfileFileSpec& s) { s.states[0] = 'X'; }), ""});
  cases.push_back({"damaged progress", with([](ProfileFileSpec& s) { s.progress[0] = 'X'; }), ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.body.size()));
    SaveSlotRecord& r = Record(0, 2);
    // A recognisable time, so that a loader which wrote into the record before it had checked the
    // whole body would be noticed.
    r.m_pLevelTimes[0] = {5.0f, 6, 7};
    const std::string recordBefore = RecordBytes(r);
    const std::string worldBefore = WorldBytes();
    // A read of the record alone fails only when the record itself is not whole.
    const bool recordFails = c.body.size() < 61 || (c.logLine[0] && std::string(c.logLine) != "name no level");
    // The record-only read is skipped where the damage lies behind the record, since it would
    // succeed there. Reads are forced, so a record's in-use flag cannot end them before the
    // world's part is reached.
    for (bool full : {false, true}) {
      if (!full && !recordFails) continue;
      EXPECT_EQ(Load(c.body, &r, full, true), K_FAIL);
      EXPECT_EQ(RecordBytes(r), recordBefore);
      EXPECT_EQ(WorldBytes(), worldBefore);
    }
    if (c.logLine[0]) {
      EXPECT_NE(Log().find(c.logLine), std::string::npos);
    }
  }
}

TEST_F(Profiles, APartialReadTakesTheRecordOnlyAndStringsBelowNoneAreNone) {
  ProfileFileSpec want;
  const std::string worldBefore = WorldBytes();
  SaveSlotRecord& r = Record(0, 0);
  const int clears = world.popupClears;
  ASSERT_EQ(Load(ProfileBody(want), &r, false), K_OK);
  EXPECT_EQ(r.m_byPlayMinutes, 12);
  EXPECT_EQ(r.m_pLevelTimes[0].m_byHours, 1);
  EXPECT_EQ(WorldBytes(), worldBefore);
  // The popups are cleared once even when only the record is taken.
  EXPECT_EQ(world.popupClears, clears + 1);

  // A record not in use stops the read after it, unless forced.
  want.record.m_bInUse = 0;
  want.record.m_byPlayMinutes = 33;
  // The read still succeeds and the record takes the 33 minutes; only the world's part is passed
  // over.
  ASSERT_EQ(Load(ProfileBody(want), &r, true), K_OK);
  EXPECT_EQ(r.m_byPlayMinutes, 33);
  EXPECT_EQ(WorldBytes(), worldBefore);
  // Forced, the same unused record no longer stops the read. An index below -1 becomes -1, while a
  // large one is kept as it is, with no upper limit applied.
  want.fields.nWaitingStringIndex = -9;
  want.fields.nIngameStringIndex = 100000;
  ASSERT_EQ(Load(ProfileBody(want), &r, true, true), K_OK);
  EXPECT_EQ(world.fields.nWaitingStringIndex, -1);
  EXPECT_EQ(world.fields.nIngameStringIndex, 100000);
  EXPECT_EQ(world.states, want.states);
}

class ProfileFiles : public Profiles {
 protected:
  // Mode 0 gives "normal" and any other mode "timed", matching the names the game writes for the
  // full edition.
  std::string ProfileFile(int mode, int slot) {
    return UserFile(std::string("profile_") + (mode ? "timed" : "normal") + "_full_" + std::to_string(slot) + ".sav");
  }
};

TEST_F(ProfileFiles, SavedFilesReadBackAndAMissingFileLeavesTheRecord) {
  SaveSlotRecord& r = Record(1, 2);
  r.m_bInUse = 1;
  r.m_byPlayMinutes = 44;
  ASSERT_EQ(world.SaveProfileFile(1, 2), K_OK);
  // Readable and writable by the owner alone.
  EXPECT_EQ(ModeOf(ProfileFile(1, 2)), 0600u);
  // Cleared in memory, so the 44 minutes can only come back from the file.
  r.m_byPlayMinutes = 0;
  ASSERT_EQ(world.LoadProfileFile(1, 2, false), K_OK);
  EXPECT_EQ(r.m_byPlayMinutes, 44);
  // Nothing for bonus play, and no file of another slot.
  data->m_nPlayMode = PLAY_MODE_BONUS;
  // With bonus play as the current mode the save reports success but writes nothing, even though a
  // story slot is named. SaveProfile takes the slot first, SaveProfileFile the mode first.
  EXPECT_EQ(world.SaveProfile(0, PLAY_MODE_STORY), K_OK);
  EXPECT_FALSE(Exists(ProfileFile(0, 0)));
  EXPECT_EQ(world.SaveProfileFile(PLAY_MODE_BONUS, 0), K_OK);
  const std::string before = RecordBytes(Record(0, 0));
  EXPECT_EQ(world.LoadProfileFile(0, 0, true), K_FAIL);
  EXPECT_EQ(RecordBytes(Record(0, 0)), before);
  // A file of the older name is moved to the new name and read.
  data->m_nPlayMode = PLAY_MODE_STORY;
  ASSERT_EQ(world.SaveProfile(0, PLAY_MODE_STORY), K_OK);
  // The older name lacks the "v2." part. Renaming the fresh file leaves nothing under the new
  // name, so the load has to find the old one.
  ASSERT_EQ(rename(ProfileFile(0, 0).c_str(), user.File("Lyxmere/Tarn/Tarn.profile_normal_full_0.sav").c_str()), 0);
  EXPECT_EQ(world.LoadProfileFile(0, 0, false), K_OK);
  EXPECT_TRUE(Exists(ProfileFile(0, 0)));
}

TEST_F(ProfileFiles, ASaveFailingAtAnyWriteOrKilledHalfWayLeavesTheOldFile) {
  SaveSlotRecord& r = Record(0, 1);
  r.m_bInUse = 1;
  r.m_byPlayMinutes = 5;
  ASSERT_EQ(world.SaveProfileFile(0, 1), K_OK);
  const std::string old = FileBytes(ProfileFile(0, 1));
  r.m_byPlayMinutes = 6;
  size_t calls = 0;
  // A first save that lets every call through just counts the file calls, which gives the loops
  // below their range.
  host::test::InterceptFileWrites([&](host::test::FileCall, size_t) {
    ++calls;
    return true;
  });
  ASSERT_EQ(world.SaveProfileFile(0, 1), K_OK);
  host::test::InterceptFileWrites(nullptr);
  ASSERT_GE(calls, 3u);
  for (size_t failing = 0; failing < calls; ++failing) {
    // Puts the old content back under the profile's name before each try, since the counting save
    // left the 6-minute version there.
    ASSERT_EQ(rename(user.File("Lyxmere/Tarn/Tarn.v2.profile_normal_full_1.sav").c_str(), user.File("new").c_str()), 0);
    user.Write("Lyxmere/Tarn/Tarn.v2.profile_normal_full_1.sav", old);
    // Refuses exactly one call and lets the rest through. The save must report the failure and
    // leave the old bytes in place, whichever step it was.
    host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) { return index != failing; });
    EXPECT_EQ(world.SaveProfileFile(0, 1), K_FAIL) << failing;
    host::test::InterceptFileWrites(nullptr);
    EXPECT_EQ(FileBytes(ProfileFile(0, 1)), old) << failing;
  }
  // In this style the child starts the test program again and runs up to the death statement,
  // instead of carrying on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (size_t killed = 0; killed < calls; ++killed) {
    EXPECT_EXIT(
        {
          host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) {
            // SIGKILL cannot be caught, so no destructor, cleanup or buffer flush runs after this
            // point. Should the save finish without it, the child exits normally and the
            // expectation fails.
            if (index == killed) raise(SIGKILL);
            return true;
          });
          world.SaveProfileFile(0, 1);
          _exit(0);
        },
        testing::KilledBySignal(SIGKILL), "")
        << killed;
    EXPECT_EQ(FileBytes(ProfileFile(0, 1)), old) << killed;
  }
  // Memory held 6 minutes from the unsaved change; after clearing it, a 5 can only be the old
  // file's value.
  r.m_byPlayMinutes = 0;
  EXPECT_EQ(world.LoadProfileFile(0, 1, false), K_OK);
  EXPECT_EQ(r.m_byPlayMinutes, 5);
}

TEST_F(ProfileFiles, AResetEmptiesTheFileAndKeepsTheBestTimeDateAndBonus) {
  SaveSlotRecord& r = Record(0, 1);
  r.m_bInUse = r.m_bFinished = r.m_bUploaded = 1;
  r.m_byBestMinutes = 9;
  r.m_fBestTicks = 3.0f;
  r.m_byBestHours = 0;
  r.m_wFinishYear = 2025;
  r.m_bBonusUnlocked = 1;
  r.m_abTutorialSeen[2] = 1;
  r.m_pLevelTimes[1] = {1.0f, 2, 3};
  StrCopyW(data->m_szProfileName[1], 32, u"Ann");
  ASSERT_EQ(world.SaveProfileFile(0, 1), K_OK);
  ASSERT_EQ(world.ResetProfile(0, 1, false), K_OK);
  // The file stays but has no bytes, and the load further down fails on it as on any cut body.
  EXPECT_EQ(FileBytes(ProfileFile(0, 1)), "");
  EXPECT_EQ(r.m_bInUse + r.m_bFinished + r.m_bUploaded + r.m_abTutorialSeen[2], 0);
  EXPECT_TRUE(IsNoTime(r.m_fPlayTicks, r.m_byPlayMinutes, r.m_byPlayHours));
  // Play times go back to "no time", a state distinct from zero, and the level times are reset
  // along with the slot's total.
  EXPECT_TRUE(IsNoTime(r.m_pLevelTimes[1].m_fTicks, r.m_pLevelTimes[1].m_byMinutes, r.m_pLevelTimes[1].m_byHours));
  EXPECT_EQ(r.m_byBestMinutes, 9);
  EXPECT_EQ(r.m_wFinishYear, 2025);
  EXPECT_EQ(r.m_bBonusUnlocked, 1);
  EXPECT_EQ(StrCmpW(data->m_szProfileName[1], u"Ann"), 0);
  EXPECT_EQ(world.LoadProfileFile(0, 1, false), K_FAIL);
  // The name belongs to the slot and not to the mode, so resetting slot 1 in the other mode with
  // the last argument set clears the name that the first reset kept.
  ASSERT_EQ(world.ResetProfile(1, 1, true), K_OK);
  EXPECT_EQ(data->m_szProfileName[1][0], 0);
}

TEST_F(ProfileFiles, ANewGameTakesTheVirginTimesAndKeepsTheSlotsOwn) {
  ProfileFileSpec virgin;
  // Zero times, no bonus and no current level make the start state; they differ from the slot's
  // values below, so it shows which side each field was taken from.
  virgin.record.m_fPlayTicks = 0.0f;
  virgin.record.m_byPlayMinutes = virgin.record.m_byPlayHours = 0;
  virgin.record.m_bBonusUnlocked = 0;
  virgin.levelTimes = {{0.0f, 0, 0}, {0.0f, 0, 0}};
  virgin.fields.nCurrentLevel = -1;
  PackerWriter packer;
  packer.Add("_raw.full.Win32/_profile.full.raw", VirginProfileRaw(virgin, "Tarn"));
  const std::string pak = user.File("game.pak");
  ASSERT_TRUE(packer.WriteTo(pak));
  ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(pak).c_str(), 0, PackerLookup, nullptr), 0);
  world.SetIdentity(0x2422, u"Lyxmere", u"Tarn", u"Data_full_Win32\\", 0);
  StrCopyW(data->m_szRawFolder, MAX_PATH, u"_raw.full.Win32/");
  SaveSlotRecord& r = Record(1, 0);
  r.m_bFinished = 1;
  r.m_byBestMinutes = 8;
  r.m_wFinishYear = 2024;
  r.m_bBonusUnlocked = 1;
  r.m_abTutorialSeen[1] = 1;
  // Times, states and world fields come from the packed profile, while the finished flag, best
  // time, finish year, bonus and seen tutorials stay the slot's own.
  ASSERT_EQ(world.OnLoadVirginProfile(1, 0), K_OK);
  EXPECT_EQ(r.m_fPlayTicks, 0.0f);
  EXPECT_EQ(r.m_pLevelTimes[1].m_byMinutes, 0);
  EXPECT_EQ(r.m_bFinished, 1);
  EXPECT_EQ(r.m_byBestMinutes, 8);
  EXPECT_EQ(r.m_wFinishYear, 2024);
  EXPECT_EQ(r.m_bBonusUnlocked, 1);
  EXPECT_EQ(r.m_abTutorialSeen[1], 1);
  EXPECT_EQ(world.states, virgin.states);
  EXPECT_EQ(world.fields.nCurrentLevel, -1);

  // The pack has no entry under this folder, so the lookup fails and the log names the full path
  // that was tried.
  StrCopyW(data->m_szRawFolder, MAX_PATH, u"_raw.none/");
  EXPECT_EQ(world.OnLoadVirginProfile(1, 0), K_FAIL);
  EXPECT_NE(Log().find("OnLoadVirginProfile failed! \"_raw.none/_profile.full.raw\" is missing"), std::string::npos);
  ClosePackerRecord(&world.m_pSharedInfos->m_mainPacker);
}

TEST_F(Profiles, PlayTimeGrowsInTheRecordAndTheCurrentLevelOnly) {
  SaveSlotRecord& r = Record(0, 0);
  // A minute is 1800 ticks: 1799 + 2 = 1801 gives one minute and 1 tick left over. The current
  // level starts from zero and simply gets its 2 ticks.
  r.m_fPlayTicks = 1799.0f;
  r.m_byPlayMinutes = r.m_byPlayHours = 0;
  r.m_pLevelTimes[1] = {0.0f, 0, 0};
  world.fields.nCurrentLevel = 1;
  world.m_pSharedInfos->m_dFrameFactor = 2.0;
  world.AddPlayTime(0, 0);
  EXPECT_EQ(r.m_fPlayTicks, 1.0f);
  EXPECT_EQ(r.m_byPlayMinutes, 1);
  EXPECT_EQ(r.m_pLevelTimes[1].m_fTicks, 2.0f);
  EXPECT_TRUE(IsNoTime(r.m_pLevelTimes[0].m_fTicks, r.m_pLevelTimes[0].m_byMinutes, r.m_pLevelTimes[0].m_byHours));
  // "No time" counts from zero at once.
  world.AddPlayTime(0, 1);
  EXPECT_EQ(Record(0, 1).m_fPlayTicks, 2.0f);
  // Level 5 does not exist in a game of two, yet the slot's total still grows, from 1 to 3. The
  // call with mode 3 must add nothing to this record.
  world.fields.nCurrentLevel = 5;
  world.AddPlayTime(0, 0);
  world.AddPlayTime(3, 0);
  EXPECT_EQ(r.m_fPlayTicks, 3.0f);
}

}  // namespace
