/*
 * Checks the building of score and account requests, the queue of unsent games, and the handling
 * of the service's answers, first by direct calls and then through the menu's frame-by-frame steps
 * over real HTTP. The simpler cases feed reply bytes straight to the service object and need no
 * network. WebStepsTest adds the real network module and a local server, so a request leaves from
 * a menu Render and its reply moves the menu to the next page. Save records, menu and service
 * object share one world, and a finished game goes from its record to the queue, then into a URL,
 * and is marked uploaded once accepted.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wininet.h>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "network_wininet/NetworkEngineOS.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "Screenshot.h"
#include "ScoreServer.h"
#include "SharedInfos.h"
#include "WebScoring.h"
#include "WideStrings.h"
#include "WideText.h"
#include "menu/MenuDialog.h"

namespace {

// The world the score service answers: a level count, a menu that shows its pages by id, and
// the profile saves it is asked for.
class ScoreWorld : public CHiddenObjectsWorld {
 public:
  DWORD GetLevelCount() const override { return levels; }
  CMenuDialog* GetMenuDialog() const override { return menu; }
  // Records slot first, then mode, the reverse of the pairs Queue() returns. A saved {2, 0} is
  // therefore slot 2 of mode 0.
  HRESULT SaveProfile(int nSlot, DWORD nMode) override {
    saved.emplace_back(nSlot, nMode);
    return K_OK;
  }
  DWORD levels = 2;
  CMenuDialog* menu = nullptr;
  std::vector<std::pair<int, DWORD>> saved;
};

// The member order matters: menu and web are built from the world's shared infos, so world comes
// first and is destroyed last.
class WebScoringTest : public testing::Test {
 protected:
  void SetUp() override {
    si = world.m_pSharedInfos;
    data = si->m_pGameData;
    // The name, address, account, versions and key are fixed because the expected URLs are
    // compared as literal text.
    StrCopyW(world.m_szAppName, 32, u"Tarn");
    world.m_iPlatform = 0;
    world.menu = &menu;
    world.m_pWebScoring = &web;
    StrCopyW(data->m_szWebScoringServerUrl, MAX_PATH, u"http://scores.example.invalid/");
    StrCopyW(data->m_szWebLogin, 13, u"ann");
    StrCopyW(data->m_szWebPassword, 13, u"pw1");
    StrCopyW(data->m_szWebEmail, 33, u"ann@b.c");
    data->m_anModeVersion[0] = 3;
    data->m_anModeVersion[1] = 7;
    strcpy(web.m_szCheckKey, "K3x");
    for (int mode = 0; mode < SAVE_MODE_COUNT; ++mode)
      for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        // 400 levels is the largest count a case asks for, so reading times up to world.levels
        // stays inside the array. The record borrows the vector's storage, which must not be
        // resized afterwards.
        times[mode][slot].assign(400, LevelTime{45.0f, 0, 0});
        data->m_saveSlots[mode][slot].m_pLevelTimes = times[mode][slot].data();
      }
  }
  void TearDown() override {
    // The service lets go of its client while the network module is still there, since Connect
    // makes them in the opposite order.
    web.Unload();
    world.m_pWebScoring = nullptr;
    for (auto& row : data->m_saveSlots)
      for (SaveSlotRecord& record : row) record.m_pLevelTimes = nullptr;
    if (network) {
      network->Unload();
      world.m_pNetworkEngine = nullptr;
    }
  }
  // A finished game: level 1 in 1 h 2 min 900 ticks, the others 45 ticks each.
  SaveSlotRecord& Finish(int mode, int slot) {
    // Leaves m_bUploaded as it was, so a case that reuses a slot clears it itself. The returned
    // reference lets the caller spoil one field of an otherwise complete game.
    SaveSlotRecord& r = data->m_saveSlots[mode][slot];
    r.m_bInUse = r.m_bFinished = 1;
    r.m_wFinishYear = 2026;
    r.m_byFinishMonth = 3;
    r.m_byFinishDay = 4;
    r.m_byFinishHour = 5;
    r.m_byFinishMinute = 6;
    r.m_byFinishSecond = 7;
    r.m_pLevelTimes[0] = {900.0f, 2, 1};
    return r;
  }
  // Takes slot before mode, as BuildSetScoreUrl does, while Finish takes mode before slot. The
  // buffer has one unit beyond the limit for the terminating zero, and any result but K_OK is
  // reported as "refused".
  std::u16string ScoreUrl(int slot, int mode) {
    WCHAR url[WEB_REQUEST_MAX_UNITS + 1];
    if (web.BuildSetScoreUrl(slot, mode, url, WEB_REQUEST_MAX_UNITS + 1) != K_OK) return u"refused";
    return url;
  }
  // Copies the pending list as {mode, slot} pairs from first to last without changing it, so a
  // case can compare the sending order directly.
  std::vector<std::pair<int, int>> Queue() {
    std::vector<std::pair<int, int>> out;
    for (const ListNode* n = web.m_listPending.m_pFirst; n; n = n->pNext) {
      const PendingScore* p = static_cast<const PendingScore*>(n->pValue);
      out.emplace_back(p->nMode, p->nSlot);
    }
    return out;
  }
  // The real network module, the client made, and the service at the local server.
  void Connect() {
    network.reset(new CNetworkEngineOS(si));
    world.m_pNetworkEngine = network.get();
    // A failed ASSERT returns from this helper alone, not from its caller. WebStepsTest::SetUp
    // calls it last, so nothing there runs on after a failure.
    ASSERT_EQ(web.Load(), K_OK);
    StrCopyW(data->m_szWebScoringServerUrl, MAX_PATH, server.Address().c_str());
  }
  void Reply(int request, const std::string& body) {
    // OnReply judges the body by the request under way, so that is set by hand here. The length is
    // passed separately, which lets a body hold a zero byte or be empty.
    web.m_nRequest = request;
    web.OnReply(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size());
  }

  ScoreWorld world;
  SharedInfos* si = nullptr;
  GameData* data = nullptr;
  CMenuDialog menu{world.m_pSharedInfos};
  CWebScoring web{world.m_pSharedInfos};
  std::vector<LevelTime> times[SAVE_MODE_COUNT][SAVE_SLOT_COUNT];
  std::unique_ptr<CNetworkEngineOS> network;
  ScoreServer server;
};

// The scores are whole seconds at 30 ticks a second. Level 1 is 3600 + 120 + 900/30 = 3750, and
// level 2 is 45/30 = 1.5, cut to 1. Versions 3 and 7 come from the mode's entry in
// m_anModeVersion.
TEST_F(WebScoringTest, TheScoreRequestIsSignedOverItsWholeTextAndTheDateCounts) {
  Finish(0, 1);
  Finish(1, 2);
  EXPECT_EQ(ScoreUrl(1, 0),
            u"http://scores.example.invalid/?action=set_score&login=ann&password=pw1&plateforme=WIN32&jeu=Tarn"
            u"&version=3&score1=3750&score2=1&mode1=story&mode2=story&date=2026-03-04_050607"
            u"&crc=2bdca048086dfdb4fb2f24ab6262de8b");
  EXPECT_EQ(ScoreUrl(2, 1),
            u"http://scores.example.invalid/?action=set_score&login=ann&password=pw1&plateforme=WIN32&jeu=Tarn"
            u"&version=7&score1=3750&score2=1&mode1=timeattack&mode2=timeattack&date=2026-03-04_050607"
            u"&crc=339739690af68d5c02048d03b6252219");
  const std::u16string before = ScoreUrl(1, 0);
  data->m_saveSlots[0][1].m_byFinishSecond = 8;
  const std::u16string after = ScoreUrl(1, 0);
  // The crc is the last 32 characters of the URL. One second's difference in the finish date must
  // change it, which shows that the date is part of what is signed.
  EXPECT_NE(before.substr(before.size() - 32), after.substr(after.size() - 32));
}

// Each level adds its own score and mode to the URL, so the level count sets the length: 100
// levels fit and 400 do not. A game that cannot be sent whole must stay out of the queue as well.
TEST_F(WebScoringTest, ARequestTooLongIsRefusedWholeAndNeverQueued) {
  Finish(0, 0);
  world.levels = 100;
  const std::u16string fits = ScoreUrl(0, 0);
  EXPECT_NE(fits, u"refused");
  EXPECT_LE(fits.size(), (size_t)WEB_REQUEST_MAX_UNITS);
  world.levels = 400;
  EXPECT_EQ(ScoreUrl(0, 0), u"refused");
  web.BuildScoreQueue();
  EXPECT_TRUE(Queue().empty());
  // The account request too: a server address that leaves no room for it is never sent cut.
  StrCopyW(data->m_szWebScoringServerUrl, MAX_PATH, std::u16string(259, u'h').c_str());
  EXPECT_EQ(web.SendSetUser(), K_FAIL);
  EXPECT_EQ(web.m_nRequest, WEB_REQUEST_NONE);
}

// Five of the eight games touched must be left out or sorted: bonus play, one already uploaded,
// one with a level lacking a time, and one unfinished are dropped. The remaining three were
// finished out of order, so the expected list proves the sorting.
TEST_F(WebScoringTest, TheQueueSendsFinishedSavedGamesWithTimesInModeThenSlotOrder) {
  EXPECT_FALSE(web.HasUnsentScores());
  Finish(1, 0);
  Finish(0, 2);
  Finish(0, 0);
  Finish(2, 1);  // bonus play has no version on the service
  Finish(1, 1).m_bUploaded = 1;
  SaveSlotRecord& unplayed = Finish(1, 2);
  // Index 1 is the second of the world's two levels. A single missing time is enough to keep the
  // whole game out.
  SetNoTime(&unplayed.m_pLevelTimes[1].m_fTicks, &unplayed.m_pLevelTimes[1].m_byMinutes,
            &unplayed.m_pLevelTimes[1].m_byHours);
  data->m_saveSlots[0][1].m_bInUse = 1;  // in use, not finished
  web.BuildScoreQueue();
  EXPECT_EQ(Queue(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}}));
  EXPECT_TRUE(web.HasUnsentScores());
  // The queue still holds its three entries here, yet HasUnsentScores turns false, so it goes by
  // the records and not by the list. Building again then drops the stale entries.
  for (auto [mode, slot] : Queue()) data->m_saveSlots[mode][slot].m_bUploaded = 1;
  EXPECT_FALSE(web.HasUnsentScores());
  web.BuildScoreQueue();
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(web.SendNextScore(), K_FAIL);
  // 9 is a marker value: popping from an empty queue must leave both outputs untouched.
  BYTE slot = 9, mode = 9;
  web.PopScore(&slot, &mode);
  EXPECT_EQ(slot, 9);
  EXPECT_EQ(mode, 9);
}

// The body must match exactly, so a trailing newline or zero byte makes "1" a wrong reply. A score
// reply removes its entry whatever it says, but just "1" and "2" mark the game uploaded and save
// its profile. Account replies leave the queue alone.
TEST_F(WebScoringTest, EachReplyOpensItsPageAndActsOnTheQueueAndRecords) {
  struct Case {
    int request;
    std::string body;
    int dialog;
    bool registered;
    bool popped;
    bool uploaded;
  };
  const Case cases[] = {
      {WEB_REQUEST_SET_USER, "1", eDialogAccountAccepted, true, false, false},
      {WEB_REQUEST_SET_USER, "2", eDialogAccountAccepted2, true, false, false},
      {WEB_REQUEST_SET_USER, "-1", eDialogLoginRefused, false, false, false},
      {WEB_REQUEST_SET_USER, "-2", eDialogEmailRefused, false, false, false},
      {WEB_REQUEST_SET_USER, "-3", eDialogWebError, false, false, false},
      {WEB_REQUEST_SET_USER, "1\n", eDialogWebError, false, false, false},
      {WEB_REQUEST_SET_USER, "", eDialogWebError, false, false, false},
      {WEB_REQUEST_SET_USER, std::string("1\0", 2), eDialogWebError, false, false, false},
      {WEB_REQUEST_SET_SCORE, "1", eDialogUploadDone, false, true, true},
      {WEB_REQUEST_SET_SCORE, "2", eDialogUploadDone, false, true, true},
      {WEB_REQUEST_SET_SCORE, "-1", eDialogUploadRefused, false, true, false},
      {WEB_REQUEST_SET_SCORE, "-2", eDialogUploadRefused, false, true, false},
      {WEB_REQUEST_SET_SCORE, "-3", eDialogUploadRefused, false, true, false},
      {WEB_REQUEST_SET_SCORE, "-4", eDialogWebError, false, true, false},
      {WEB_REQUEST_SET_SCORE, "1\n", eDialogWebError, false, true, false},
      {WEB_REQUEST_SET_SCORE, "OK", eDialogWebError, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + " to request " + std::to_string(c.request));
    // The cases share one fixture, so what an earlier reply changed is put back first. One game is
    // queued, which lets an empty queue stand for a popped entry, and step 3 makes the later
    // return to 0 visible.
    data->m_bWebRegistered = 0;
    SaveSlotRecord& record = Finish(0, 1);
    record.m_bUploaded = 0;
    world.saved.clear();
    web.BuildScoreQueue();
    menu.Show(eDialogRegistering);
    menu.m_nWebStep = 3;
    Reply(c.request, c.body);
    EXPECT_EQ(menu.m_nDialogId, c.dialog);
    EXPECT_EQ(menu.m_nWebStep, 0);
    EXPECT_EQ(data->m_bWebRegistered, c.registered);
    EXPECT_EQ(Queue().empty(), c.popped);
    EXPECT_EQ(record.m_bUploaded, c.uploaded);
    using Saves = std::vector<std::pair<int, DWORD>>;
    const Saves expected = c.uploaded ? Saves{{1, 0}} : Saves{};
    EXPECT_EQ(world.saved, expected);
  }
}

// The accepted game {0, 0} leaves the queue and {1, 2} stays. The next request is not sent from
// inside the reply: the menu is put on step 4 with no request under way, and later frames carry on
// from there.
TEST_F(WebScoringTest, AnAcceptedScoreWithMoreToSendStartsTheNextUpload) {
  CNetworkEngine module(si);
  world.m_pNetworkEngine = &module;
  Finish(0, 0);
  Finish(1, 2);
  web.BuildScoreQueue();
  Reply(WEB_REQUEST_SET_SCORE, "1");
  EXPECT_EQ(menu.m_nDialogId, eDialogUploading);
  EXPECT_EQ(menu.m_nWebStep, 4);
  EXPECT_EQ(web.m_nRequest, WEB_REQUEST_NONE);
  EXPECT_EQ(Queue(), (std::vector<std::pair<int, int>>{{1, 2}}));
  // The module is local to this case and TearDown clears the pointer just for the fixture's own,
  // so it is cleared here.
  world.m_pNetworkEngine = nullptr;
}

TEST_F(WebScoringTest, ALoadWithoutANetworkModuleFails) {
  EXPECT_EQ(web.Load(), K_FAIL);
  EXPECT_EQ(web.m_pHttpClient, nullptr);
}

// The menu's web steps, one Render a frame, against the local service.
class WebStepsTest : public WebScoringTest {
 protected:
  void SetUp() override {
    WebScoringTest::SetUp();
    ASSERT_NE(server.http.Port(), 0);
    DWORD size = sizeof(DWORD);
    // A null handle addresses the process-wide WinINet default. It is kept for TearDown and cut to
    // 300 ms before the client is made, so the case with no reply ends quickly.
    ASSERT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive, &size));
    DWORD shortMs = 300;
    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortMs, sizeof shortMs));
    Connect();
  }
  void TearDown() override {
    // Without this the short wait would carry over to later tests in the same process.
    InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive, sizeof(DWORD));
    WebScoringTest::TearDown();
  }
  // Frames until the steps are idle; the frames it took, or -1 past the limit.
  int RunUntilIdle(int limit = 20) {
    for (int frame = 1; frame <= limit; ++frame) {
      menu.Render();
      if (menu.m_nWebStep == 0) return frame;
    }
    return -1;
  }
  DWORD savedReceive = 0;
};

TEST_F(WebStepsTest, AnAccountIsSentOnTheSecondFrameAndItsReplyEndsTheSteps) {
  server.Reply("1");
  menu.SetEmail(u"ann@b.c");
  EXPECT_EQ(menu.m_nDialogId, eDialogRegistering);
  EXPECT_EQ(menu.m_nWebStep, 1);
  // The first frame just moves from step 1 to 2, giving the page a frame before the send, which
  // holds up the second frame until the reply is in.
  menu.Render();
  EXPECT_EQ(menu.m_nWebStep, 2);
  EXPECT_TRUE(server.Targets().empty());
  // The reply comes inside the send: the step it leaves is never overwritten by the send's.
  menu.Render();
  EXPECT_EQ(menu.m_nWebStep, 0);
  EXPECT_EQ(menu.m_nDialogId, eDialogAccountAccepted);
  EXPECT_EQ(data->m_bWebRegistered, 1);
  ASSERT_EQ(server.Targets().size(), 1u);
  EXPECT_EQ(server.Targets()[0], "/score/?action=set_user&login=ann&password=pw1&email=ann@b.c");
}

// Story slot 2 goes before time attack slot 0, as the queue orders by mode first. The replies "1"
// and "2" both count as accepted, so both games end up marked and saved.
TEST_F(WebStepsTest, EveryUnsentScoreIsSentInTurnThenTheUploadIsDone) {
  Finish(0, 2);
  Finish(1, 0);
  server.Reply("1");
  server.ReplySlowly("2", 20);
  menu.StartScoreUpload();
  EXPECT_EQ(menu.m_nDialogId, eDialogUploading);
  EXPECT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(menu.m_nDialogId, eDialogUploadDone);
  EXPECT_EQ(data->m_saveSlots[0][2].m_bUploaded, 1);
  EXPECT_EQ(data->m_saveSlots[1][0].m_bUploaded, 1);
  EXPECT_EQ(world.saved, (std::vector<std::pair<int, DWORD>>{{2, 0}, {0, 1}}));
  // Stops here on a wrong count, because the lines below index both requests.
  ASSERT_EQ(server.Targets().size(), 2u);
  EXPECT_EQ(server.Query(0)["action"], "set_score");
  EXPECT_EQ(server.Query(0)["mode1"], "story");
  EXPECT_EQ(server.Query(1)["mode1"], "timeattack");
  EXPECT_EQ(server.Query(1)["score1"], "3750");
  EXPECT_EQ(server.Query(1)["crc"].size(), 32u);
  EXPECT_FALSE(web.HasUnsentScores());
}

TEST_F(WebStepsTest, NothingToSendShowsTheAccountPage) {
  menu.StartScoreUpload();
  EXPECT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(menu.m_nDialogId, eDialogWebRegistered);
  EXPECT_TRUE(server.Targets().empty());
}

// Five kinds of failure are tried for an account and for an upload, ten rounds in all. Each must
// end on the error page within the frame limit and leave the game unsent, so it can be offered
// again.
TEST_F(WebStepsTest, AFailedRequestOfAnyKindEndsTheStepsOnTheErrorPage) {
  struct Case {
    const char* name;
    void (*script)(ScoreServer&);
    bool closed;
  };
  const Case cases[] = {
      {"refused connection", [](ScoreServer&) {}, true},
      {"no reply in time", [](ScoreServer& s) { s.NeverReply(); }, false},
      {"headers, then a hang-up", [](ScoreServer& s) { s.ReplyCutShort(""); }, false},
      {"an empty reply", [](ScoreServer& s) { s.Reply(""); }, false},
      {"a wrong reply", [](ScoreServer& s) { s.Reply("<html>"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool upload : {false, true}) {
      SCOPED_TRACE(upload ? "upload" : "account");
      std::u16string address = server.Address();
      if (c.closed) address = WideFromBytes("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/");
      // Set anew in each round, so the closed port of the first case does not reach the later
      // ones.
      StrCopyW(data->m_szWebScoringServerUrl, MAX_PATH, address.c_str());
      c.script(server);
      web.ResetState();
      if (upload) {
        Finish(0, 0).m_bUploaded = 0;
        menu.StartScoreUpload();
      } else {
        menu.SetEmail(u"ann@b.c");
      }
      EXPECT_GT(RunUntilIdle(), 0);
      EXPECT_EQ(menu.m_nDialogId, eDialogWebError);
      EXPECT_EQ(data->m_saveSlots[0][0].m_bUploaded, 0);
    }
  }
}

// A half-visible fade (alpha 0.5) holds the menu on step 1 however many frames pass, and alpha 0
// lets it go on. The module is taken away at step 2, where the send would come, so the failure is
// met in the middle of the steps.
TEST_F(WebStepsTest, StepsWaitForTheScreenFadeAndFailWithoutANetworkModule) {
  menu.SetEmail(u"ann@b.c");
  CScreenshot fade(si);
  fade.m_fAlpha = 0.5f;
  world.m_pScreenshot = &fade;
  for (int frame = 0; frame < 3; ++frame) menu.Render();
  EXPECT_EQ(menu.m_nWebStep, 1);
  fade.m_fAlpha = 0.0f;
  menu.Render();
  EXPECT_EQ(menu.m_nWebStep, 2);
  world.m_pScreenshot = nullptr;
  world.m_pNetworkEngine = nullptr;
  menu.Render();
  EXPECT_EQ(menu.m_nWebStep, 0);
  EXPECT_EQ(menu.m_nDialogId, eDialogWebError);
  // Put back so that TearDown unloads the service with its module in place.
  world.m_pNetworkEngine = network.get();
}

}  // namespace
