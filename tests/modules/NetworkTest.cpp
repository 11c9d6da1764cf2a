// The network module and its HTTP client, against a server on 127.0.0.1 started by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wininet.h>

#include "LocalHttpServer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "net/NetworkEngine.h"
#include "network_wininet/NetworkClientHTTPOS.h"
#include "network_wininet/NetworkEngineOS.h"

namespace {

using Clock = std::chrono::steady_clock;
using Reply = LocalHttpServer::Reply;

// Longest body the tests expect the callback to be handed: a body of exactly 16535 bytes arrives
// whole, while one of 20000 bytes arrives as its first 16535.
const size_t kReplyLimit = 16535;

// The steady clock never steps back, so a change of the system time during a request cannot upset
// the time limits. Fractions of a millisecond are dropped.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The block comes from calloc, so it has to go back through free; delete would not match, and no
// destructor runs.
struct SharedInfosDeleter {
  void operator()(SharedInfos* si) const { free(si); }
};

// Zeroed memory gives every test the same start with no constructor run, which lets a test tell a
// pointer set by an engine from one left alone. An engine keeps using this pointer, so the owner
// must outlive it.
std::unique_ptr<SharedInfos, SharedInfosDeleter> MakeSharedInfos() {
  return std::unique_ptr<SharedInfos, SharedInfosDeleter>(static_cast<SharedInfos*>(calloc(1, sizeof(SharedInfos))));
}

// GetNext takes no position, so the walk moves the list's own cursor; don't call this in the
// middle of another walk over the same list. A null entry would end the count early.
size_t CountEntries(CList& list) {
  size_t n = 0;
  for (void* v = list.GetFirst(); v; v = list.GetNext()) ++n;
  return n;
}

// What the reply callback was handed.
struct Received {
  int calls = 0;
  std::string data;
  bool terminated = false;
};

// The user data must be the Received given when the client was created. The bytes are copied, so a
// test can compare them after Request has returned. The last line reads one byte past the stated
// length, which requires the caller's buffer to hold a terminator there.
void RecordReply(const BYTE* pData, DWORD dwLength, void* pUserData) {
  Received* received = static_cast<Received*>(pUserData);
  ++received->calls;
  received->data.assign(reinterpret_cast<const char*>(pData), dwLength);
  received->terminated = pData[dwLength] == 0;
}

TEST(NetworkEngineTest, TheBaseCreatesNothing) {
  auto si = MakeSharedInfos();
  CNetworkEngine engine(si.get());
  EXPECT_EQ(engine.Load(nullptr), K_OK);
  EXPECT_EQ(engine.CreateClientHTTP(RecordReply, nullptr), nullptr);
  EXPECT_EQ(engine.CreateClientTCP(), nullptr);
  EXPECT_EQ(engine.CreateServerTCP(), nullptr);
  EXPECT_EQ(engine.CreateClientUDP(), nullptr);
  EXPECT_EQ(engine.CreateServerUDP(), nullptr);
  CNetworkClientHTTP client(si.get());
  // A real client is passed here, so the failure comes from the base engine itself and not from a
  // null argument.
  EXPECT_EQ(engine.ReleaseClientHTTP(&client), K_FAIL);
  EXPECT_EQ(engine.ReleaseClientTCP(nullptr), K_FAIL);
  EXPECT_EQ(engine.ReleaseServerTCP(nullptr), K_FAIL);
  EXPECT_EQ(engine.ReleaseClientUDP(nullptr), K_FAIL);
  EXPECT_EQ(engine.ReleaseServerUDP(nullptr), K_FAIL);
  EXPECT_EQ(client.Request(u"http://127.0.0.1/"), K_FAIL);
  EXPECT_EQ(engine.Unload(), K_OK);
}

TEST(NetworkEngineTest, TheOsEnginePublishesItsDeviceRecordWhileItLives) {
  auto si = MakeSharedInfos();
  {
    // The inner scope ends the engine's life before the last check, while the shared infos are
    // still there to be inspected.
    CNetworkEngineOS engine(si.get());
    ASSERT_NE(si->m_pNetworkDeviceInfos, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(si->m_pNetworkDeviceInfos), 0u);
    EXPECT_EQ(engine.Load(nullptr), K_OK);
    EXPECT_EQ(engine.Unload(), K_OK);
  }
  EXPECT_EQ(si->m_pNetworkDeviceInfos, nullptr);
}

// One kind of object of the module, driven through the engine's own create and release.
struct KindCase {
  const char* name;
  // Objects travel as void pointers so that five unrelated classes fit one table. The pointer
  // always stands for the base class, since release casts it back to exactly that.
  std::function<void*(CNetworkEngineOS&)> create;
  std::function<HRESULT(CNetworkEngineOS&, void*)> release;
  // An object of the same kind that the engine never made.
  std::function<void*(SharedInfos*)> makeStranger;
  std::function<void(void*)> destroyStranger;
  // A pointer to member, not to a list: each case builds its own engine and picks the list out of
  // it with this.
  CList CNetworkEngine::*list;
};

// Leaf is named by the caller, Base is deduced from the create and release members. A Leaf is cast
// to Base before it becomes a void pointer, because the way back goes from void to Base and would
// give a wrong address if Base did not lie at the start of Leaf. The HTTP client can't use this
// helper, as its create call takes two arguments.
template <typename Leaf, typename Base>
KindCase Kind(const char* name, Base* (CNetworkEngine::*create)(), HRESULT (CNetworkEngine::*release)(Base*),
              CList CNetworkEngine::*list) {
  return {name,
          [create](CNetworkEngineOS& e) -> void* { return (e.*create)(); },
          [release](CNetworkEngineOS& e, void* p) { return (e.*release)(static_cast<Base*>(p)); },
          [](SharedInfos* si) -> void* { return static_cast<Base*>(new Leaf(si)); },
          [](void* p) { delete static_cast<Base*>(p); },
          list};
}

TEST(NetworkEngineTest, EveryKindIsListedUntilReleasedAndStrangersAreLeftAlone) {
  const KindCase cases[] = {
      {"http client",
       [](CNetworkEngineOS& e) -> void* { return e.CreateClientHTTP(RecordReply, nullptr); },
       [](CNetworkEngineOS& e, void* p) { return e.ReleaseClientHTTP(static_cast<CNetworkClientHTTP*>(p)); },
       [](SharedInfos* si) -> void* { return static_cast<CNetworkClientHTTP*>(new CNetworkClientHTTPOS(si)); },
       [](void* p) { delete static_cast<CNetworkClientHTTP*>(p); }, &CNetworkEngine::m_listNertworkClientHTTP},
      Kind<CNetworkClientTCPOS>("tcp client", &CNetworkEngine::CreateClientTCP, &CNetworkEngine::ReleaseClientTCP,
                                &CNetworkEngine::m_listNertworkClientTCP),
      Kind<CNetworkServerTCPOS>("tcp server", &CNetworkEngine::CreateServerTCP, &CNetworkEngine::ReleaseServerTCP,
                                &CNetworkEngine::m_listNertworkServerTCP),
      Kind<CNetworkClientUDPOS>("udp client", &CNetworkEngine::CreateClientUDP, &CNetworkEngine::ReleaseClientUDP,
                                &CNetworkEngine::m_listNertworkClientUDP),
      Kind<CNetworkServerUDPOS>("udp server", &CNetworkEngine::CreateServerUDP, &CNetworkEngine::ReleaseServerUDP,
                                &CNetworkEngine::m_listNertworkServerUDP),
  };
  auto si = MakeSharedInfos();
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    CNetworkEngineOS engine(si.get());
    CList& list = engine.*c.list;
    void* first = c.create(engine);
    void* second = c.create(engine);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountEntries(list), 2u);
    // Each object of the module sits in its own list only.
    for (CList* other : {&engine.m_listNertworkClientHTTP, &engine.m_listNertworkClientTCP,
                         &engine.m_listNertworkServerTCP, &engine.m_listNertworkClientUDP,
                         &engine.m_listNertworkServerUDP}) {
      if (other != &list) {
        EXPECT_EQ(CountEntries(*other), 0u);
      }
    }

