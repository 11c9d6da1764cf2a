// The blocking GET of the host's WinINet against a server on 127.0.0.1 started by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <wininet.h>

#include "LocalHttpServer.h"
#include "WideStrings.h"

namespace {

using Reply = LocalHttpServer::Reply;
using Clock = std::chrono::steady_clock;

// The read size used by most cases. A 20000-byte body needs two reads at this size, 16535 bytes
// and then 3465, so such a case crosses a read boundary, while a shorter body ends within the
// first read.
const DWORD kReplyLimit = 16535;

// Uses the steady clock, so a change of the system time cannot distort the time limits the tests
// check. The result is cut to whole milliseconds.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Gives each test its own server and its own list of sessions. The timeouts set on the null handle
// belong to the whole process rather than to the fixture, so they are saved before a test and put
// back after it.
class WinInetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Port 0 counts as a server that did not start. A fatal failure in SetUp keeps the test body
    // from running against it.
    ASSERT_NE(server_.Port(), 0);
    DWORD size = sizeof(DWORD);
    ASSERT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &savedConnect_, &size));
    // The size is both input and output of the query, so it is set again before the second call
    // instead of relying on what the first one left there.
    size = sizeof(DWORD);
    ASSERT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive_, &size));
    // A test that needs other limits calls SetTimeouts again before it opens anything.
    SetTimeouts(2000, 2000);
  }
  void TearDown() override {
    // Without this, a 300 ms limit left by one test would be saved by the next SetUp as if it were
    // the original value.
    InternetSetOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &savedConnect_, sizeof(DWORD));
    InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive_, sizeof(DWORD));
    // Only sessions are listed here. A URL handle that a failed assertion left open goes away with
    // the session it was opened from.
    for (HINTERNET h : open_) InternetCloseHandle(h);
  }

  // The null handle makes these the defaults for sessions opened afterwards. A failed ASSERT
  // leaves only this helper, so the calling test carries on.
  static void SetTimeouts(DWORD connectMs, DWORD receiveMs) {
    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs));
    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs));
  }

  // A session closed by TearDown (closing it twice is harmless: the second close fails).
  HINTERNET Session(const WCHAR* agent = u"WebForm 1", DWORD access = INTERNET_OPEN_TYPE_PRECONFIG) {
    HINTERNET h = InternetOpenW(agent, access, nullptr, nullptr, 0);
    // A failed open is not recorded, so TearDown has only real handles to close. The caller still
    // gets the null and must check it.
    if (h) open_.push_back(h);
    return h;
  }

  // Opens a new session for every call, so a default changed just before is in force. Null means
  // that either the session or the URL failed to open; the tests read GetLastError straight
  // afterwards to tell why.
  HINTERNET Open(const std::u16string& url, DWORD flags = INTERNET_FLAG_RELOAD, const WCHAR* headers = nullptr) {
    HINTERNET session = Session();
    if (!session) return nullptr;
    // A header length of -1 tells WinINet to measure the null-terminated string itself; without
    // headers the length is 0.
    return InternetOpenUrlW(session, url.c_str(), headers, headers ? (DWORD)-1 : 0, flags, 0);
  }

  // Reads to the end in pieces; each read must fill its piece unless the body ends.
  static std::string ReadAll(HINTERNET url, DWORD piece, size_t limit = 64u << 20) {
    std::string body;
    std::vector<char> buffer(piece);
    for (;;) {
      // The marker shows whether the read wrote a count at all. A failing read leaves either the
      // marker or 0, and both end the loop; the EXPECT alone would not stop it.
      DWORD got = 0xDEADBEEF;
      EXPECT_TRUE(InternetReadFile(url, buffer.data(), piece, &got)) << GetLastError();
      if (got == 0 || got == 0xDEADBEEF) break;
      EXPECT_LE(got, piece);
      body.append(buffer.data(), got);
      // For the body "1" the first read returns 1 of 16535 bytes and the extra read must return 0.
      // A body that ends exactly on a piece boundary skips this branch and ends on the next pass,
      // when got is 0.
      if (got < piece) {
        // A short read is only allowed at the end.
        DWORD more = 1;
        // The count starts at 1 so that a call which succeeds without writing it is noticed.
        EXPECT_TRUE(InternetReadFile(url, buffer.data(), piece, &more));
        EXPECT_EQ(more, 0u);
        break;
      }
      // Keeps a body that never ends from filling memory. The check comes after appending, so the
      // result can exceed the limit by up to one piece.
      if (body.size() > limit) break;
    }
    return body;
  }

  LocalHttpServer server_;
  std::vector<HINTERNET> open_;
  DWORD savedConnect_ = 0;
  DWORD savedReceive_ = 0;
};

