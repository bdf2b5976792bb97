// UserProfileForm: the room's user card, one at a time. It shows a member's public profile
// (api::GetUserSimpleProfile) with a follow button, and the room actions the viewer's rights
// word allows as a grid of items; a click on an item goes, with the card in the event's wParam,
// to the action callback of the room window that opened it, and closes the card. The room
// window passes everything of the room the card needs. UI thread, but for the reply handlers,
// which only log, parse and post.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "im/social/user_card.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "ui/window/window_ex.h"

class ImageView;

class UserProfileForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"UserProfileForm";
  using ActionCallback = std::function<bool(ui::EventArgs*)>;

  struct Member {
    bool online = false;
    int rights = kProfileRightAny;
    std::string token;
    bool text_muted = false;
    bool seat_muted = false;
    bool seated = false;  // on the host seat or a guest seat: "reward"
    bool seat_lockable = false;
    // As the room session sees them: the member on a guest seat, the viewer on the host seat.
    // The viewer's own card offers to leave his seat ("xiamai") when either holds.
    bool on_seat = false;
    bool self_host = false;
  };

  // Refills the open card, or opens one with `parent`, and shows it centred.
  static void Show(ui::WindowHandle parent, const Member& member, ActionCallback callback);

  ~UserProfileForm() override;
  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  void SetMemberInfo(const Member& member, ActionCallback callback);
  const Member& member() const { return member_; }
  std::string GetUserToken() const { return member_.token; }
  std::string GetNickname() const { return info_.nickname; }
  std::string GetAvatar() const { return info_.avatar; }
  // The grid's items shown now, in order.
  const std::vector<CardAction>& actions() const { return actions_; }

  // The profile reply's result on the card.
  void ShowProfile(const Json::Value& result);

 private:
  bool OnClicked(ui::EventArgs* args);
  void OnGetProfileReply(int request, bool ok, int response_code, const std::string& reply);
  void OnFollowReply(bool ok, int response_code, const std::string& reply);
  void OnFollowDone();
  void FillProfileFields();
  void RebuildActions();
  void ShowFollowed();

  Member member_;
  UserCardInfo info_;
  int profile_request_ = 0;  // the newest profile request; an earlier one's reply is dropped
  std::wstring follow_border_;  // the skin's border colour of "follow"
  ImageView* avatar_ = nullptr;
  ui::Button* follow_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Box* age_gender_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Label* id_ = nullptr;
  ui::Label* sign_ = nullptr;
  ui::Control* vip_ = nullptr;
  ui::Control* reward_ = nullptr;
  ui::Box* handle_box_ = nullptr;
  ui::Label* categories_ = nullptr;
  ui::Control* xiamai_ = nullptr;
  ui::Control* chat_ = nullptr;
  nbase::StdClosure unregister_download_;
  ActionCallback action_callback_;
  std::vector<CardAction> actions_;
};
