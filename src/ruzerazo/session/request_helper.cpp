/*
 * Sends the kick-out request for a room member and logs the outcome. SeverKickOut passes the api a
 * callback, and the reply comes back through OnSeverKickOut, which parses it and logs a failure.
 */
#include "ruzerazo/session/request_helper.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "ruzerazo/session/session_keys.h"

RequestHelper* RequestHelper::GetInstance() {
  // Built on the first call and shared by later ones, so the returned pointer is never null.
  static RequestHelper instance;
  return &instance;
}

void RequestHelper::SeverKickOut(const std::string& room_id, const std::string& user_token,
                                 const std::string& seat_index, const std::string& templet) {
  api::SeverKickOut(room_id, user_token, seat_index, templet,
                    ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                      OnSeverKickOut(ok, code, reply);
                    }));
}

void RequestHelper::OnSeverKickOut(bool ok, int response_code, const std::string& reply) {
  // Logged before parsing, so a reply that fails to parse is on record too; its text goes through
  // the secret masking first.
  QLOG_APP(session_keys::kLogSeverKickOut) << ok << response_code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  // A refused kick leaves the member where he was: the user is told, never left to guess.
  if (ParseReply(ok, reply, result, true, code, msg)) return;
  QLOG_ERR(session_keys::kLogSeverKickOutFailed) << response_code << code << msg;
}
