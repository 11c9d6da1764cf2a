// The score web service: registers the player's account, sends the times of every finished
// game with their check field, one request at a time, and answers each reply by opening the
// menu's result page.
#pragma once

#include <windows.h>

#include "List.h"
#include "ScreenElement.h"

class CNetworkClientHTTP;
struct SaveSlotRecord;

// A request longer than this (in characters, terminator excluded) is refused, never cut.
#define WEB_REQUEST_MAX_UNITS 4095
// The check key's default, when the external params give none.
#define WEB_SCORING_DEFAULT_CHECK_KEY u"Trn"
#define WEB_SCORING_CHECK_KEY_BYTES 32

// m_nRequest values.
#define WEB_REQUEST_NONE 0
#define WEB_REQUEST_SET_USER 1
#define WEB_REQUEST_SET_SCORE 2

struct PendingScore {
  WCHAR szRequest[WEB_REQUEST_MAX_UNITS + 1];
  BYTE nSlot;
  BYTE nMode;
};

class CWebScoring : public CScreenElement {
 public:
  explicit CWebScoring(SharedInfos* pSharedInfos);
  ~CWebScoring() override;

  // The HTTP client of the network module, and the check key from the external params.
  // 0x80000001 without a network module or when it refuses the client.
  HRESULT Load() override;
  // The client handed back and every pending entry freed.
  HRESULT Unload() override;

  static void ReplyCallback(const BYTE* pData, DWORD dwLength, void* pUserData);
  // The reply to the request in flight: the menu's result page, the queue and the records.
  void OnReply(const BYTE* pData, DWORD dwLength);
  void ResetState();

  // The account request; 0x80000001 with nothing in flight when it cannot be sent.
  HRESULT SendSetUser();
  // A finished game of a saved mode whose time the service has not accepted yet.
  bool HasUnsentScores();
  // One entry per such game: modes 0 and 1, slots 0 to 2 in each.
  void BuildScoreQueue();
  // The first entry's request; 0x80000001 with an empty queue or when it cannot be sent.
  HRESULT SendNextScore();
  // Takes the first entry off the queue; the outputs stay untouched when it is empty.
  void PopScore(BYTE* pnSlot, BYTE* pnMode);
  // The score request of a slot and mode into nCapacity units, "&crc=" and its check field
  // at the end. 0x80000001, out empty, when it would not fit in WEB_REQUEST_MAX_UNITS.
  HRESULT BuildSetScoreUrl(int nSlot, int nMode, WCHAR* pszOut, size_t nCapacity);
  // The 32 hex digits of MD5(check key, request narrowed to its low bytes).
  void ComputeCrc(const WCHAR* pszRequest, WCHAR* pszHex);

  // Whether that record is one the queue sends.
  static bool IsUnsentScore(const SaveSlotRecord& record, int nMode, DWORD nLevelCount);

  CNetworkClientHTTP* m_pHttpClient;
  int m_nRequest;
  CList m_listPending;
  char m_szCheckKey[WEB_SCORING_CHECK_KEY_BYTES];

 private:
  // The request sent through the client; a send that returns without its reply counts as an
  // error reply, so nothing waits for a reply that will never come.
  HRESULT Send(const WCHAR* pszUrl, int nRequest);
  void FreePending();
  void OnSetUserReply(const char* pszBody, DWORD dwLength);
  void OnSetScoreReply(const char* pszBody, DWORD dwLength);

  bool m_bReplied;
};
