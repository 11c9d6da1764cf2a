/*
 * Registers a player account with a web service and uploads the scores of finished games, one
 * request at a time. BuildScoreQueue turns each unsent save slot into a ready request,
 * SendNextScore sends the head, and OnReply passes the answer to the handler chosen by m_nRequest.
 * A score reply removes the head, marks the slot if accepted and has the menu go on with the next.
 * Load must run before a send can work, and Unload before destruction, since the destructor frees
 * just the queue.
 */
#include "WebScoring.h"

#include <cstring>
#include <new>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "MD5.h"
#include "menu/MenuDialog.h"
#include "Modules.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "net/NetworkEngine.h"

namespace {

const WCHAR kSection[] = u"WEB_SCORING";

// Formats are built in twice the room a request may take, so that a cut text is always longer
// than a request may be and is refused rather than sent cut.
const size_t kBuildRoom = 2 * (WEB_REQUEST_MAX_UNITS + 1);

CHiddenObjectsWorld* GameWorldOf(SharedInfos* si) {
  return si ? dynamic_cast<CHiddenObjectsWorld*>(si->m_pWorld) : nullptr;
}

bool ReplyIs(const char* body, DWORD length, const char* expected) {
  // The length must match as well, so a body of 10, or a 1 followed by a line end, is not taken
  // for 1.
  return length == strlen(expected) && memcmp(body, expected, length) == 0;
}

// Appends a formatted piece; false once the text passes the room.
bool AppendFormat(WCHAR* text, size_t* pLength, const WCHAR* format, ...) {
  // Each piece starts at the end of the last and gets the room that is left. Callers must stop at
  // the first false, as the length may then have reached the end of the buffer.
  va_list args;
  va_start(args, format);
  *pLength += VFormatW(text + *pLength, kBuildRoom - *pLength, format, args);
  va_end(args);
  return *pLength < kBuildRoom - 1;
}

DWORD SecondsOf(const LevelTime& time) {
  // 1 hour, 2 minutes and 5 seconds of ticks give 5 + 120 + 3600 = 3725.
  return WholeSecondsOfTicks(time.m_fTicks) + 60u * time.m_byMinutes + 3600u * time.m_byHours;
}

}  // namespace

CWebScoring::CWebScoring(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos), m_pHttpClient(nullptr), m_nRequest(WEB_REQUEST_NONE), m_szCheckKey(), m_bReplied(false) {
  WideToUtf8(WEB_SCORING_DEFAULT_CHECK_KEY, m_szCheckKey, sizeof m_szCheckKey);
}

CWebScoring::~CWebScoring() { FreePending(); }

HRESULT CWebScoring::Load() {
  CWorld* world = m_pSharedInfos ? m_pSharedInfos->m_pWorld : nullptr;
  CManagedWorld* managed = dynamic_cast<CManagedWorld*>(world);
  if (managed && managed->m_pExternalParams) {
    WCHAR key[WEB_SCORING_CHECK_KEY_BYTES];
    managed->m_pExternalParams->GetString(kSection, u"CHECK_KEY", WEB_SCORING_DEFAULT_CHECK_KEY, key,
                                          WEB_SCORING_CHECK_KEY_BYTES);
    // An empty CHECK_KEY keeps the default set by the constructor.
    if (key[0]) WideToUtf8(key, m_szCheckKey, sizeof m_szCheckKey);
  }
  if (!world || !world->m_pNetworkEngine) return K_FAIL;
  m_pHttpClient = world->m_pNetworkEngine->CreateClientHTTP(&CWebScoring::ReplyCallback, this);
  return m_pHttpClient ? K_OK : K_FAIL;
}

HRESULT CWebScoring::Unload() {
  CWorld* world = m_pSharedInfos ? m_pSharedInfos->m_pWorld : nullptr;
  if (m_pHttpClient && world && world->m_pNetworkEngine) world->m_pNetworkEngine->ReleaseClientHTTP(m_pHttpClient);
  m_pHttpClient = nullptr;
  FreePending();
  return K_OK;
}

void CWebScoring::FreePending() {
  // Starts again from the head each time, as RemoveCurrent takes out the entry GetFirst has just
  // made current.
  for (void* entry = m_listPending.GetFirst(); entry; entry = m_listPending.GetFirst()) {
    m_listPending.RemoveCurrent();
    delete static_cast<PendingScore*>(entry);
  }
}

