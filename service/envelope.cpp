/*
 * Builds replies and turns them into the JSON text of one of two envelopes. A payload arrives
 * either as a value tree or as JSON already written, and WriteEnvelope picks its path by which one
 * is filled. Both paths give the same keys for the same kind.
 */
#include "service/envelope.h"

#include <json/writer.h>

#include "service/json_text.h"
#include "service/protocol.h"

namespace talvo::service {

Reply Reply::Ok(Json::Value payload) {
  Reply reply;
  reply.payload = std::move(payload);
  return reply;
}

Reply Reply::OkText(std::string json) {
  Reply reply;
  reply.payload_text = std::move(json);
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
  // An empty payload_text falls through to the tree, so OkText("") is written with a null payload.
  if (reply.ok && !reply.payload_text.empty()) {
    // The keys in the order the tree's writer sorts them.
    JsonText text;
    text.Reserve(reply.payload_text.size() + 64);
    text.BeginObject();
    // Sorted order puts "data" before "mcode" and "msg", while "result" follows "code" and "msg",
    // hence the two separate places for the payload.
    if (room) text.Key(p::kKeyRoomData).Raw(reply.payload_text);
    text.Key(room ? p::kKeyRoomCode : p::kKeyCode).String(room ? p::kRoomCodeOk : p::kCodeOk);
    text.Key(p::kKeyMsg).String("");
    if (!room) text.Key(p::kKeyResult).Raw(reply.payload_text);
    return text.EndObject().Take();
  }
  Json::Value root(Json::objectValue);
  const std::string code_key(room ? p::kKeyRoomCode : p::kKeyCode);
  root[code_key] = reply.ok ? std::string(room ? p::kRoomCodeOk : p::kCodeOk) : reply.code;
  root[std::string(p::kKeyMsg)] = reply.ok ? std::string() : reply.msg;
  // A failure carries no payload key at all, not even a null one.
  if (reply.ok) root[std::string(room ? p::kKeyRoomData : p::kKeyResult)] = std::move(reply.payload);
  return WriteJson(root);
}

}  // namespace talvo::service