// The expected text is the reply's own body, so a row needs no separate expectation. The piece is
// the buffer size handed to ReadAll.
struct BodyCase {
  const char* name;
  Reply reply;
  DWORD piece;
};

// Slicing and chunking change only how the body travels. The body field keeps the plain text,
// which is what the reader must get back without any chunk framing.
Reply Sliced(std::string body, size_t slice, int delayMs, bool chunked = false) {
  Reply reply = LocalHttpServer::Answer(200, std::move(body));
  reply.sliceBytes = slice;
  reply.sliceDelayMs = delayMs;
  reply.chunked = chunked;
  return reply;
}

TEST_F(WinInetTest, BodiesArriveWholeWhateverTheirStatusOrFraming) {
  const BodyCase cases[] = {
      {"short", LocalHttpServer::Answer(200, "1"), kReplyLimit},
      {"empty", LocalHttpServer::Answer(200, ""), kReplyLimit},
      {"longer than one read", LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(20000)), kReplyLimit},
      {"server error keeps its body", LocalHttpServer::Answer(500, "database down"), kReplyLimit},
      {"not found keeps its body", LocalHttpServer::Answer(404, "<html>no such page</html>"), 7},
      {"chunked", Sliced(LocalHttpServer::PatternBody(50000), 7000, 0, true), 4096},
      {"dripped in slices is gathered", Sliced(LocalHttpServer::PatternBody(20000), 1000, 2), kReplyLimit},
      {"one byte at a time", LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(300)), 1},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is queued before the request that will consume it, so each case meets its own
    // answer.
    server_.Enqueue(c.reply);
    HINTERNET url = Open(server_.Url("/body"));
    ASSERT_NE(url, nullptr) << GetLastError();
    // ReadAll takes a short read as the end, so slow delivery must not show through: the body sent
    // in 1000-byte slices still has to fill the first 16535-byte read. The 25-byte not-found page
    // comes in reads of 7, 7, 7 and 4 bytes.
    EXPECT_EQ(ReadAll(url, c.piece), c.reply.body);
    EXPECT_TRUE(InternetCloseHandle(url));
  }
}

TEST_F(WinInetTest, TenMegabytesStreamThroughWithoutCutsOrLosses) {
  const size_t size = 10u << 20;
  server_.Enqueue(LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(size)));
  HINTERNET url = Open(server_.Url("/big"));
  ASSERT_NE(url, nullptr) << GetLastError();
  // Ten reads of 1 MiB come back full and an eleventh returns 0. The total stays well under
  // ReadAll's limit of 64 MiB.
  std::string body = ReadAll(url, 1u << 20);
  // The size is checked first because a wrong length is easy to read in a failure message. The
  // contents are then compared as a plain truth value, so a mismatch does not print megabytes of
  // text.
  ASSERT_EQ(body.size(), size);
  EXPECT_TRUE(body == LocalHttpServer::PatternBody(size));
}

TEST_F(WinInetTest, ClosingAfterOneReadOfAHugeBodyStopsTheTransfer) {
  server_.Enqueue(LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(10u << 20)));
  Clock::time_point start = Clock::now();
  HINTERNET url = Open(server_.Url("/big"));
  ASSERT_NE(url, nullptr) << GetLastError();
  std::vector<char> buffer(kReplyLimit);
  DWORD got = 0;
  ASSERT_TRUE(InternetReadFile(url, buffer.data(), kReplyLimit, &got));
  // Far more data than this is on its way, so the first read has to fill the buffer completely.
  EXPECT_EQ(got, kReplyLimit);
  EXPECT_EQ(std::string(buffer.data(), got), LocalHttpServer::PatternBody(kReplyLimit));
  EXPECT_TRUE(InternetCloseHandle(url));
  // The limit covers open, read and close together, so a close that waited for a slow transfer to
  // finish would exceed it.
  EXPECT_LT(MillisecondsSince(start), 1500);
  // The server handles the connection on its own schedule, so its record is looked at only after
  // this wait.
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  LocalHttpServer::Connection connection = server_.Connections()[0];
  // The client paused while nobody read, so the server could not push the whole body.
  EXPECT_TRUE(connection.clientLeftEarly);
  EXPECT_LT(connection.bodyBytesSent, 10u << 20);
}

