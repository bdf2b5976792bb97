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
#include "ruzerazo/session/records/room_member.h"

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
};

// Replaces the registered dialogs (null: none).
void SetRoomDialogs(std::shared_ptr<RoomDialogs> dialogs);
// The registered dialogs, or null.
std::shared_ptr<RoomDialogs> GetRoomDialogs();