void CWebScoring::ReplyCallback(const BYTE* pData, DWORD dwLength, void* pUserData) {
  if (pUserData) static_cast<CWebScoring*>(pUserData)->OnReply(pData, dwLength);
}

void CWebScoring::ResetState() { m_nRequest = WEB_REQUEST_NONE; }

HRESULT CWebScoring::Send(const WCHAR* pszUrl, int nRequest) {
  if (!m_pHttpClient) return K_FAIL;
  // Both are set before Request because the reply may come inside it: OnReply picks its handler by
  // m_nRequest and sets m_bReplied.
  m_nRequest = nRequest;
  m_bReplied = false;
  const HRESULT sent = m_pHttpClient->Request(pszUrl);
  // A reply that came has had its say, whatever the send answers after it.
  if (m_bReplied) return K_OK;
  if (sent < 0) {
    m_nRequest = WEB_REQUEST_NONE;
    return K_FAIL;
  }
  // The send went through but no reply came. An empty one is delivered instead; it matches no
  // known answer, so the handler ends in the error dialog and the menu isn't left waiting.
  OnReply(nullptr, 0);
  return K_OK;
}

HRESULT CWebScoring::SendSetUser() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  WCHAR* url = m_pSharedInfos->m_szScratch;
  const size_t capacity = sizeof m_pSharedInfos->m_szScratch / sizeof(WCHAR);
  const size_t length = FormatW(url, capacity, u"%s?action=set_user&login=%s&password=%s&email=%s",
                                data->m_szWebScoringServerUrl, data->m_szWebLogin, data->m_szWebPassword,
                                data->m_szWebEmail);
  // A length of capacity - 1 or more may mean a cut text, which is refused.
  HRESULT result = length < capacity - 1 ? Send(url, WEB_REQUEST_SET_USER) : K_FAIL;
  // The text held the password.
  memset(url, 0, capacity * sizeof(WCHAR));
  return result;
}

// A slot counts as unsent when it is finished, not yet uploaded and has a time for every level;
// one missing time holds the whole game back. With a level count of 0, which callers pass when
// there is no world, the times aren't looked at.
bool CWebScoring::IsUnsentScore(const SaveSlotRecord& record, int nMode, DWORD nLevelCount) {
  // Bonus play has no version on the service and is never saved.
  if (nMode != PLAY_MODE_STORY && nMode != PLAY_MODE_TIME_ATTACK) return false;
  if (!record.m_bFinished || record.m_bUploaded) return false;
  if (nLevelCount > 0 && !record.m_pLevelTimes) return false;
  // A level without a time has no score to send.
  for (DWORD i = 0; i < nLevelCount; ++i) {
    const LevelTime& t = record.m_pLevelTimes[i];
    if (IsNoTime(t.m_fTicks, t.m_byMinutes, t.m_byHours)) return false;
  }
  return true;
}

bool CWebScoring::HasUnsentScores() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  const DWORD levels = world ? world->GetLevelCount() : 0;
  for (int mode = 0; mode < SAVE_MODE_COUNT; ++mode)
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
      if (IsUnsentScore(data->m_saveSlots[mode][slot], mode, levels)) return true;
  return false;
}

void CWebScoring::BuildScoreQueue() {
  // Old entries go first, so a rebuild can't queue a score twice.
  FreePending();
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  const DWORD levels = world ? world->GetLevelCount() : 0;
  for (int mode = 0; mode < SAVE_MODE_COUNT; ++mode)
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
      if (!IsUnsentScore(data->m_saveSlots[mode][slot], mode, levels)) continue;
      PendingScore* entry = new (std::nothrow) PendingScore();
      // What is queued so far stays and can still be sent. A request that can't be built or added,
      // below, drops just its own entry.
      if (!entry) return;
      entry->nSlot = (BYTE)slot;
      entry->nMode = (BYTE)mode;
      if (BuildSetScoreUrl(slot, mode, entry->szRequest, WEB_REQUEST_MAX_UNITS + 1) < 0 ||
          m_listPending.AddTail(entry) < 0)
        delete entry;
    }
}

