#include "service/envelope.h"

#include <json/writer.h>

#include "service/protocol.h"

namespace talvo::service {

Reply Reply::Ok(Json::Value payload) {
  Reply reply;
  reply.payload = std::move(payload);
  return reply;
}

Reply Reply::Fail(std::string_view code, std::string_view msg) {
  Reply reply;
  reply.ok = false;
  reply.code = code;
  reply.msg = msg;
  return reply;
}

Reply Reply::Error(std::string_view code) { return Fail(code, code); }

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

std::string WriteEnvelope(EnvelopeKind kind, Reply reply) {
  namespace p = protocol;
  const bool room = kind == EnvelopeKind::kRoom;
  Json::Value root(Json::objectValue);
  const std::string code_key(room ? p::kKeyRoomCode : p::kKeyCode);
  root[code_key] = reply.ok ? std::string(room ? p::kRoomCodeOk : p::kCodeOk) : reply.code;
  root[std::string(p::kKeyMsg)] = reply.ok ? std::string() : reply.msg;
  if (reply.ok) root[std::string(room ? p::kKeyRoomData : p::kKeyResult)] = std::move(reply.payload);
  return WriteJson(root);
}

}  // namespace talvo::service
