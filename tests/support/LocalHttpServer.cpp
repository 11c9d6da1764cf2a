/*
 * Runs a scripted HTTP server on a background thread that handles one connection at a time. The
 * constructor binds a loopback socket and starts Run, which polls, accepts and passes each
 * connection to Serve. Serve reads one request, records it, takes the next reply and sends it with
 * the slicing, chunking or holding that the reply asks for. The caller's thread and the server
 * thread share the queue, the default reply and the records under mutex_. stop_ is atomic and is
 * checked between short polls, so the destructor can end the thread.
 */
#include "LocalHttpServer.h"
#include "WideStrings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// The longest single poll. stop_ is looked at between polls, so a waiting thread notices it after
// about this time.
const int kSliceMs = 20;
// Checked before each read, so the head can pass this limit by up to one chunk.
const size_t kMaxRequestBytes = 64 * 1024;
const int kRequestWaitMs = 5000;
// No connection is served for longer, whatever the client does.
const int kConnectionLimitMs = 30000;

// Changes ASCII letters only, whatever the locale, which is enough to compare header names.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Takes the head without its closing blank line. Only the two spaces of the first line are
// required: "GET /a HTTP/1.1" gives method "GET" and target "/a", and the version is not looked
// at. Header lines without a colon are skipped.
bool ParseRequest(const std::string& head, LocalHttpServer::Request* request) {
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  size_t space1 = first.find(' ');
  size_t space2 = first.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
  if (space1 == std::string::npos || space2 == std::string::npos) return false;
  request->method = first.substr(0, space1);
  request->target = first.substr(space1 + 1, space2 - space1 - 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    // After the last line this passes the end of the head, which ends the loop.
    pos = end + 2;
    // Only the first colon splits the line, so "Host: localhost:80" keeps its port in the value.
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return true;
}

// Built on the steady clock, so a change of the system time neither shortens nor extends a wait.
class Deadline {
 public:
  explicit Deadline(int ms) : end_(Clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return Clock::now() >= end_; }

 private:
  Clock::time_point end_;
};

}  // namespace

// When a header is repeated, the first one wins.
std::string LocalHttpServer::Request::Header(const std::string& name) const {
  std::string wanted = Lower(name);
  for (const auto& header : headers)
    if (Lower(header.first) == wanted) return header.second;
  return "";
}

// Tells a header with an empty value from a missing one, which Header cannot do.
bool LocalHttpServer::Request::Has(const std::string& name) const {
  std::string wanted = Lower(name);
  for (const auto& header : headers)
    if (Lower(header.first) == wanted) return true;
  return false;
}

LocalHttpServer::Reply LocalHttpServer::Answer(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.reason = status == 200 ? "OK" : "Status";
  reply.body = std::move(body);
  return reply;
}

LocalHttpServer::Reply LocalHttpServer::NeverAnswer() {
  Reply reply;
  reply.answer = false;
  return reply;
}

std::string LocalHttpServer::PatternBody(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = (char)('a' + i % 26);
  return body;
}

// Returns 0 when the socket, bind or getsockname call fails.
uint16_t LocalHttpServer::ClosedPort() {
  // A port the system just handed out and took back; nothing listens on it.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  uint16_t port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// On failure port_ stays 0 and no thread is started. The thread starts last, in the body, when the
// socket, the port, and the mutex and queue declared after thread_ are all ready for it.
LocalHttpServer::LocalHttpServer() : defaultReply_(Answer(200, "ok")) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system choose, so getsockname is needed to learn which port it
  // gave.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 8) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread(&LocalHttpServer::Run, this);
}

// The order matters: the thread must have ended before the socket is closed, or it could poll a
// closed descriptor or one since reused for something else.
LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) close(listenFd_);
}

std::string LocalHttpServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::u16string LocalHttpServer::Url(const std::string& path) const {
  std::string url = Origin() + path;
  return WideFromBytes(url);
}

void LocalHttpServer::Enqueue(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(reply));
}

void LocalHttpServer::SetDefaultReply(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultReply_ = std::move(reply);
}

// Returns a copy made under the lock, so the caller can read it while the server goes on
// recording.
std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<LocalHttpServer::Connection> LocalHttpServer::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

// Counts finished connections, including those that brought no valid request. The predicate is
// tested before waiting, so a count already reached returns at once.
bool LocalHttpServer::WaitForConnections(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return served_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_.size() >= count; });
}

// A queued reply is used up, while the default is copied and stays for later requests.
LocalHttpServer::Reply LocalHttpServer::NextReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return defaultReply_;
  Reply reply = std::move(queue_.front());
  queue_.pop_front();
  return reply;
}

