// AddFollowsForm: the search for people to follow, opened from the follow tree's first row. A
// text goes to the service's user search ("confirm" with a text, or Return, also without one);
// the people found are listed with the follow list's rows, whose double click opens their
// homepage. Only the newest search's reply fills the list (a "confirm" without a text clears
// it and drops the replies still to come); a failed one leaves the list as it was.
// One window at a time (registered as "AddFollowsForm"). UI thread, but for the reply handler,
// which only reads and posts.
#pragma once

#include <string>
#include <vector>

#include "im/social/follow_user_info.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class AddFollowsForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"AddFollowsForm";

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // Sends the search for the edit's text.
  void Search();
  // The people of one reply in place of the listed ones.
  void ShowResults(const std::vector<FollowUserInfo>& people);

 private:
  bool OnClicked(ui::EventArgs* args);
  bool OnReturn(ui::EventArgs* args);
  void OnSearchReply(int search, bool ok, int response_code, const std::string& reply);

  ui::RichEdit* edit_search_ = nullptr;
  ui::ListBox* search_list_ = nullptr;
  int search_ = 0;  // the newest search; a reply of an earlier one is dropped
};
