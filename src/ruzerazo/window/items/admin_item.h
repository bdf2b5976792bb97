// AdminItem: one member of the admin window: avatar, name, the admin mark, gender and age, VIP
// level, up to six god icons, and the "admin" button, "解除" for an admin and "设置" for anybody
// else. The row is named after the member's token; a click on it or its button goes to
// `click_callback_` with the row in the event's wParam.
//
// Creation: construct; fill from "ruzerazo/admin_item.xml"; add to the list; InitControl;
// SetMember; set the callback. UI thread; download notices are brought to it, bound weakly.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"

class ImageView;

namespace admin_item_names {
inline constexpr wchar_t kSkin[] = L"ruzerazo/admin_item.xml";
inline constexpr wchar_t kAdminMark[] = L"icon-admin.png";
inline constexpr wchar_t kRevoke[] = L"解除";
inline constexpr wchar_t kSet[] = L"设置";
}  // namespace admin_item_names

class AdminItem : public ui::ListContainerElement {
 public:
  AdminItem() = default;
  ~AdminItem() override;

  virtual void InitControl();
  virtual void SetMember(const RoomMember& member);
  // Hands the click to `click_callback_` with the row in wParam; false, so it goes no further.
  virtual bool OnClick(ui::EventArgs* args);

  const RoomMember& member() const { return member_; }
  std::string GetUserToken() const { return member_.token; }
  // The god icons shown, in order (their URLs).
  std::vector<std::string> ShownGodIcons() const;

  ui::EventCallback click_callback_;

 private:
  void OnHttpDownload(int type, const std::string& id, const std::wstring& path);

  ui::Control* tag_master_ = nullptr;
  ImageView* iv_avatar_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Control* checking_ = nullptr;
  ui::Button* admin_ = nullptr;
  ui::Box* hbox_age_gender_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Control* auth_ = nullptr;
  ui::Control* vip_ = nullptr;
  RoomMember member_;
  ui::Box* god_icons_ = nullptr;
  std::vector<std::pair<std::string, ui::Control*>> icons_;
  nbase::StdClosure download_registration_;
};
