// The score service's reply as the web-score object reads it, for each request kind and a
// queue of finished games: the reply always ends the step on a result page or starts the next
// upload, and only an accepted score marks its game as sent.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WebScoring.h"
#include "menu/MenuDialog.h"
#include "net/NetworkEngine.h"

namespace {

class ReplyWorld : public CHiddenObjectsWorld {
 public:
  DWORD GetLevelCount() const override { return 2; }
  CMenuDialog* GetMenuDialog() const override { return menu; }
  HRESULT SaveProfile(int, DWORD) override {
    ++saves;
    return K_OK;
  }
  CMenuDialog* menu = nullptr;
  int saves = 0;
};

}  // namespace

// Byte 0: the request in flight (mod 3); byte 1: which of the six saved games are finished;
// the rest: the reply's body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ReplyWorld world;
  CNetworkEngine module(world.m_pSharedInfos);
  world.m_pNetworkEngine = &module;
  CMenuDialog menu(world.m_pSharedInfos);
  world.menu = &menu;
  CWebScoring web(world.m_pSharedInfos);
  world.m_pWebScoring = &web;
  GameData* d = world.m_pSharedInfos->m_pGameData;
  std::vector<LevelTime> times(SAVE_MODE_COUNT * SAVE_SLOT_COUNT * 2, LevelTime{30.0f, 1, 0});
  int finished = 0;
  for (int mode = 0; mode < SAVE_MODE_COUNT; ++mode)
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
      SaveSlotRecord& r = d->m_saveSlots[mode][slot];
      r.m_pLevelTimes = &times[2 * (mode * SAVE_SLOT_COUNT + slot)];
      r.m_bFinished = mode < 2 && (data[1] >> (mode * SAVE_SLOT_COUNT + slot)) & 1;
      finished += r.m_bFinished;
    }
  web.BuildScoreQueue();
  web.m_nRequest = data[0] % 3;
  menu.m_nWebStep = data[0] % 3 == WEB_REQUEST_SET_SCORE ? 6 : 3;
  const int dialogBefore = menu.m_nDialogId;
  web.OnReply(data + 2, (DWORD)(size - 2));

  int uploaded = 0;
  for (auto& row : d->m_saveSlots)
    for (SaveSlotRecord& r : row) {
      uploaded += r.m_bUploaded;
      FUZZ_CHECK(!r.m_bUploaded || r.m_bFinished);
      r.m_pLevelTimes = nullptr;
    }
  FUZZ_CHECK(uploaded <= 1 && world.saves == uploaded);
  FUZZ_CHECK(d->m_bWebRegistered <= 1);
  if (web.m_nRequest == WEB_REQUEST_NONE && data[0] % 3 == 0) FUZZ_CHECK(menu.m_nDialogId == dialogBefore);
  else if (menu.m_nWebStep == 4) FUZZ_CHECK(menu.m_nDialogId == eDialogUploading && uploaded == 1 && finished > 1);
  else FUZZ_CHECK(menu.m_nWebStep == 0 && menu.m_nDialogId >= eDialogUploadDone && menu.m_nDialogId <= eDialogWebError);
  world.m_pWebScoring = nullptr;
  world.m_pNetworkEngine = nullptr;
  return 0;
}