HRESULT CWebScoring::SendNextScore() {
  const PendingScore* first = static_cast<const PendingScore*>(m_listPending.GetFirst());
  if (!first) return K_FAIL;
  // The reply may rebuild the queue while the request is still being sent.
  WCHAR request[WEB_REQUEST_MAX_UNITS + 1];
  StrCopyW(request, WEB_REQUEST_MAX_UNITS + 1, first->szRequest);
  const HRESULT result = Send(request, WEB_REQUEST_SET_SCORE);
  memset(request, 0, sizeof request);
  return result;
}

void CWebScoring::PopScore(BYTE* pnSlot, BYTE* pnMode) {
  PendingScore* first = static_cast<PendingScore*>(m_listPending.GetFirst());
  // The outputs keep the caller's values when the queue is empty. OnSetScoreReply passes in 0xFF
  // for both, and its range check then leaves the slots alone.
  if (!first) return;
  m_listPending.RemoveCurrent();
  *pnSlot = first->nSlot;
  *pnMode = first->nMode;
  // The request text holds the password, so it is wiped before the memory is given back.
  memset(first, 0, sizeof *first);
  delete first;
}

// Writes the whole request or, on failure, an empty string. After the account fields come a score
// in seconds for each level, a mode for each level, the finish time and last the crc. Two story
// levels of 65 and 130 seconds give &score1=65&score2=130&mode1=story&mode2=story.
HRESULT CWebScoring::BuildSetScoreUrl(int nSlot, int nMode, WCHAR* pszOut, size_t nCapacity) {
  if (nCapacity > 0) pszOut[0] = 0;
  if (nSlot < 0 || nSlot >= SAVE_SLOT_COUNT || nMode < 0 || nMode > PLAY_MODE_TIME_ATTACK) return K_FAIL;
  const GameData* data = m_pSharedInfos->m_pGameData;
  const SaveSlotRecord& record = data->m_saveSlots[nMode][nSlot];
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  const DWORD levels = world ? world->GetLevelCount() : 0;
  const WCHAR* appName = world ? world->m_szAppName : u"";
  const int platform = world && world->m_iPlatform >= 0 && world->m_iPlatform < PLATFORM_COUNT ? world->m_iPlatform
                                                                                               : PLATFORM_WIN32;
  WCHAR* text = new (std::nothrow) WCHAR[kBuildRoom];
  if (!text) return K_FAIL;
  size_t length = 0;
  bool ok = AppendFormat(text, &length, u"%s?action=set_score&login=%s&password=%s&plateforme=%s&jeu=%s&version=%d",
                         data->m_szWebScoringServerUrl, data->m_szWebLogin, data->m_szWebPassword,
                         g_aPlatforms[platform].szKey, appName, data->m_anModeVersion[nMode]);
  for (DWORD i = 0; ok && i < levels && record.m_pLevelTimes; ++i)
    ok = AppendFormat(text, &length, u"&score%u=%u", i + 1, SecondsOf(record.m_pLevelTimes[i]));
  for (DWORD i = 0; ok && i < levels; ++i)
    ok = AppendFormat(text, &length, nMode == PLAY_MODE_STORY ? u"&mode%u=story" : u"&mode%u=timeattack", i + 1);
  ok = ok && AppendFormat(text, &length, u"&date=%04d-%02d-%02d_%02d%02d%02d", record.m_wFinishYear,
                          record.m_byFinishMonth, record.m_byFinishDay, record.m_byFinishHour,
                          record.m_byFinishMinute, record.m_byFinishSecond);
  WCHAR crc[2 * MD5_DIGEST_BYTES + 1];
  // The crc covers the text built so far, so a new field has to be appended above this line to be
  // included.
  if (ok) ComputeCrc(text, crc);
  ok = ok && AppendFormat(text, &length, u"&crc=%s", crc);
  // The length must stay below the capacity to leave room for the terminator.
  ok = ok && length <= WEB_REQUEST_MAX_UNITS && length < nCapacity;
  if (ok) StrCopyW(pszOut, nCapacity, text);
  memset(text, 0, kBuildRoom * sizeof(WCHAR));
  delete[] text;
  return ok ? K_OK : K_FAIL;
}

