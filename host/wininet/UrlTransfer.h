// One GET over libcurl, driven only while a WinINet call waits on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <windows.h>

namespace host {

enum class ProxyMode { kEnvironment, kNone, kNamed };

struct TransferSettings {
  std::string url;  // already checked to be http:// or https://
  bool hasAgent = false;
  std::string agent;
  std::vector<std::string> headers;  // complete "Name: value" lines
  ProxyMode proxyMode = ProxyMode::kEnvironment;
  std::string proxy;
  std::string noProxy;  // curl's comma-separated form, used with kNamed
  bool followRedirects = true;
  DWORD connectMs = 0;
  DWORD receiveMs = 0;
};

class UrlTransfer {
 public:
  UrlTransfer() = default;
  UrlTransfer(const UrlTransfer&) = delete;
  UrlTransfer& operator=(const UrlTransfer&) = delete;
  ~UrlTransfer();

  // Sends the request and waits for the final reply's headers. false with a WinINet error.
  bool Start(const TransferSettings& settings, DWORD* error);
  // Gathers up to `want` bytes: true with *got > 0, or *got == 0 at the end of the body;
  // false with a WinINet error once nothing more can come.
  bool Read(uint8_t* out, size_t want, size_t* got, DWORD* error);
  void SetReceiveTimeout(DWORD ms) { receiveMs_ = ms; }

 private:
  using Clock = std::chrono::steady_clock;

  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  // Drives libcurl until `ready` holds or the transfer ends (true), or the deadline passes.
  template <typename Ready>
  bool Pump(Ready ready, Clock::time_point deadline);
  void CollectEnd();
  // Ends the transfer here with this result and stops its traffic.
  void Abort(CURLcode code);
  size_t Buffered() const { return buffer_.size() - readPos_; }
  DWORD ErrorOf(CURLcode code) const;

  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  bool attached_ = false;
  bool followRedirects_ = true;
  DWORD receiveMs_ = 0;

  std::vector<uint8_t> buffer_;
  size_t readPos_ = 0;
  bool paused_ = false;

  int status_ = 0;  // of the reply whose headers are being read
  bool sawLocation_ = false;
  bool sawReply_ = false;
  bool headersDone_ = false;

  bool finished_ = false;
  CURLcode result_ = CURLE_OK;
};

}  // namespace host
