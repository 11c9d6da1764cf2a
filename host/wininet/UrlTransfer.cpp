/*
 * Performs one HTTP GET with a private libcurl multi handle and hands the body out in blocking
 * reads. Start configures the request and pumps until the final reply's headers are in; Read then
 * drains the buffer and pumps again when it is empty. libcurl calls OnHeader and OnBody from
 * inside those pumps, on the caller's thread, so the shared members need no lock as long as one
 * thread uses the object. Start must come before Read and runs once per object. The outcome is
 * kept in finished_ and result_, and ErrorOf turns it into a WinINet code.
 */
#include "wininet/UrlTransfer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <wininet.h>

namespace host {

namespace {

// Above this many unread bytes the transfer pauses, so a huge body costs no memory.
const size_t kHighWater = 256 * 1024;
// One redirect more ends the transfer with CURLE_TOO_MANY_REDIRECTS, which ErrorOf reports as
// ERROR_HTTP_REDIRECT_FAILED.
const int kMaxRedirects = 10;
// The longest single wait in Pump before libcurl is driven and the deadline checked again.
const int kPollSliceMs = 100;

// The once_flag makes simultaneous first callers wait until the global setup has finished.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Just the data is folded to lowercase, so the prefix must be passed in lowercase.
bool StartsWithNoCase(const char* data, size_t n, const char* prefix) {
  size_t m = strlen(prefix);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    char c = data[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The status of a line "HTTP/x[.y] nnn ...", or 0.
int ParseStatus(const char* data, size_t n) {
  // Starts after the five characters of "HTTP/", which OnHeader has already matched. In "HTTP/1.1
  // 404 Not Found" the first loop stops at index 8, the second at 9, and the digits give 404.
  size_t i = 5;
  while (i < n && data[i] != ' ') ++i;
  while (i < n && data[i] == ' ') ++i;
  int status = 0;
  int digits = 0;
  for (; i < n && digits < 3 && data[i] >= '0' && data[i] <= '9'; ++i, ++digits) status = status * 10 + (data[i] - '0');
  // With fewer than three digits the 0 is below 200, so OnHeader treats the reply as interim and
  // keeps waiting.
  return digits == 3 ? status : 0;
}

bool IsFollowedRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// The easy handle leaves the multi handle before either is cleaned up. The header list goes last
// because libcurl uses it without copying it. Start may have failed at any step, hence the null
// checks.
UrlTransfer::~UrlTransfer() {
  if (attached_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
  curl_slist_free_all(headerList_);
}

// On a pause nothing is stored: libcurl keeps the chunk and delivers it again after the transfer
// resumes. The limit is tested before appending, so the buffer may pass it by one chunk: 262143
// unread bytes plus 16384 make 278527.
size_t UrlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  UrlTransfer* t = static_cast<UrlTransfer*>(self);
  size_t n = size * count;
  if (t->Buffered() >= kHighWater) {
    t->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Consumed bytes are dropped once they fill at least half the buffer, so no erase moves more
  // bytes than it frees. With 1000 bytes stored and 500 read, 500 are moved.
  if (t->readPos_ > 0 && t->readPos_ >= t->buffer_.size() / 2) {
    t->buffer_.erase(t->buffer_.begin(), t->buffer_.begin() + (std::ptrdiff_t)t->readPos_);
    t->readPos_ = 0;
  }
  t->buffer_.insert(t->buffer_.end(), data, data + n);
  return n;
}

// Sees the header lines of each reply in turn, redirects and interim ones included. Returning
// anything but n would make libcurl abort the transfer.
size_t UrlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  UrlTransfer* t = static_cast<UrlTransfer*>(self);
  size_t n = size * count;
  if (StartsWithNoCase(data, n, "http/")) {
    t->status_ = ParseStatus(data, n);
    // A new reply begins, and a Location left over from the previous one would make it look like a
    // redirect.
    t->sawLocation_ = false;
    t->sawReply_ = true;
  } else if (StartsWithNoCase(data, n, "location:")) {
    t->sawLocation_ = true;
  } else if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
    // An interim reply, or a redirect libcurl goes on to follow, is not the reply the caller reads.
    bool interim = t->status_ < 200;
    // A followed 302 with a Location leaves headersDone_ false and the 200 after it sets it. With
    // redirects off, or without a Location, the 302 itself is the final reply.
    bool followed = t->followRedirects_ && t->sawLocation_ && IsFollowedRedirect(t->status_);
    if (!interim && !followed) t->headersDone_ = true;
  }
  return n;
}

// Whatever a failed Start has allocated stays in the members for the destructor to free.
bool UrlTransfer::Start(const TransferSettings& settings, DWORD* error) {
  InitCurlOnce();
  followRedirects_ = settings.followRedirects;
  receiveMs_ = settings.receiveMs;
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  if (!easy_ || !multi_) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  for (const std::string& line : settings.headers) {
    // A failed append returns null and leaves the old list intact, so headerList_ is replaced
    // after success alone and never leaks.
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    if (!grown) {
      *error = ERROR_NOT_ENOUGH_MEMORY;
      return false;
    }
    headerList_ = grown;
  }

  bool ok = curl_easy_setopt(easy_, CURLOPT_URL, settings.url.c_str()) == CURLE_OK;
  // Nothing but http and https, neither asked for nor reached through a redirect.
  ok = ok && curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, (long)kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  ok = ok && curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, (long)settings.connectMs) == CURLE_OK;
  if (settings.hasAgent) ok = ok && curl_easy_setopt(easy_, CURLOPT_USERAGENT, settings.agent.c_str()) == CURLE_OK;
  if (headerList_) ok = ok && curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_) == CURLE_OK;
  switch (settings.proxyMode) {
    case ProxyMode::kNone:
      // An empty proxy overrides the environment's.
      ok = ok && curl_easy_setopt(easy_, CURLOPT_PROXY, "") == CURLE_OK;
      break;
    case ProxyMode::kNamed:
      ok = ok && curl_easy_setopt(easy_, CURLOPT_PROXY, settings.proxy.c_str()) == CURLE_OK;
      ok = ok && curl_easy_setopt(easy_, CURLOPT_NOPROXY, settings.noProxy.c_str()) == CURLE_OK;
      break;
    case ProxyMode::kEnvironment:
      // CURLOPT_PROXY stays unset here, so libcurl takes the proxy from the environment variables.
      ok = ok && curl_easy_setopt(easy_, CURLOPT_NOPROXY, settings.noProxy.c_str()) == CURLE_OK;
      break;
  }
  ok = ok && curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &UrlTransfer::OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &UrlTransfer::OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this) == CURLE_OK;
  if (!ok) {
    *error = ERROR_INTERNET_INTERNAL_ERROR;
    return false;
  }
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    *error = ERROR_INTERNET_INTERNAL_ERROR;
    return false;
  }
  attached_ = true;

  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(receiveMs_);
  if (!Pump([this] { return headersDone_; }, deadline)) {
    Abort(CURLE_OPERATION_TIMEDOUT);
    *error = ERROR_INTERNET_TIMEOUT;
    return false;
  }
  // A transfer that failed after its headers still counts as started. Its error stays in result_,
  // and Read reports it once the buffered bytes are gone.
  if (!headersDone_ && result_ != CURLE_OK) {
    *error = ErrorOf(result_);
    return false;
  }
  return true;
}

