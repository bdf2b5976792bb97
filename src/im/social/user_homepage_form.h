// UserHomepageForm: another user's homepage, opened from the room's user card and from the
// rows of the follow, fans and search lists: head picture, nickname, signature, gender and age,
// number, hobbies and job, the follow button and the categories he offers, all from one
// api::GetUserBaseInfo; "chat" opens a private chat with him. One at a time: Show closes the open
// one. UI thread, but for the reply handlers, which only log, parse and post.
#pragma once

#include <string>

#include "im/social/user_homepage_info.h"
#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ui/window/window_ex.h"

class UserHomepageForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"UserHomepageForm";

  // Closes the open homepage and opens this user's, centred.
  static void Show(const std::string& user_token);

  explicit UserHomepageForm(std::string user_token);
  ~UserHomepageForm() override;
  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  const std::string& user_token() const { return user_token_; }
  bool followed() const { return follow_state_.followed(); }
  // The reply's result on the window.
  void ShowBaseInfo(const HomepageUserInfo& info);

 private:
  bool OnClicked(ui::EventArgs* args);
  void OnGetBaseInfoReply(bool ok, int response_code, const std::string& reply);
  void ToggleFollow();
  void OnFollowReply(bool ok, int response_code, const std::string& reply);
  void OnFollowDone(bool ok);
  void OpenChat();
  std::string HeadId() const;

  ui::Box* head_ = nullptr;
  ui::Label* nickname_ = nullptr;
  ui::Label* sign_ = nullptr;
  ui::Box* age_gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Box* wek_no_box_ = nullptr;
  ui::Label* wek_no_ = nullptr;
  ui::Box* hobby_box_ = nullptr;
  ui::Label* hobby_ = nullptr;
  ui::Box* job_box_ = nullptr;
  ui::Label* job_ = nullptr;
  ui::Button* follow_ = nullptr;
  ui::ListBox* skill_list_ = nullptr;
  ui::Box* skill_box_ = nullptr;

  std::string user_token_;
  std::string nickname_text_;
  std::string avatar_url_;
  HomepageFollow follow_state_;
  nbase::StdClosure unregister_download_;
};