void LocalHttpServer::Run() {
  while (!stop_) {
    pollfd waiting{listenFd_, POLLIN, 0};
    // A timeout and a failed poll both lead back to the stop_ check.
    if (poll(&waiting, 1, kSliceMs) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    close(fd);
  }
}

// Run keeps ownership of fd and closes it after this returns.
void LocalHttpServer::Serve(int fd) {
  Connection connection;
  Deadline connectionEnd(kConnectionLimitMs);

  // Waits for the socket to be ready in `events`; false when stopping, out of time or closed.
  auto waitFor = [&](short events) {
    while (!stop_ && !connectionEnd.Passed()) {
      pollfd p{fd, events, 0};
      int n = poll(&p, 1, kSliceMs);
      if (n < 0 && errno != EINTR) return false;
      // A hangup alone still counts as ready, so the recv or send that follows is what reports the
      // end.
      if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 || (p.revents & events) != 0;
    }
    return false;
  };
  // Blocks until the client goes (or the server stops).
  auto holdUntilClientLeaves = [&] {
    char sink[4096];
    while (waitFor(POLLIN)) {
      // What the client still sends is read and thrown away; a result of 0 or less means it has
      // gone.
      ssize_t n = recv(fd, sink, sizeof sink, 0);
      if (n <= 0) return;
    }
  };
  // Returns the bytes really sent, so a caller finds a broken send by comparing with size, and a
  // partial body can still be counted.
  auto sendAll = [&](const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
      if (!waitFor(POLLOUT)) return sent;
      // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE could
      // end the whole test process.
      ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return sent;
      }
      sent += (size_t)n;
    }
    return sent;
  };

  std::string head;
  Deadline requestEnd(kRequestWaitMs);
  // The head may arrive in several pieces, so the search for the blank line runs over everything
  // read so far.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes && !requestEnd.Passed()) {
    if (!waitFor(POLLIN)) break;
    char chunk[4096];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    head.append(chunk, (size_t)n);
    // Not a request line (a TLS greeting, say): hang up rather than wait for more.
    if (head[0] < 'A' || head[0] > 'Z') break;
  }
  size_t headEnd = head.find("\r\n\r\n");
  if (headEnd != std::string::npos) connection.gotRequest = ParseRequest(head.substr(0, headEnd), &connection.request);

  if (connection.gotRequest) {
    {
      // The inner scope frees the mutex before NextReply locks it again; holding it across that
      // call would deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(connection.request);
    }
    Reply reply = NextReply();
    if (!reply.answer) {
      holdUntilClientLeaves();
    } else {
      std::string header = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
      header += "Connection: close\r\n";
      if (reply.chunked)
        header += "Transfer-Encoding: chunked\r\n";
      else
        header += "Content-Length: " +
                  std::to_string(reply.declaredLength >= 0 ? (uint64_t)reply.declaredLength : reply.body.size()) +
                  "\r\n";
      for (const std::string& line : reply.headers) header += line + "\r\n";
      header += "\r\n";
      bool ok = sendAll(header.data(), header.size()) == header.size();
      // An empty body makes slice 0, but the loop below is then never entered, so pos cannot get
      // stuck.
      size_t slice = reply.sliceBytes ? reply.sliceBytes : reply.body.size();
      for (size_t pos = 0; ok && pos < reply.body.size(); pos += slice) {
        size_t n = std::min(slice, reply.body.size() - pos);
        if (reply.chunked) {
          char size[32];
          // Chunk sizes are hexadecimal: a slice of 26 bytes is announced as "1a".
          snprintf(size, sizeof size, "%zx\r\n", n);
          ok = sendAll(size, strlen(size)) == strlen(size);
        }
        size_t sent = ok ? sendAll(reply.body.data() + pos, n) : 0;
        // Added before the check for a short send, so partial slices count too; headers and chunk
        // framing do not.
        connection.bodyBytesSent += sent;
        ok = ok && sent == n;
        if (ok && reply.chunked) ok = sendAll("\r\n", 2) == 2;
        // There is no pause after the last slice: 10 bytes in slices of 4 go out as 4, 4 and 2
        // with two pauses.
        if (ok && reply.sliceDelayMs > 0 && pos + n < reply.body.size())
          std::this_thread::sleep_for(std::chrono::milliseconds(reply.sliceDelayMs));
      }
      // A chunk of size 0 tells the client that the body is complete.
      if (ok && reply.chunked) ok = sendAll("0\r\n\r\n", 5) == 5;
      connection.clientLeftEarly = !ok;
      if (ok && reply.holdAfterBody) holdUntilClientLeaves();
    }
  }

  // Reached with or without a valid request, and only after any hold has ended, so
  // WaitForConnections does not count a connection that is still held open.
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.push_back(std::move(connection));
  served_.notify_all();
}
