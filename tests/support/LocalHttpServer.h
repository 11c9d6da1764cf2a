// An HTTP server on 127.0.0.1 (a free port) for the network tests: one thread, one request per
// connection, replies scripted by the test. Every wait in it is bounded, and it stops with the
// object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LocalHttpServer {
 public:
  struct Reply {
    // false: read the request, record it and never answer.
    bool answer = true;
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::string body;
    bool chunked = false;
    // The Content-Length sent; -1 sends the body's size (no header when chunked).
    int64_t declaredLength = -1;
    // Writes the body in slices with a pause after each (0: all at once).
    size_t sliceBytes = 0;
    int sliceDelayMs = 0;
    // After the body, keep the connection open until the client goes.
    bool holdAfterBody = false;
  };

  struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    // The value of a header (name matched without case), or "" when absent.
    std::string Header(const std::string& name) const;
    bool Has(const std::string& name) const;
  };

  struct Connection {
    bool gotRequest = false;
    Request request;
    size_t bodyBytesSent = 0;
    bool clientLeftEarly = false;  // the client closed before the whole reply was written
  };

  static Reply Answer(int status, std::string body);
  static Reply NeverAnswer();
  // Byte i is 'a' + i % 26, so a test can check any slice of a long body.
  static std::string PatternBody(size_t size);
  // A port on 127.0.0.1 that nothing listens on.
  static uint16_t ClosedPort();

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // 0 when the server could not start.
  uint16_t Port() const { return port_; }
  std::string Origin() const;  // "http://127.0.0.1:port"
  std::u16string Url(const std::string& path) const;

  // Replies go out in the order given; when none is queued, the default one (200 "ok").
  void Enqueue(Reply reply);
  void SetDefaultReply(Reply reply);

  // Every request read so far, in order, listed before its reply goes out: a client that has
  // its answer finds its request here.
  std::vector<Request> Requests() const;
  std::vector<Connection> Connections() const;
  // Waits until `count` connections have been served to the end; false after timeoutMs.
  bool WaitForConnections(size_t count, int timeoutMs) const;

 private:
  void Run();
  void Serve(int fd);
  Reply NextReply();

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable served_;
  std::deque<Reply> queue_;
  Reply defaultReply_;
  std::vector<Connection> connections_;
  std::vector<Request> requests_;
};