    // Null is refused, yet a stranger below gets K_OK: success does not mean that anything was
    // found or removed, so the list counts carry the proof.
    EXPECT_EQ(c.release(engine, nullptr), K_FAIL);
    void* stranger = c.makeStranger(si.get());
    EXPECT_EQ(c.release(engine, stranger), K_OK);
    EXPECT_EQ(CountEntries(list), 2u);
    c.destroyStranger(stranger);  // still alive: the engine did not delete it

    EXPECT_EQ(c.release(engine, first), K_OK);
    EXPECT_EQ(CountEntries(list), 1u);
    // The count alone would also fit if the wrong entry had gone; the survivor has to be the
    // second object.
    EXPECT_EQ(list.GetFirst(), second);
    // A second release of the same object finds nothing.
    EXPECT_EQ(c.release(engine, first), K_OK);
    EXPECT_EQ(CountEntries(list), 1u);
    // Unload takes what was not released.
    EXPECT_EQ(engine.Unload(), K_OK);
    EXPECT_EQ(CountEntries(list), 0u);
  }
}

TEST(NetworkEngineTest, AnHttpClientKeepsItsCallbackAndUserData) {
  auto si = MakeSharedInfos();
  CNetworkEngineOS engine(si.get());
  // Only the address matters; the value is never read.
  int marker = 0;
  CNetworkClientHTTP* client = engine.CreateClientHTTP(RecordReply, &marker);
  ASSERT_NE(client, nullptr);
  EXPECT_NE(dynamic_cast<CNetworkClientHTTPOS*>(client), nullptr);
  EXPECT_EQ(client->m_pfCallback, &RecordReply);
  EXPECT_EQ(client->m_pUserData, &marker);
  EXPECT_EQ(client->m_pSharedInfos, si.get());
  CNetworkClientHTTP* silent = engine.CreateClientHTTP(nullptr, nullptr);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->m_pfCallback, nullptr);
  EXPECT_EQ(engine.Unload(), K_OK);
  EXPECT_EQ(CountEntries(engine.m_listNertworkClientHTTP), 0u);
}

