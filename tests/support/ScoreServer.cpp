/*
 * Queues the slow and the cut replies on the local HTTP server and reads its recorded requests
 * back. Query and SignedPart both index a fresh list from Targets, so the same i means the same
 * request in each. An index past the last request gives an empty result.
 */
#include "ScoreServer.h"

void ScoreServer::ReplySlowly(const std::string& body, int sliceDelayMs) {
  LocalHttpServer::Reply reply = LocalHttpServer::Answer(200, body);
  reply.sliceBytes = 1;
  reply.sliceDelayMs = sliceDelayMs;
  http.Enqueue(reply);
}

void ScoreServer::ReplyCutShort(const std::string& body) {
  LocalHttpServer::Reply reply = LocalHttpServer::Answer(200, body);
  // Fifty bytes more than the body has, so the client is left waiting for the rest.
  reply.declaredLength = (int64_t)body.size() + 50;
  http.Enqueue(reply);
}

std::vector<std::string> ScoreServer::Targets() const {
  std::vector<std::string> targets;
  for (const LocalHttpServer::Request& request : http.Requests()) targets.push_back(request.target);
  return targets;
}

std::map<std::string, std::string> ScoreServer::Query(size_t i) const {
  std::map<std::string, std::string> query;
  const std::vector<std::string> targets = Targets();
  if (i >= targets.size()) return query;
  const std::string& target = targets[i];
  const size_t start = target.find('?');
  if (start == std::string::npos) return query;
  size_t at = start + 1;
  // After a closing '&' this runs once more on an empty pair, which has no '=' and is dropped. A
  // pair splits at its first '=', so "a=b=c" gives a the value "b=c", and a repeated name keeps
  // its last value.
  while (at <= target.size()) {
    size_t end = target.find('&', at);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(at, end - at);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos) query[pair.substr(0, equals)] = pair.substr(equals + 1);
    at = end + 1;
  }
  return query;
}

std::string ScoreServer::SignedPart(size_t i) const {
  const std::vector<std::string> targets = Targets();
  if (i >= targets.size()) return "";
  const std::string& target = targets[i];
  const size_t crc = target.find("&crc=");
  return crc == std::string::npos ? target : target.substr(0, crc);
}
