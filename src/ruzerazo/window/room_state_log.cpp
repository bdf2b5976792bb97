/*
 * Turns a room state reply into one short log line and suppresses repeats. RoomStateLog compares
 * the raw reply with the previous one under its mutex, and only a changed one is parsed and
 * summarized. The summary is built from counts, flags and the version, so no token gets into it.
 */
#include "ruzerazo/window/room_state_log.h"

#include <json/value.h>

#include "app/log/log_secrets.h"
#include "common/json/json_read.h"

namespace {

// The room-command service's envelope and the room state's members that the summary counts.
constexpr char kKeyStatus[] = "mcode";
constexpr char kKeyMessage[] = "msg";
constexpr char kKeyData[] = "data";
constexpr char kKeyVersion[] = "version";
constexpr char kKeySeats[] = "seatList";
constexpr char kKeyHostSeat[] = "masterSeat";
constexpr char kKeyToken[] = "token";
constexpr char kKeyWaiting[] = "waitingList";
constexpr char kKeyRadioWaiting[] = "radioWaitInfoList";
constexpr char kStatusOk[] = "200";

// Only whether the token is empty leaves this function, not its text.
bool IsTaken(const Json::Value& seat) { return !JsonString(seat, kKeyToken).empty(); }

// A missing or wrongly typed list counts as 0, so one odd section does not cost the whole summary.
Json::ArrayIndex Count(const Json::Value& list) { return list.isArray() ? list.size() : 0; }

}  // namespace

std::string SummarizeRoomStateReply(std::string_view reply) {
  Json::Value envelope;
  if (!ParseJsonObject(reply, envelope)) {
    return "not JSON, " + std::to_string(reply.size()) + " bytes";
  }
  const std::string status = JsonString(envelope, kKeyStatus);
  std::string summary = std::string(kKeyStatus) + " " + status;
  if (status != kStatusOk) {
    return summary + " " + kKeyMessage + " " + MaskSecretsForLog(JsonString(envelope, kKeyMessage));
  }
  const Json::Value& data = JsonMember(envelope, kKeyData);
  const Json::Value& seats = JsonMember(data, kKeySeats);
  Json::ArrayIndex taken = 0;
  // Iterating an object would walk its members and count them as seats, while Count would report 0
  // for it.
  if (seats.isArray()) {
    for (const Json::Value& seat : seats) taken += IsTaken(seat) ? 1 : 0;
  }
  summary += " version " + std::to_string(JsonInt(data, kKeyVersion));
  summary += " seats " + std::to_string(taken) + "/" + std::to_string(Count(seats));
  summary += " host " + std::to_string(IsTaken(JsonMember(data, kKeyHostSeat)) ? 1 : 0);
  summary += " waiting " + std::to_string(Count(JsonMember(data, kKeyWaiting)));
  summary += " radio_waiting " + std::to_string(Count(JsonMember(data, kKeyRadioWaiting)));
  return summary;
}

std::optional<std::string> RoomStateLog::LineFor(bool ok, int code, std::string_view reply) {
  {
    std::lock_guard lock(mutex_);
    // Without seen_, a first reply that equals the initial field values would be taken for a
    // repeat. The comparison covers the whole text, so a change the summary does not show still
    // gives a line.
    if (seen_ && ok == last_ok_ && code == last_code_ && reply == last_reply_) return std::nullopt;
    seen_ = true;
    last_ok_ = ok;
    last_code_ = code;
    // Copies the text, because the view may not outlive the call.
    last_reply_ = reply;
  }
  return SummarizeRoomStateReply(reply);
}