// Runs each request against a fresh server, with a short receive timeout in force and one client
// that reports into received_.
class HttpRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    DWORD size = sizeof(DWORD);
    ASSERT_TRUE(InternetQueryOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive_, &size));
    // A silent server costs each test a fraction of a second only.
    DWORD shortMs = 300;
    // The null handle addresses the default setting instead of one session, so the change reaches
    // beyond this fixture and TearDown has to put the saved value back. It is set before the
    // client is created, so a session opened at any later point sees it.
    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortMs, sizeof shortMs));
    client_ = engine_.CreateClientHTTP(RecordReply, &received_);
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    InternetSetOptionW(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &savedReceive_, sizeof(DWORD));
    engine_.Unload();
  }

  // Declared before the engine because members are built in this order and destroyed in reverse:
  // the engine needs the shared infos both at its start and at its end.
  std::unique_ptr<SharedInfos, SharedInfosDeleter> si_ = MakeSharedInfos();
  CNetworkEngineOS engine_{si_.get()};
  CNetworkClientHTTP* client_ = nullptr;
  // The client holds this object's address, so tests reset it by assignment and never replace it.
  Received received_;
  LocalHttpServer server_;
  DWORD savedReceive_ = 0;
};

TEST_F(HttpRequestTest, TheReplyReachesTheCallbackCutAndTerminated) {
  struct Case {
    const char* name;
    Reply reply;
    std::string expected;
  };
  // 20000 bytes in slices of 700 make 28 full slices and one of 400. The limit falls inside the
  // 24th (23 x 700 = 16100, 24 x 700 = 16800), so the client must join many partial reads and cut
  // in mid-slice.
  Reply dripped = LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(20000));
  dripped.sliceBytes = 700;
  dripped.sliceDelayMs = 1;
  const Case cases[] = {
      {"short", LocalHttpServer::Answer(200, "1"), "1"},
      {"empty", LocalHttpServer::Answer(200, ""), ""},
      {"exactly the limit", LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(kReplyLimit)),
       LocalHttpServer::PatternBody(kReplyLimit)},
      {"longer than the limit", LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(20000)),
       LocalHttpServer::PatternBody(kReplyLimit)},
      {"arriving in slices", dripped, LocalHttpServer::PatternBody(kReplyLimit)},
      {"error status keeps its body", LocalHttpServer::Answer(500, "-1 server error"), "-1 server error"},
      {"ten megabytes", LocalHttpServer::Answer(200, LocalHttpServer::PatternBody(10u << 20)),
       LocalHttpServer::PatternBody(kReplyLimit)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received_ = Received();
    // The reply is queued first because Request returns only once the exchange is over; the checks
    // below read the result without waiting.
    server_.Enqueue(c.reply);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(client_->Request(server_.Url("/set_score?id=1").c_str()), K_OK);
    EXPECT_LT(MillisecondsSince(start), 2000);
    // Exactly one call for every case: an empty body is still reported, and a sliced one is not
    // reported piece by piece.
    EXPECT_EQ(received_.calls, 1);
    EXPECT_EQ(received_.data.size(), c.expected.size());
    // Compared as a plain condition so that a mismatch doesn't print thousands of bytes; the size
    // check above gives the useful number.
    EXPECT_TRUE(received_.data == c.expected);
    EXPECT_TRUE(received_.terminated);
  }
}

