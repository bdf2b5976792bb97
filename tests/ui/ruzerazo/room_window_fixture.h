// The room window as the room window's ui tests find it, and the room they open it on.
#pragma once

#include <cstdint>
#include <string>

#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/window/windows_manager.h"

namespace room_window_fixture {

inline constexpr char kMe[] = "my-token";
inline constexpr int64_t kChatRoom = 5000000007;

inline RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

// 音乐分享会 (100007) with the given template, Zego voice, owned by `owner`.
inline RoomInfo Room(int templet, const std::string& owner = "owner-token") {
  RoomInfo room;
  room.room_id = "100007";
  room.room_no = "8007";
  room.room_title = "音乐分享会";
  room.templet = templet;
  room.chat_room_id = kChatRoom;
  room.mixed = "1";
  room.user_model.user_token = owner;
  return room;
}

}  // namespace room_window_fixture
