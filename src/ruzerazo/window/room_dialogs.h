// The windows the room window opens that live above it (the seat pickers, the host, admin and
// blacklist lists, the blacklist reason, the gift panel): the room window asks through this
// interface, and the program (and the test peers) register the implementation the dialogs
// library provides. Without one registered, each request is logged and nothing opens.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/event.h"
#include "platform/ui/window/window.h"
#include <json/value.h>

#include "api/dispatch_order_request.h"
#include "ruzerazo/session/records/room_member.h"

struct OwnSeatState;

class RoomDialogs {
 public:
  virtual ~RoomDialogs() = default;

  // The members who may be carried onto a free seat; the rows' clicks and menu choices go to
  // the room window's row callbacks (the row in the event's wParam).
  virtual void ShowSpeakerSetting(ui::WindowHandle parent, const std::vector<RoomMember>& candidates,
                                  ui::EventCallback row_click, ui::EventCallback row_menu) = 0;
  // The host list, the current host marked; a confirmed choice goes to `carry` with its token.
  virtual void ShowHostSetting(ui::WindowHandle parent, const std::string& host_token,
                               std::function<void(const std::string&)> carry) = 0;
  virtual void ShowAdminSetting(ui::WindowHandle parent, const std::string& room_id, int64_t chat_room_id) = 0;
  virtual void ShowBlackListSetting(ui::WindowHandle parent, const std::string& room_id,
                                    int64_t chat_room_id) = 0;
  // The reasons of the room's template; the confirmed reason goes to `chosen`. A window already
  // open is raised and aimed at `who` (`nickname` names him in it).
  virtual void ShowInBlackDetail(ui::WindowHandle parent, const std::string& room_template,
                                 const std::string& token, const std::string& nickname,
                                 std::function<void(const std::string& token, const std::string& reason)> chosen) = 0;
  // The gift panel with its recipients: the host and the seated guests, `token` chosen.
  virtual void ShowDaShang(ui::WindowHandle parent, int room_template, const std::string& token,
                           const std::vector<RoomMember>& recipients) = 0;

  // The start dialog of a dispatch order, a new one each time, with the categories of the
  // category reply; its start button hands the request to `start` and closes it, its close
  // button calls `cancel`.
  virtual void ShowDispatchOrder(ui::WindowHandle, const Json::Value& /*categories*/,
                                 std::function<void(const DispatchOrderRequest&)> /*start*/,
                                 std::function<void()> /*cancel*/) {}
  // The stop dialog: the chosen reason ("reward", "success", "discard") goes to `stop`. One at a
  // time: an open one is raised and keeps its callback.
  virtual void ShowStopDispatchOrder(ui::WindowHandle, std::function<void(const std::string&)> /*stop*/) {}
  // The guard ranking of the host; an open ranking is raised when it is the same host's, else
  // replaced.
  virtual void ShowGuardRank(ui::WindowHandle, const std::string& /*host_token*/) {}
  // The guard-seat purchase: reads the held flags and records through `seat` while it builds.
  virtual void ShowBuyRadioSeat(ui::WindowHandle, const OwnSeatState* /*seat*/) {}
  // The boss's rating of the order, a new dialog each time.
  virtual void ShowScoreOrder(ui::WindowHandle, const std::string& /*room_id*/, const std::string& /*order_id*/) {}
  // The room edit window of the current room (title, notice, welcome, password); an open one is
  // raised.
  virtual void ShowEditRoom(ui::WindowHandle) {}
};

// Replaces the registered dialogs (null: none).
void SetRoomDialogs(std::shared_ptr<RoomDialogs> dialogs);
// The registered dialogs, or null.
std::shared_ptr<RoomDialogs> GetRoomDialogs();
