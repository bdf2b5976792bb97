/*
 * Turns a raw reply into a payload or a failure with an optional toast. Both public functions run
 * the same steps and differ only in the key names and success code they pass in. The transport
 * flag is tested first, then the JSON, then the code.
 */
#include "api/reply_parser.h"

#include "api/api_constants.h"
#include "api/toast.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"

namespace {

struct Envelope {
  const char* code_key;
  const char* ok_code;
  const char* payload_key;
};

bool ParseEnvelope(const Envelope& envelope, bool ok, const std::string& reply,
                   Json::Value& payload, bool show_toast, std::string& code, std::string& msg) {
  // On this failure and the next, code, msg and payload keep whatever the caller had in them.
  if (!ok) {
    if (show_toast) PostToast(api_protocol::kToastConnectionFailed);
    return false;
  }
  Json::Value root;
  if (!ParseJsonObject(reply, root)) {
    if (show_toast) PostToast(api_protocol::kToastBadReply);
    return false;
  }
  code = JsonString(root, envelope.code_key);
  if (code != envelope.ok_code) {
    msg = JsonString(root, api_protocol::kKeyMsg);
    // Guarantees some text to show: code "7" with no message gives msg "7".
    if (msg.empty()) msg = code;
    if (show_toast) PostToast(nbase::UTF8ToWide(msg));
    return false;
  }
  // The payload is written on success only.
  payload = JsonMember(root, envelope.payload_key);
  return true;
}

}  // namespace

bool ParseReply(bool ok, const std::string& reply, Json::Value& result, bool show_toast,
                std::string& code, std::string& msg) {
  static constexpr Envelope kMain{api_protocol::kKeyCode, api_protocol::kCodeOk,
                                  api_protocol::kKeyResult};
  return ParseEnvelope(kMain, ok, reply, result, show_toast, code, msg);
}

bool ParseRoomReply(bool ok, const std::string& reply, Json::Value& data, bool show_toast,
                    std::string& mcode, std::string& msg) {
  static constexpr Envelope kRoom{api_protocol::kKeyRoomCode, api_protocol::kRoomCodeOk,
                                  api_protocol::kKeyRoomData};
  return ParseEnvelope(kRoom, ok, reply, data, show_toast, mcode, msg);
}
