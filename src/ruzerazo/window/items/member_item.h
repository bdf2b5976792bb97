// MemberItem: one row of a member list (the room window's online list and wait lists, the
// speaker, host and blacklist dialogs): avatar, nickname, gender and age, VIP level, up to six
// god icons, the owner's or an admin's mark, and the buttons of its list as the local user's
// rights allow. Clicks on the row and its buttons go to the list owner's callback with the row
// in the event's wParam; in the online list a right click by the owner asks the chat room for
// the member's current record and then offers "set_host".
//
// Creation: construct; fill from "ruzerazo/member_item.xml"; InitControls; SetMember or
// SetMemberBlackName; set the callbacks; add to the list. The row is named after the member's
// token. UI thread only; download notices and query replies are brought to the UI thread,
// bound weakly to the row.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/window/items/member_row_look.h"

class ImageView;

namespace member_item_names {
inline constexpr wchar_t kSkin[] = L"ruzerazo/member_item.xml";
// The height of a row, as its skin sets it (the online list places rows it has not made yet).
inline constexpr int kRowHeight = 48;
inline constexpr wchar_t kIconSkin[] = L"ruzerazo/icon_item.xml";
inline constexpr wchar_t kOnlineMenu[] = L"online_item_menu.xml";
inline constexpr wchar_t kAvatar[] = L"iv_avatar";
inline constexpr wchar_t kName[] = L"name";
inline constexpr wchar_t kShangmai[] = L"shangmai";
inline constexpr wchar_t kChecking[] = L"checking";
inline constexpr wchar_t kKickOut[] = L"kick_out";
inline constexpr wchar_t kTagMaster[] = L"tag_master";
inline constexpr wchar_t kAdmin[] = L"admin";
inline constexpr wchar_t kAgeGender[] = L"hbox_age_gender";
inline constexpr wchar_t kGender[] = L"gender";
inline constexpr wchar_t kAge[] = L"age";
inline constexpr wchar_t kVip[] = L"vip";
inline constexpr wchar_t kGodIcons[] = L"god_icons";
inline constexpr wchar_t kIcon[] = L"icon";
inline constexpr wchar_t kSetHost[] = L"set_host";
inline constexpr wchar_t kBlueGender[] = L"blue_gender";
inline constexpr wchar_t kPinkGender[] = L"pink_gender";
inline constexpr wchar_t kMaleSign[] = L"white_male.png";
inline constexpr wchar_t kFemaleSign[] = L"white_female.png";
inline constexpr wchar_t kBlackName[] = L"black";
inline constexpr size_t kMaxGodIcons = 6;
}  // namespace member_item_names

class MemberItem : public ui::ListContainerElement {
 public:
  MemberItem(int64_t room_id, int kind);
  ~MemberItem() override;

  virtual void InitControls();
  virtual void SetMember(const RoomMember& member);
  // SetMember, the name in black (the dialogs' light lists).
  virtual void SetMemberBlackName(const RoomMember& member);
  // Hands a click on the row or its buttons to the click callback; false.
  virtual bool OnItemClick(ui::EventArgs* args);

  std::string GetUserToken() const { return row_member_.token; }
  RoomMember GetMember() const { return row_member_; }
  int kind() const { return row_kind_; }

  // The buttons and the role mark again, from the rights as they are now.
  void UpdateShangmaiButton();
  void UpdateButtons();
  void UpdateRoleMarks();

  void set_row_click_callback(ui::EventCallback callback) { row_click_callback_ = std::move(callback); }
  void set_row_menu_callback(ui::EventCallback callback) { row_menu_callback_ = std::move(callback); }

  // The god icons shown, in order (their URLs).
  std::vector<std::string> ShownGodIcons() const;

 private:
  bool OnItemMenu(ui::EventArgs* args);
  void ApplyFetchedMember(const RoomMember& fetched);
  void ShowOnlineMenu(const ui::UiPoint& point);
  void ApplyLook();
  void ListenForDownload(const std::string& id);
  void OnHttpResourceReady(int type, const std::string& id, const std::wstring& path);

  const int row_kind_;
  const int64_t row_room_id_;
  RoomMember row_member_;
  ui::EventCallback row_click_callback_;
  ui::EventCallback row_menu_callback_;
  std::vector<std::pair<std::string, ui::Control*>> god_icon_controls_;
  std::set<std::string> listened_ids_;
  std::vector<nbase::StdClosure> download_unregisters_;

  ImageView* iv_avatar_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Button* shangmai_ = nullptr;
  ui::Control* checking_ = nullptr;
  ui::Button* kick_out_ = nullptr;
  ui::Control* tag_master_ = nullptr;
  ui::Button* admin_ = nullptr;
  ui::Box* hbox_age_gender_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Control* vip_ = nullptr;
  ui::Box* god_icons_ = nullptr;
};