TEST_F(HttpRequestTest, TheServerSeesTheAgentAndTheCacheBypass) {
  ASSERT_EQ(client_->Request(server_.Url("/set_user?login=a").c_str()), K_OK);
  // Must succeed before the first recorded request is indexed, since the list could otherwise
  // still be empty.
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  LocalHttpServer::Request request = server_.Requests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/set_user?login=a");
  EXPECT_EQ(request.Header("User-Agent"), "WebForm 1");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
}

TEST_F(HttpRequestTest, AClientWithoutCallbackStillSends) {
  CNetworkClientHTTP* silent = engine_.CreateClientHTTP(nullptr, nullptr);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->Request(server_.Url("/ping").c_str()), K_OK);
  ASSERT_TRUE(server_.WaitForConnections(1, 5000));
  EXPECT_EQ(server_.Requests()[0].target, "/ping");
  // The fixture's own client shares the engine but made no request, so its record has to stay
  // untouched.
  EXPECT_EQ(received_.calls, 0);
}

TEST_F(HttpRequestTest, FailuresAreReportedAndNeverCallBack) {
  std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/";
  std::string here = "127.0.0.1:" + std::to_string(server_.Port());
  // Both replies promise 50 bytes and send none. This one keeps the connection open, so only the
  // receive timeout can end the wait; the other closes it, and the short body must count as a
  // failure, not as an empty reply.
  Reply headersOnly = LocalHttpServer::Answer(200, "");
  headersOnly.declaredLength = 50;
  headersOnly.holdAfterBody = true;
  Reply hangUp = LocalHttpServer::Answer(200, "");
  hangUp.declaredLength = 50;
  struct Case {
    const char* name;
    std::string url;
    // False where no request should reach the server: a reply queued there would stay behind and
    // answer a later case.
    bool queued;
    Reply reply;
  };
  const Case cases[] = {
      {"closed port", closed, false, {}},
      {"silent server", "http://" + here + "/silent", true, LocalHttpServer::NeverAnswer()},
      {"headers then silence", "http://" + here + "/stall", true, headersOnly},
      {"headers then hang-up", "http://" + here + "/cut", true, hangUp},
      {"not the web", "ftp://" + here + "/", false, {}},
      {"local file", "file:///etc/hostname", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received_ = Received();
    if (c.queued) server_.Enqueue(c.reply);
    // Widens byte by byte, which is right only because these addresses are plain ASCII.
    std::u16string url(c.url.begin(), c.url.end());
    Clock::time_point start = Clock::now();
    EXPECT_EQ(client_->Request(url.c_str()), K_FAIL);
    // Leaves ample room above the 300 ms receive timeout, yet fails if a silent server is waited
    // on for much longer.
    EXPECT_LT(MillisecondsSince(start), 2000);
    EXPECT_EQ(received_.calls, 0);
  }
  EXPECT_EQ(client_->Request(nullptr), K_FAIL);
  EXPECT_EQ(received_.calls, 0);
}

}  // namespace