// One deadline covers the whole call, however many pumps it takes. Buffered bytes are handed out
// before finished_ is looked at, so data that came ahead of an end or an error is not lost.
bool UrlTransfer::Read(uint8_t* out, size_t want, size_t* got, DWORD* error) {
  *got = 0;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(receiveMs_);
  bool timedOut = false;
  while (*got < want) {
    size_t n = std::min(want - *got, Buffered());
    if (n > 0) {
      memcpy(out + *got, buffer_.data() + readPos_, n);
      *got += n;
      readPos_ += n;
      if (readPos_ == buffer_.size()) {
        buffer_.clear();
        readPos_ = 0;
      }
      continue;
    }
    if (finished_) break;
    if (paused_) {
      // Cleared before the call, because OnBody may set it again from inside; clearing it
      // afterwards would lose that pause and leave the transfer stuck.
      paused_ = false;
      // libcurl may hand the held bytes over (and pause again) inside this call.
      curl_easy_pause(easy_, CURLPAUSE_CONT);
      continue;
    }
    if (!Pump([this] { return Buffered() > 0 || paused_; }, deadline)) {
      timedOut = true;
      break;
    }
  }
  if (timedOut) Abort(CURLE_OPERATION_TIMEDOUT);
  // Bytes already gathered are reported as success even after a timeout or error. The next call
  // finds the buffer empty and returns the stored error.
  if (*got > 0) return true;
  if (finished_ && result_ != CURLE_OK) {
    *error = ErrorOf(result_);
    return false;
  }
  return true;
}

template <typename Ready>
bool UrlTransfer::Pump(Ready ready, Clock::time_point deadline) {
  for (;;) {
    if (ready() || finished_) return true;
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      // The failure becomes the transfer's result, so true is right: callers learn of it from
      // finished_ and result_.
      Abort(CURLE_FAILED_INIT);
      return true;
    }
    CollectEnd();
    if (ready() || finished_) return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // With 250 ms left the waits are at most 100, 100 and 50. A remainder under 1 ms is cut to 0
    // and raised to 1, which keeps the loop from spinning.
    int waitMs = (int)std::min<long long>(std::max<long long>(left, 1), kPollSliceMs);
    curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
  }
}

void UrlTransfer::CollectEnd() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
      finished_ = true;
      result_ = message->data.result;
    }
  }
}

// A result already recorded is kept, so a late timeout cannot replace it. Clearing attached_ stops
// the destructor from removing the handle a second time.
void UrlTransfer::Abort(CURLcode code) {
  if (!finished_) {
    finished_ = true;
    result_ = code;
  }
  if (attached_) {
    curl_multi_remove_handle(multi_, easy_);
    attached_ = false;
  }
}

DWORD UrlTransfer::ErrorOf(CURLcode code) const {
  switch (code) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // If a reply has already come, the first address was accepted and the refused scheme belongs
      // to a redirect's target.
      return sawReply_ ? ERROR_HTTP_REDIRECT_FAILED : ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return ERROR_INTERNET_SEC_INVALID_CERT;
    case CURLE_SSL_CONNECT_ERROR:
      return ERROR_INTERNET_SECURE_CHANNEL_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

}  // namespace host
