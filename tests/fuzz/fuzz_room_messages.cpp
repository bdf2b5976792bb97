// The room window's readers of what other members and the service send into a room, as the
// window hands them over: a chat-room message (text, or a custom message by its "type") from
// the service's account or a member, a member's entry notice with its extension, and a room
// command (the extension of notification 312) applied to the seats and wait lists.
// The first byte picks the road and the room's template; the rest is the text.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include <json/value.h>

#include "common/json/json_read.h"
#include "fuzz/fuzz_target.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/custom_message_dispatcher.h"
#include "ruzerazo/window/room_command_dispatcher.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ruzerazo/window/seat_board.h"
#include "ruzerazo/window/wait_lists.h"

namespace {

constexpr std::int64_t kRoom = 5000000001;
constexpr char kMe[] = "me";

class MessageWindow : public CustomMessageWindow {
 public:
  std::int64_t CurrentRoomId() const override { return kRoom; }
  std::string LocalToken() const override { return kMe; }
  void ShowToast(const std::wstring&) override {}
  void ShowSpeaker(const std::string&) override {}
  void CloseForViolation(const std::wstring&) override {}
  void AdminChanged(const Json::Value&, bool) override {}
  void PostRemoveFromWaitList(const std::string&) override {}
  void FetchRoomNotice() override {}
  void PostFetchRoomInfo() override {}
  void SetCharmTop(bool) override {}
  void SetRicherTop(bool) override {}
  void SetRoomPassword(const std::string&) override {}
  void CacheMember(const RoomMember& member) override { cache[member.token] = member; }
  bool IsCachedSuperManager(const std::string& token) override {
    const auto it = cache.find(token);
    return it != cache.end() && it->second.superManager == "1";
  }
  void AddOnlineMember(const RoomMember&) override {}

  std::map<std::string, RoomMember> cache;
};

class CommandWindow : public RoomCommandWindow {
 public:
  std::string MyToken() const override { return kMe; }
  bool IsSelfMale() const override { return true; }
  bool IsSelfHost() const override { return false; }
  bool Leaving() const override { return false; }
  int RoomTemplate() const override { return room_template; }
  bool GetMemberInfo(const std::string& token, RoomMember& member) override {
    const auto it = cache.find(token);
    if (it == cache.end()) return false;
    member = it->second;
    return true;
  }
  void FetchRoomInfo(bool) override {}
  void ShowToast(const std::wstring&) override {}
  void PostTip(const std::wstring&) override {}
  void SetSelfMicState(int) override {}
  void ShowSelfOffSeat() override {}
  void MuteMic(bool) override {}
  void SetMuteButtonText(const std::wstring&) override {}
  void UpdateSpeakRequestButton(const std::string&, int, const std::string&) override {}
  void SeatsChanged() override {}
  void WaitListsChanged() override {}
  void MemberSeated(const std::string&) override {}
  void EnterSection(int) override {}
  void UpdateStartButton() override {}
  void RefreshOrderNo(bool, bool) override {}
  void ChangeRoomInfo(const std::string&, const std::string&, const std::string&) override {}
  void ChangeTemplate(int value) override { room_template = value; }
  void StartHeartAnimation(int, int) override {}
  void ShowMatch(const SeatView&, const SeatView&) override {}

  int room_template = 1;
  std::map<std::string, RoomMember> cache;
};

void Drain(RoomMessageQueue& queue) {
  while (queue.Take()) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The window logs each message and command it drops on standard output; the fuzzer reports on
  // standard error, which stays.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string text(talvo_fuzz::Text(data + 1, size - 1));
  RoomMessageQueue queue;
  switch (pick % 4) {
    case 0:
    case 1: {  // a chat-room message: custom from the service or a member, or text
      MessageWindow window;
      CustomMessageDispatcher dispatcher(window, queue);
      nim_ruzerazo::RuzeRazoMessage msg;
      msg.msg_type_ = (pick & 0x10) ? nim_ruzerazo::kMsgTypeText : nim_ruzerazo::kMsgTypeCustom;
      msg.msg_attach_ = text;
      msg.msg_body_ = text;
      msg.from_id_ = pick % 4 == 0 ? kRoomServiceAccount : "member";
      dispatcher.OnReceiveMsg(kRoom, msg);
      dispatcher.OnSendMsgResult(kRoom, (pick & 0x20) ? 200 : 13004, msg);
      break;
    }
    case 2: {  // a member's entry and departure notices
      MessageWindow window;
      CustomMessageDispatcher dispatcher(window, queue);
      nim_ruzerazo::RuzeRazoNotification notice;
      notice.id_ = (pick & 0x10) ? 313 : 301;
      notice.operator_id_ = "member";
      notice.operator_nick_ = "nick";
      notice.ext_ = text;
      dispatcher.OnMemberIn(notice);
      dispatcher.OnMemberOut(notice);
      break;
    }
    case 3: {  // a room command, read as the window reads notification 312
      Json::Value ext;
      if (!ParseJsonObject(text, ext)) break;
      const RoomCommandInfo command(ext);
      if (command.cmd.empty() || RoomCommandDispatcher::IsRefreshCommand(command.cmd)) break;
      CommandWindow window;
      window.room_template = 1 + (pick >> 2) % 4;
      SeatBoard seats;
      seats.ApplyTemplate(window.room_template);
      WaitLists wait_lists;
      SeatIndexManager reservations(nullptr);
      RoomCommandDispatcher dispatcher(window, seats, wait_lists, reservations, queue);
      dispatcher.Handle(command);
      // The same command again: a seat taken twice, a list entry added twice.
      dispatcher.Handle(command);
      break;
    }
  }
  Drain(queue);
  return 0;
}
