// wininet: sessions and URL handles over UrlTransfer.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include <wininet.h>

#include "common/Utf.h"
#include "wininet/UrlTransfer.h"

namespace host {

namespace {

// A silent server must not hold the window thread for long.
const DWORD kDefaultConnectMs = 15000;
// Limits the wait for the headers and then each read separately, not the download as a whole.
const DWORD kDefaultReceiveMs = 30000;

// Tells which derived record a handle stands for; it must be checked before a static_cast to one.
enum class HandleKind { kSession, kUrl };

struct UrlRecord;

// The common base of what a HINTERNET points to. CloseRecord deletes through this type, so the
// destructor has to be virtual.
struct InternetRecord {
  explicit InternetRecord(HandleKind k) : kind(k) {}
  virtual ~InternetRecord() = default;
  HandleKind kind;
  DWORD connectMs = kDefaultConnectMs;
  DWORD receiveMs = kDefaultReceiveMs;
};

// Holds the settings that InternetOpenUrlW copies into each transfer. The children are its open
// URL records, which CloseRecord deletes together with the session.
struct SessionRecord : InternetRecord {
  SessionRecord() : InternetRecord(HandleKind::kSession) {}
  bool hasAgent = false;
  std::string agent;
  ProxyMode proxyMode = ProxyMode::kEnvironment;
  std::string proxy;
  std::string noProxy;
  std::vector<UrlRecord*> children;
};

// The session pointer stays null until the transfer has started, so a record whose Start failed
// can be deleted without unlinking it.
struct UrlRecord : InternetRecord {
  UrlRecord() : InternetRecord(HandleKind::kUrl) {}
  SessionRecord* session = nullptr;
  UrlTransfer transfer;
};

// Guards g_live, the two defaults and the sessions' child lists. It is not held while a transfer
// runs, so a slow server does not block calls on other handles.
std::mutex g_mutex;
std::unordered_set<InternetRecord*> g_live;
// Copied into a session when it opens; changing them later leaves existing sessions as they are.
DWORD g_defaultConnectMs = kDefaultConnectMs;
DWORD g_defaultReceiveMs = kDefaultReceiveMs;

// The live record behind a handle, or null (the handle is never dereferenced before).
InternetRecord* Find(HINTERNET handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_live.find(reinterpret_cast<InternetRecord*>(handle));
  return it == g_live.end() ? nullptr : *it;
}

// The handle is the address of the InternetRecord base. Find casts back to that same type, so the
// pointer in the set and the one in the handle must match exactly.
HINTERNET Publish(InternetRecord* record) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_live.insert(record);
  return reinterpret_cast<HINTERNET>(record);
}

// curl takes "*" as a wildcard when it is the whole list, so NoProxyList must not append names to
// it.
bool BypassesEverything(const std::string& list) { return list == "*"; }

// curl's no-proxy list: the environment's, with the loopback names added.
std::string NoProxyList(const std::string& base) {
  if (BypassesEverything(base)) return base;
  std::string list = base;
  if (!list.empty()) list += ',';
  list += "localhost,127.0.0.1,::1";
  return list;
}

// The lowercase name wins, and an empty value counts as unset, so NO_PROXY is then tried.
std::string EnvironmentNoProxy() {
  const char* value = getenv("no_proxy");
  if (!value || !*value) value = getenv("NO_PROXY");
  return value ? value : "";
}

// WinINet's bypass list ("a.b;*.c <local>") in curl's form ("a.b,.c,localhost,...").
std::string BypassToNoProxy(const std::string& bypass) {
  std::string list;
  size_t i = 0;
  while (i < bypass.size()) {
    while (i < bypass.size() && (bypass[i] == ';' || bypass[i] == ' ' || bypass[i] == ',')) ++i;
    size_t start = i;
    while (i < bypass.size() && bypass[i] != ';' && bypass[i] != ' ' && bypass[i] != ',') ++i;
    std::string entry = bypass.substr(start, i - start);
    // Separators at the end of the text leave an empty entry. "<local>" is dropped because
    // NoProxyList adds the loopback names whether or not it was given.
    if (entry.empty() || entry == "<local>") continue;
    // Removes the star and keeps the dot: "*.c" becomes ".c", which curl matches as a domain
    // suffix.
    if (entry.compare(0, 2, "*.") == 0) entry.erase(0, 1);
    if (!list.empty()) list += ',';
    list += entry;
  }
  return NoProxyList(list);
}

// Folds the address alone, so the scheme must be given in lowercase.
bool HasSchemeNoCase(const std::string& url, const char* scheme) {
  size_t n = strlen(scheme);
  if (url.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

// Spaces, controls and non-ASCII bytes become %XX; everything else is left as given, so an
// address already escaped goes out unchanged.
std::string EscapeUrl(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  // The unsigned type matters: a byte such as 0xC3 must compare as 195 and yield table indexes 12
  // and 3, giving "%C3". As a negative char it would index before the table.
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

// Splits the caller's extra header text into lines; false when a line is not "Name: value".
bool SplitHeaders(const std::string& text, std::vector<std::string>* lines) {
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    // A run of CR and LF counts as one break, so "A: 1\r\nB: 2" gives two lines and blank lines
    // vanish.
    i = end;
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    if (line.empty()) continue;
    size_t colon = line.find(':');
    // A line without a colon, or with nothing before it, fails the whole text. Lines accepted
    // earlier remain in the output, so the caller must discard it on failure.
    if (colon == 0 || colon == std::string::npos) return false;
    for (unsigned char c : line)
      if (c < 0x20 && c != '\t') return false;
    lines->push_back(line);
  }
  return true;
}

// Works in two steps: under the lock the records leave g_live, so Find can no longer return them;
// after it they are deleted. Closing a session takes its open URLs along, and their handles become
// invalid too. Closing a URL unlinks it from its session, which would otherwise delete it again
// later.
void CloseRecord(InternetRecord* record) {
  std::vector<InternetRecord*> doomed;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_live.erase(record);
    doomed.push_back(record);
    if (record->kind == HandleKind::kSession) {
      for (UrlRecord* child : static_cast<SessionRecord*>(record)->children) {
        g_live.erase(child);
        doomed.push_back(child);
      }
    } else if (SessionRecord* parent = static_cast<UrlRecord*>(record)->session) {
      auto& siblings = parent->children;
      for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == record) {
          siblings.erase(siblings.begin() + (std::ptrdiff_t)i);
          break;
        }
    }
  }
  // Runs without the lock, since ending a transfer can take libcurl some time. The session goes
  // before its children, which works because a URL record's destructor does not use its session
  // pointer.
  for (InternetRecord* r : doomed) delete r;
}

// Sets the last error itself, so the caller just returns FALSE. The copy uses memcpy because the
// buffer is untyped and may not be aligned for a DWORD.
bool ReadDwordOption(LPVOID buffer, DWORD length, DWORD* value) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (length != sizeof(DWORD)) {
    SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
    return false;
  }
  memcpy(value, buffer, sizeof(DWORD));
  return true;
}

}  // namespace

}  // namespace host

