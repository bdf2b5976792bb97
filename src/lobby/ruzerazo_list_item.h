// RuzeRazoListItem: one room of the lobby's room lists and search result: the owner's avatar,
// title, tag, number, online count and the lock of a room with a password. A double click asks
// the lobby to enter the room, unless rooms are entered too fast or the room's template is one
// the client does not open. UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lobby/room_click_throttle.h"
#include "login/records/room_info.h"
#include "login/records/room_summary.h"
#include "platform/ui/controls/list_box.h"
#include "ui/http/http_resource_type.h"

class RuzeRazoListItem : public ui::ListContainerElement {
 public:
  // Called with the room id when the row asks to enter its room.
  using EnterCallback = std::function<void(const std::string& room_id)>;
  // The avatar requests' resource type in the download cache.
  static constexpr HttpResourceType kAvatarResourceType{2};

  RuzeRazoListItem();
  ~RuzeRazoListItem() override;

  // Set before Init.
  void SetEnterCallback(EnterCallback callback) { enter_callback_ = std::move(callback); }
  // The guard against entering too fast; the process-wide one unless another is given.
  void SetClickThrottle(RoomClickThrottle* throttle) { throttle_ = throttle; }

  // Once the row is filled from its skin: registers for avatar downloads, attaches the double
  // click and finds the sub-controls.
  virtual void Init();
  // A row of the server search: the summary names no template, so the row is entered whatever
  // it is (the enter reply tells the template), except a "派单" room, which is a template 1 room.
  virtual void SetRoomSummary(const RoomSummary& summary);
  // A row of a room list.
  virtual void SetRoomInfo(const RoomInfo& room);
  // The room's record for a row that already shows it as it looks.
  void KeepRoomInfo(const RoomInfo& room) { room_ = room; }

  // True when the title contains the keyword (UTF-8) with ASCII letters compared without case,
  // or else when the chat-room id's digits contain it.
  bool Match(const std::string& keyword) const;
  // The same for a room of a list, whether a row shows it or not.
  static bool Matches(const RoomInfo& room, const std::string& keyword);

  const std::string& room_id() const { return room_id_; }
  const RoomInfo& room() const { return room_; }
  const std::string& owner_token() const { return owner_token_; }
  const std::optional<int>& room_template() const { return template_; }

  // Public for the lobby's tests, which drive rows without a mouse.
  bool OnDoubleClick(ui::EventArgs* args);
  void OnAvatarDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path);

 private:
  // Steps 2 to 5 of filling a row.
  void ShowRoom(const std::string& avatar, const std::string& password,
                const std::string& online, const std::string& title, const std::string& tag,
                const std::string& number);

  ui::Control* head_image_ = nullptr;
  ui::Label* online_ = nullptr;
  ui::Label* title_label_ = nullptr;
  ui::Label* tag_ = nullptr;
  ui::Label* number_ = nullptr;
  ui::Control* lock_ = nullptr;
  ui::Control* red_packet_ = nullptr;

  RoomInfo room_;
  std::string room_id_;
  std::wstring title_;
  std::string chat_room_id_text_;
  std::string owner_token_;
  std::vector<nbase::StdClosure> unregister_;
  std::optional<int> template_;
  EnterCallback enter_callback_;
  RoomClickThrottle* throttle_ = &RoomClickThrottle::Process();
};