// Takes the MD5 of the UTF-8 check key followed by the request and writes it as 32 hex digits.
// Each unit of the request gives just its low byte, so 0x0141 counts as 0x41. The bytes go in by
// blocks of 256: 300 units are hashed as 256 and then 44.
void CWebScoring::ComputeCrc(const WCHAR* pszRequest, WCHAR* pszHex) {
  CMD5 md5;
  md5.Update(reinterpret_cast<const BYTE*>(m_szCheckKey), strlen(m_szCheckKey));
  BYTE narrow[256];
  size_t used = 0;
  for (const WCHAR* p = pszRequest; *p; ++p) {
    narrow[used++] = (BYTE)(*p & 0xFF);
    if (used == sizeof narrow) {
      md5.Update(narrow, used);
      used = 0;
    }
  }
  md5.Update(narrow, used);
  BYTE digest[MD5_DIGEST_BYTES];
  md5.Final(digest);
  char hex[2 * MD5_DIGEST_BYTES + 1];
  CMD5::ToHex(digest, hex);
  // The bound is inclusive so that the terminating 0 is copied too.
  for (int i = 0; i <= 2 * MD5_DIGEST_BYTES; ++i) pszHex[i] = (WCHAR)hex[i];
}

void CWebScoring::OnReply(const BYTE* pData, DWORD dwLength) {
  m_bReplied = true;
  const char* body = pData ? reinterpret_cast<const char*>(pData) : "";
  // Without data the length is forced to 0, so none of the ReplyIs tests can match or read past
  // the empty text.
  if (!pData) dwLength = 0;
  if (m_nRequest == WEB_REQUEST_SET_USER)
    OnSetUserReply(body, dwLength);
  else if (m_nRequest == WEB_REQUEST_SET_SCORE)
    OnSetScoreReply(body, dwLength);
}

void CWebScoring::OnSetUserReply(const char* pszBody, DWORD dwLength) {
  GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  CMenuDialog* menu = world ? world->GetMenuDialog() : nullptr;
  int dialog = eDialogWebError;
  if (ReplyIs(pszBody, dwLength, "1") || ReplyIs(pszBody, dwLength, "2")) {
    // Recorded before the menu is checked, so the registration holds even when there is no menu to
    // show the answer.
    data->m_bWebRegistered = 1;
    dialog = pszBody[0] == '1' ? eDialogAccountAccepted : eDialogAccountAccepted2;
  } else if (ReplyIs(pszBody, dwLength, "-1")) {
    dialog = eDialogLoginRefused;
  } else if (ReplyIs(pszBody, dwLength, "-2")) {
    dialog = eDialogEmailRefused;
  }
  if (!menu) return;
  menu->m_nWebStep = 0;
  menu->Show(dialog);
}

void CWebScoring::OnSetScoreReply(const char* pszBody, DWORD dwLength) {
  GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  CMenuDialog* menu = world ? world->GetMenuDialog() : nullptr;
  BYTE slot = 0xFF, mode = 0xFF;
  // The head is taken off whatever the answer, so a refused score can't block the queue. Its slot
  // stays unsent, and the next BuildScoreQueue picks it up again.
  PopScore(&slot, &mode);
  const bool accepted = ReplyIs(pszBody, dwLength, "1") || ReplyIs(pszBody, dwLength, "2");
  if (accepted) {
    if (slot < SAVE_SLOT_COUNT && mode < SAVE_MODE_COUNT) {
      data->m_saveSlots[mode][slot].m_bUploaded = 1;
      // Saved before the next upload starts, so a score already accepted keeps its mark if a later
      // one fails.
      if (world) world->SaveProfile(slot, mode);
    }
    // While entries remain the next upload starts without a dialog. The result is shown after the
    // last score, or at the first one that is not accepted.
    if (menu && m_listPending.GetFirst()) {
      menu->StartScoreUpload();
      return;
    }
  }
  if (!menu) return;
  menu->m_nWebStep = 0;
  if (accepted)
    menu->Show(eDialogUploadDone);
  else if (ReplyIs(pszBody, dwLength, "-1") || ReplyIs(pszBody, dwLength, "-2") || ReplyIs(pszBody, dwLength, "-3"))
    menu->Show(eDialogUploadRefused);
  else
    menu->Show(eDialogWebError);
}
