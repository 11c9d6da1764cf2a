// A score service for the tests, on 127.0.0.1 at a port it picks: it answers each request
// with the reply the test queued (the service's short replies, or a wrong, slow, cut or
// missing one) and keeps every request with its query read apart.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "LocalHttpServer.h"

class ScoreServer {
 public:
  // "http://127.0.0.1:<port>/score/", the address the game's params would name.
  std::u16string Address() const { return http.Url("/score/"); }
  void Reply(const std::string& body) { http.Enqueue(LocalHttpServer::Answer(200, body)); }
  // The body in one-byte slices, that long apart.
  void ReplySlowly(const std::string& body, int sliceDelayMs);
  void NeverReply() { http.Enqueue(LocalHttpServer::NeverAnswer()); }
  // Promises more bytes than it sends, then hangs up.
  void ReplyCutShort(const std::string& body);

  // The target of every request so far, "/score/?action=...".
  std::vector<std::string> Targets() const;
  // The query of request i as name to value, read raw as the service receives it.
  std::map<std::string, std::string> Query(size_t i) const;
  // The query text of request i, without "&crc=" and its value.
  std::string SignedPart(size_t i) const;

  LocalHttpServer http;
};