using namespace host;

HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR lpszProxyBypass,
                        DWORD dwFlags) {
  // Each call here blocks until it has its result, so an asynchronous session is refused at once.
  if (dwFlags & INTERNET_FLAG_ASYNC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Owned by the unique_ptr until Publish, so the error returns below free it.
  std::unique_ptr<SessionRecord> session(new (std::nothrow) SessionRecord());
  if (!session) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  switch (dwAccessType) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
      session->proxyMode = ProxyMode::kEnvironment;
      session->noProxy = NoProxyList(EnvironmentNoProxy());
      break;
    case INTERNET_OPEN_TYPE_DIRECT:
      // The bypass list stays empty, as a transfer without a proxy does not read it.
      session->proxyMode = ProxyMode::kNone;
      break;
    case INTERNET_OPEN_TYPE_PROXY:
      if (!lpszProxy || !*lpszProxy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      session->proxyMode = ProxyMode::kNamed;
      session->proxy = ToUtf8(lpszProxy);
      session->noProxy = BypassToNoProxy(lpszProxyBypass ? ToUtf8(lpszProxyBypass) : std::string());
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  // A null agent leaves hasAgent false, and the transfer then sets no User-Agent.
  if (lpszAgent) {
    session->hasAgent = true;
    session->agent = ToUtf8(lpszAgent);
    // A line break would end the header early and start another.
    for (char& c : session->agent)
      if ((unsigned char)c < 0x20) c = ' ';
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    session->connectMs = g_defaultConnectMs;
    session->receiveMs = g_defaultReceiveMs;
  }
  SetLastError(ERROR_SUCCESS);
  return Publish(session.release());
}

// Checks the handle and address, gathers the session's settings, then blocks until the final
// reply's headers arrive. The new handle becomes known to Find after that succeeds, so a failed
// open leaves nothing to close. An HTTP error status such as 404 is still a successful open.
HINTERNET InternetOpenUrlW(HINTERNET hInternet, LPCWSTR lpszUrl, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                           DWORD dwFlags, DWORD_PTR dwContext) {
  (void)dwContext;
  InternetRecord* record = Find(hInternet);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (record->kind != HandleKind::kSession) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  SessionRecord* session = static_cast<SessionRecord*>(record);
  if (!lpszUrl || !*lpszUrl) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }

  TransferSettings settings;
  settings.url = EscapeUrl(ToUtf8(lpszUrl));
  // Only the web is fetched: no local file or other scheme is ever opened from an address.
  if (!HasSchemeNoCase(settings.url, "http://") && !HasSchemeNoCase(settings.url, "https://")) {
    SetLastError(settings.url.find(':') == std::string::npos ? ERROR_INTERNET_INVALID_URL
                                                             : ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  if (lpszHeaders) {
    // A length of -1 marks zero-terminated text; any other value is the number of characters to
    // take.
    std::string text = dwHeadersLength == (DWORD)-1 ? ToUtf8(lpszHeaders) : ToUtf8(lpszHeaders, dwHeadersLength);
    if (!SplitHeaders(text, &settings.headers)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  if (dwFlags & INTERNET_FLAG_RELOAD) settings.headers.push_back("Cache-Control: no-cache");
  if (dwFlags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE)) settings.headers.push_back("Pragma: no-cache");
  settings.hasAgent = session->hasAgent;
  settings.agent = session->agent;
  settings.proxyMode = session->proxyMode;
  settings.proxy = session->proxy;
  settings.noProxy = session->noProxy;
  settings.followRedirects = !(dwFlags & INTERNET_FLAG_NO_AUTO_REDIRECT);
  settings.connectMs = session->connectMs;
  settings.receiveMs = session->receiveMs;

  std::unique_ptr<UrlRecord> url(new (std::nothrow) UrlRecord());
  if (!url) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Kept on the record as well, so that InternetQueryOptionW can report the limits this URL was
  // opened with.
  url->connectMs = settings.connectMs;
  url->receiveMs = settings.receiveMs;
  DWORD error = ERROR_SUCCESS;
  if (!url->transfer.Start(settings, &error)) {
    SetLastError(error);
    return nullptr;
  }
  url->session = session;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The session may not be closed while one of its own calls runs: handles have one user.
    session->children.push_back(url.get());
    g_live.insert(url.get());
  }
  SetLastError(ERROR_SUCCESS);
  // Goes through InternetRecord* so the handle holds the same address that was put in g_live.
  return reinterpret_cast<HINTERNET>(static_cast<InternetRecord*>(url.release()));
}

// TRUE with zero bytes marks the end of the body, provided some were asked for. The count is
// cleared before the handle is checked, so later failures report 0. A read may return fewer bytes
// than requested when the body ends or the time runs out.
BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead) {
  if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpdwNumberOfBytesRead = 0;
  InternetRecord* record = Find(hFile);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (record->kind != HandleKind::kUrl) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  // Returns before touching the transfer, so an empty request neither waits nor reveals a pending
  // error.
  if (dwNumberOfBytesToRead == 0) return TRUE;
  size_t got = 0;
  DWORD error = ERROR_SUCCESS;
  if (!static_cast<UrlRecord*>(record)->transfer.Read(static_cast<uint8_t*>(lpBuffer), dwNumberOfBytesToRead, &got,
                                                       &error)) {
    SetLastError(error);
    return FALSE;
  }
  *lpdwNumberOfBytesRead = (DWORD)got;
  return TRUE;
}

// Accepts both kinds of handle. A URL handle whose session was closed first is no longer live and
// fails here with ERROR_INVALID_HANDLE.
BOOL InternetCloseHandle(HINTERNET hInternet) {
  InternetRecord* record = Find(hInternet);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CloseRecord(record);
  return TRUE;
}

BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  if (dwOption != INTERNET_OPTION_CONNECT_TIMEOUT && dwOption != INTERNET_OPTION_RECEIVE_TIMEOUT) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  DWORD value = 0;
  if (!ReadDwordOption(lpBuffer, dwBufferLength, &value)) return FALSE;
  // No wait is ever unbounded.
  if (value == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool connect = dwOption == INTERNET_OPTION_CONNECT_TIMEOUT;
  // Without a handle the value becomes the default for sessions opened from now on.
  if (!hInternet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    (connect ? g_defaultConnectMs : g_defaultReceiveMs) = value;
    return TRUE;
  }
  // On a session the new limit reaches the URLs opened afterwards; those already open hold their
  // own copies.
  InternetRecord* record = Find(hInternet);
  if (!record) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  (connect ? record->connectMs : record->receiveMs) = value;
  // A connection already made keeps its connect limit; the reads to come use the new limit.
  if (record->kind == HandleKind::kUrl && !connect) static_cast<UrlRecord*>(record)->transfer.SetReceiveTimeout(value);
  return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) {
  if (dwOption != INTERNET_OPTION_CONNECT_TIMEOUT && dwOption != INTERNET_OPTION_RECEIVE_TIMEOUT) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  if (!lpdwBufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Lets a caller ask for the size first: a null or short buffer fails, but the length comes back
  // as 4.
  if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
    *lpdwBufferLength = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  bool connect = dwOption == INTERNET_OPTION_CONNECT_TIMEOUT;
  DWORD value = 0;
  // Mirrors InternetSetOptionW: no handle reads the defaults, a handle reads the record's own
  // value.
  if (!hInternet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    value = connect ? g_defaultConnectMs : g_defaultReceiveMs;
  } else {
    InternetRecord* record = Find(hInternet);
    if (!record) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    value = connect ? record->connectMs : record->receiveMs;
  }
  memcpy(lpBuffer, &value, sizeof value);
  *lpdwBufferLength = sizeof value;
  return TRUE;
}