// One row describes a request and what the server must have received. Both expected strings use
// empty for a header that must not be there.
struct RequestCase {
  const char* name;
  const WCHAR* agent;
  DWORD flags;
  const WCHAR* extraHeaders;
  std::string expectAgent;  // "" = no User-Agent at all
  bool expectNoCache;
  std::string expectExtra;  // value of X-Game, "" = none
};

TEST_F(WinInetTest, RequestCarriesTheAgentAndTheCacheBypass) {
  const RequestCase cases[] = {
      {"reload", u"WebForm 1", INTERNET_FLAG_RELOAD, nullptr, "WebForm 1", true, ""},
      {"cached allowed", u"WebForm 1", 0, nullptr, "WebForm 1", false, ""},
      {"no agent", nullptr, INTERNET_FLAG_RELOAD, nullptr, "", true, ""},
      {"extra headers", u"Other Agent/2", INTERNET_FLAG_RELOAD, u"X-Game: tarn\r\nX-Other: 1\r\n", "Other Agent/2",
       true, "tarn"},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    HINTERNET session = Session(c.agent);
    ASSERT_NE(session, nullptr);
    // The query part has to reach the server unchanged, which the target comparison below checks.
    std::u16string address = server_.Url("/set_score?user=a&time=12");
    HINTERNET url = InternetOpenUrlW(session, address.c_str(), c.extraHeaders, c.extraHeaders ? (DWORD)-1 : 0,
                                     c.flags, 0);
    ASSERT_NE(url, nullptr) << GetLastError();
    // The body is not needed: the open blocks until the reply has begun, so the request has
    // already been sent by now.
    InternetCloseHandle(url);
  }
  ASSERT_TRUE(server_.WaitForConnections(std::size(cases), 5000));
  std::vector<LocalHttpServer::Request> requests = server_.Requests();
  // Fatal on purpose, because the loop below uses the request number as an index into the cases.
  ASSERT_EQ(requests.size(), std::size(cases));
  // The requests were made one after another, so request i belongs to case i. An extra or repeated
  // request would shift the pairs, which the size check above rules out.
  for (size_t i = 0; i < requests.size(); ++i) {
    const RequestCase& c = cases[i];
    const LocalHttpServer::Request& r = requests[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/set_score?user=a&time=12");
    // Header gives an empty string for a missing header too, so only Has can tell an absent
    // User-Agent from one sent empty.
    EXPECT_EQ(r.Has("User-Agent"), !c.expectAgent.empty());
    EXPECT_EQ(r.Header("User-Agent"), c.expectAgent);
    EXPECT_EQ(r.Header("Cache-Control"), c.expectNoCache ? "no-cache" : "");
    EXPECT_EQ(r.Header("Pragma"), c.expectNoCache ? "no-cache" : "");
    EXPECT_EQ(r.Header("X-Game"), c.expectExtra);
  }
}

TEST_F(WinInetTest, AddressesAreEscapedWhereTheyCannotGoOutAsGiven) {
  // Three rules in one address: the space becomes %20, the letter U+00F6 becomes its two UTF-8
  // bytes %C3%B6, and the existing %41 is neither decoded to A nor escaped again to %2541.
  HINTERNET url = Open(WideFromBytes(server_.Origin()) + u"/set_user?name=Ann Lee&city=K\u00f6ln&ok=%41");
  ASSERT_NE(url, nullptr) << GetLastError();
  InternetCloseHandle(url);
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  EXPECT_EQ(server_.Requests()[0].target, "/set_user?name=Ann%20Lee&city=K%C3%B6ln&ok=%41");
}

TEST_F(WinInetTest, BadExtraHeadersAreRefused) {
  HINTERNET session = Session();
  std::u16string address = server_.Url("/");
  // One bad line refuses the whole block: the third case starts with a valid X-A header and still
  // fails because of the line after it.
  const WCHAR* const cases[] = {u"no colon here", u": empty name", u"X-A: 1\r\nbroken"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const WCHAR* headers = cases[i];
    EXPECT_EQ(InternetOpenUrlW(session, address.c_str(), headers, (DWORD)-1, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  }
}

TEST_F(WinInetTest, OnlyHttpAndHttpsAreFetched) {
  std::string hostPort = "127.0.0.1:" + std::to_string(server_.Port());
  struct Case {
    std::u16string url;
    DWORD error;
  };
  const Case cases[] = {
      {WideFromBytes("ftp://" + hostPort + "/"), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"file:///etc/hostname", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {WideFromBytes("gopher://" + hostPort + "/"), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {WideFromBytes("httpx://" + hostPort + "/"), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {WideFromBytes(hostPort + "/no-scheme"), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"/relative/path", ERROR_INTERNET_INVALID_URL},
      {u"", ERROR_INTERNET_INVALID_URL},
  };
  HINTERNET session = Session();
  for (const Case& c : cases) {
    // The addresses are plain ASCII, so narrowing them loses nothing. PrintToString adds quotes,
    // which keeps the empty address visible in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.url.begin(), c.url.end())));
    EXPECT_EQ(InternetOpenUrlW(session, c.url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(InternetOpenUrlW(session, nullptr, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_INVALID_URL);

  // The scheme is matched without case; and nothing above ever reached the server.
  HINTERNET url = InternetOpenUrlW(session, WideFromBytes("HTTP://" + hostPort + "/upper").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(url, nullptr) << GetLastError();
  InternetCloseHandle(url);
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  std::vector<LocalHttpServer::Connection> connections = server_.Connections();
  // Several refused addresses named this server's own port, so a single connection shows that they
  // were turned down before connecting.
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].request.target, "/upper");
}

TEST_F(WinInetTest, RedirectsAreFollowedToTheWebOnly) {
  std::string hostPort = "127.0.0.1:" + std::to_string(server_.Port());
  // The requests field counts what the server sees for a row: 2 when the redirect is followed, 1
  // when it is refused or handed to the caller.
  struct Case {
    const char* name;
    std::string location;
    DWORD flags;
    bool opens;
    DWORD error;
    std::string body;
    size_t requests;
  };
  const Case cases[] = {
      {"to http", "http://" + hostPort + "/next", INTERNET_FLAG_RELOAD, true, 0, "arrived", 2},
      {"to a file", "file:///etc/passwd", INTERNET_FLAG_RELOAD, false, ERROR_HTTP_REDIRECT_FAILED, "", 1},
      {"to ftp", "ftp://" + hostPort + "/", INTERNET_FLAG_RELOAD, false, ERROR_HTTP_REDIRECT_FAILED, "", 1},
      {"not followed when asked", "http://" + hostPort + "/next", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT,
       true, 0, "moved", 1},
  };
  size_t expectedRequests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply moved = LocalHttpServer::Answer(302, "moved");
    moved.headers.push_back("Location: " + c.location);
    server_.Enqueue(moved);
    // Queued only when a second request will come. Otherwise this reply would stay in the queue
    // and answer the next case's /start.
    if (c.requests == 2) server_.Enqueue(LocalHttpServer::Answer(200, "arrived"));
    HINTERNET url = Open(server_.Url("/start"), c.flags);
    // Added before the branch because a refused redirect has also cost one request. The rows add
    // up to 2 + 1 + 1 + 1 = 5.
    expectedRequests += c.requests;
    if (!c.opens) {
      EXPECT_EQ(url, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    ASSERT_NE(url, nullptr) << GetLastError();
    // When redirects are not followed, the caller gets the 302 reply itself and can read its body,
    // "moved".
    EXPECT_EQ(ReadAll(url, kReplyLimit), c.body);
    InternetCloseHandle(url);
  }
  ASSERT_TRUE(server_.WaitForConnections(expectedRequests, 5000));
  std::vector<LocalHttpServer::Request> requests = server_.Requests();
  ASSERT_EQ(requests.size(), expectedRequests);
  // The followed request keeps the agent and the cache bypass.
  EXPECT_EQ(requests[1].target, "/next");
  // Index 1 is the follow-up of the first row. This holds only while the followed redirect stays
  // first in the table.
  EXPECT_EQ(requests[1].Header("User-Agent"), "WebForm 1");
  EXPECT_EQ(requests[1].Header("Cache-Control"), "no-cache");
}

TEST_F(WinInetTest, ARedirectLoopEnds) {
  Reply loop = LocalHttpServer::Answer(302, "again");
  loop.headers.push_back("Location: " + server_.Origin() + "/loop");
  // With nothing queued, each request gets this reply, so /loop keeps pointing back to itself and
  // only the client can end the chain.
  server_.SetDefaultReply(loop);
  EXPECT_EQ(Open(server_.Url("/loop")), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_HTTP_REDIRECT_FAILED);
  // The first request and a bounded number of follow-ups.
  size_t requests = server_.Requests().size();
  // Two requests prove that the redirect was followed at least once. The upper bound of 21 allows
  // the first request and 20 follow-ups.
  EXPECT_GE(requests, 2u);
  EXPECT_LE(requests, 21u);
}

TEST_F(WinInetTest, HttpsSpeaksTlsAndNeverFallsBackToPlainText) {
  std::string address = "https://127.0.0.1:" + std::to_string(server_.Port()) + "/secret";
  EXPECT_EQ(Open(WideFromBytes(address)), nullptr);
  // The test server speaks plain HTTP, so the TLS handshake cannot succeed.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_SECURE_CHANNEL_ERROR);
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  // A connection was made, but the server could parse no request from it, so the address and
  // headers were not sent as readable HTTP.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(WinInetTest, AClosedPortFailsAtOnce) {
  uint16_t port = LocalHttpServer::ClosedPort();
  ASSERT_NE(port, 0);
  // Both schemes must report the same error: the TCP connection fails before TLS would begin, so
  // https may not turn it into a secure-channel error.
  for (const char* scheme : {"http", "https"}) {
    SCOPED_TRACE(scheme);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Open(WideFromBytes(std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/")), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_CANNOT_CONNECT);
    // The limit lies below the 2000 ms connect timeout, so a refusal that was merely waited out
    // would fail here.
    EXPECT_LT(MillisecondsSince(start), 1500);
  }
}

TEST_F(WinInetTest, ASilentServerTimesOutTheOpen) {
  // Only the receive limit is short. Connecting succeeds, and it is the wait for the reply headers
  // that must run out, still inside the open.
  SetTimeouts(2000, 300);
  server_.Enqueue(LocalHttpServer::NeverAnswer());
  Clock::time_point start = Clock::now();
  EXPECT_EQ(Open(server_.Url("/silent")), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_TIMEOUT);
  long long elapsed = MillisecondsSince(start);
  // The lower bound leaves 50 ms of slack below the 300 ms timeout for timer precision. The upper
  // bound shows that the default of 2000 ms was not the one used.
  EXPECT_GE(elapsed, 250);
  EXPECT_LT(elapsed, 2000);
  // The request itself went out.
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(WinInetTest, ReadsThatCannotCompleteFailAfterDeliveringWhatCame) {
  struct Case {
    const char* name;
    std::string body;
    bool hold;  // the server keeps the connection open without sending more
    DWORD error;
  };
  const Case cases[] = {
      {"headers then silence", "", true, ERROR_INTERNET_TIMEOUT},
      {"some bytes then silence", "abc", true, ERROR_INTERNET_TIMEOUT},
      {"headers then hang-up", "", false, ERROR_INTERNET_CONNECTION_RESET},
      {"some bytes then hang-up", "abc", false, ERROR_INTERNET_CONNECTION_RESET},
  };
  SetTimeouts(2000, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply reply = LocalHttpServer::Answer(200, c.body);
    // The reply promises 100 bytes but sends 0 or 3, so the body can never be complete. What
    // differs between the rows is whether the server then stays silent or hangs up.
    reply.declaredLength = 100;
    reply.holdAfterBody = c.hold;
    server_.Enqueue(reply);
    HINTERNET url = Open(server_.Url("/partial"));
    ASSERT_NE(url, nullptr) << GetLastError();
    char buffer[200];
    DWORD got = 0;
    // Bytes that did arrive are delivered first, as a successful short read of 3. The error is
    // kept for the next read.
    if (!c.body.empty()) {
      ASSERT_TRUE(InternetReadFile(url, buffer, sizeof buffer, &got));
      EXPECT_EQ(std::string(buffer, got), c.body);
    }
    // The failure is final and comes at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Clock::time_point start = Clock::now();
      // A failing read must set the count to 0, and the 77 reveals one that leaves it untouched.
      got = 77;
      EXPECT_FALSE(InternetReadFile(url, buffer, sizeof buffer, &got));
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(got, 0u);
      // Only the first read after silent headers may wait for the 300 ms timeout. With "abc" that
      // wait already happened in the successful read. All other failures must come within 200 ms,
      // which is less than a second timeout would take.
      EXPECT_LT(MillisecondsSince(start), c.hold && attempt == 0 && c.body.empty() ? 2000 : 200);
    }
    EXPECT_TRUE(InternetCloseHandle(url));
  }
}

TEST_F(WinInetTest, AUrlHandleTakesItsOwnReceiveTimeout) {
  SetTimeouts(2000, 5000);
  Reply reply = LocalHttpServer::Answer(200, "");
  reply.declaredLength = 10;
  reply.holdAfterBody = true;
  server_.Enqueue(reply);
  HINTERNET url = Open(server_.Url("/"));
  ASSERT_NE(url, nullptr) << GetLastError();
  DWORD shortMs = 200;
  // The option is set on a handle that is already open and must still govern its next read.
  ASSERT_TRUE(InternetSetOptionW(url, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortMs, sizeof shortMs));
  Clock::time_point start = Clock::now();
  char buffer[16];
  DWORD got = 0;
  EXPECT_FALSE(InternetReadFile(url, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_TIMEOUT);
  // The limit lies between the handle's 200 ms and the process-wide 5000 ms, so it shows which of
  // the two was applied.
  EXPECT_LT(MillisecondsSince(start), 2000);
  InternetCloseHandle(url);
}

TEST_F(WinInetTest, HandlesAreCheckedBeforeUse) {
  char buffer[16];
  DWORD got = 0;
  // Gives a non-null address of readable memory that no WinINet call returned as a handle.
  int notAHandle = 0;
  HINTERNET bogus = reinterpret_cast<HINTERNET>(&notAHandle);
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(InternetCloseHandle(bogus));
  EXPECT_FALSE(InternetReadFile(bogus, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(InternetOpenUrlW(bogus, server_.Url("/").c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  // Opened without the Session helper because the test closes it itself and checks the result.
  HINTERNET session = InternetOpenW(u"WebForm 1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(session, nullptr);
  // A live handle of the wrong kind has its own error, distinct from the one for something that is
  // no handle at all. The URL handle passed as a session below is the reverse case.
  EXPECT_FALSE(InternetReadFile(session, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  HINTERNET url = InternetOpenUrlW(session, server_.Url("/").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(url, nullptr) << GetLastError();
  EXPECT_EQ(InternetOpenUrlW(url, server_.Url("/").c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // The handle is valid here, so these two calls test the checks on the buffer and on the count
  // pointer alone.
  EXPECT_FALSE(InternetReadFile(url, nullptr, 4, &got));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(InternetReadFile(url, buffer, sizeof buffer, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

  // Closing the session closes the URL handle opened from it.
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_FALSE(InternetReadFile(url, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(InternetCloseHandle(url));
  EXPECT_FALSE(InternetCloseHandle(session));
}

TEST_F(WinInetTest, SessionsRefuseWhatTheyCannotDo) {
  EXPECT_EQ(InternetOpenW(u"a", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  // The value 2 is none of the named access types. The next call names the proxy type but gives no
  // proxy, which is refused as well.
  EXPECT_EQ(InternetOpenW(u"a", 2, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(InternetOpenW(u"a", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
  // A named proxy is not used for loopback addresses.
  HINTERNET session = InternetOpenW(u"a", INTERNET_OPEN_TYPE_PROXY, u"127.0.0.1:1", u"<local>", 0);
  ASSERT_NE(session, nullptr);
  // Added by hand because the Session helper cannot pass a proxy name.
  open_.push_back(session);
  // Had the proxy been used, the request would have gone to port 1 instead of the test server.
  HINTERNET url = InternetOpenUrlW(session, server_.Url("/direct").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(url, nullptr) << GetLastError();
  InternetCloseHandle(url);
}

TEST_F(WinInetTest, TimeoutOptionsAreKeptPerLevel) {
  DWORD value = 1234;
  DWORD size = sizeof value;
  // Set before the session is opened, so the session must start with this value.
  ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value));
  HINTERNET session = Session();
  // Cleared so that the 1234 from the set call cannot pass for a value the query returned.
  value = 0;
  ASSERT_TRUE(InternetQueryOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &size));
  EXPECT_EQ(value, 1234u);
  EXPECT_EQ(size, sizeof(DWORD));
  value = 777;
  ASSERT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  ASSERT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &size));
  EXPECT_EQ(value, 2000u);  // the session's value is its own

  // Zero is refused as a value although its length is right. The calls after it have a usable
  // value but a length of 2 bytes, then an unknown option number.
  value = 0;
  EXPECT_FALSE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  value = 10;
  EXPECT_FALSE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_BAD_OPTION_LENGTH);
  EXPECT_FALSE(InternetSetOptionW(nullptr, 999, &value, sizeof value));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_INVALID_OPTION);
  // A buffer that is too small makes the query fail and write back the size it needs, so 2 becomes
  // 4.
  size = 2;
  EXPECT_FALSE(InternetQueryOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &size));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, sizeof(DWORD));
}

}  // namespace
