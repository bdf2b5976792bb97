// SearchHostForm: the owner's search for a user to list as host. The text typed (30 characters
// at most) goes to the service's user search as it is; the users found become rows whose
// clicks go to the opener's callback (the host window adds or carries). Only the reply to the
// latest search is shown. UI thread only; replies are brought to it, bound weakly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class SearchHostForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"SearchHostForm";
  static constexpr int kMostSearchChars = 30;

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  ui::UINT GetClassStyle() const override { return ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_DBLCLKS; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // Sends the edit's text to the user search.
  void Search();
  // Rebuilds the list from a search reply's "user" value.
  void ShowResult(const Json::Value& users);
  // The rows shown (header excluded), in order.
  std::vector<std::string> ShownTokens() const;

  // Set by the opener right after creating the window.
  ui::EventCallback item_callback_;

 private:
  bool OnClick(ui::EventArgs* args);

  ui::Button* search_button_ = nullptr;
  ui::RichEdit* search_edit_ = nullptr;
  ui::Label* no_result_tip_ = nullptr;
  ui::ListBox* result_list_ = nullptr;
  uint64_t search_serial_ = 0;  // the latest search; older replies are dropped
};
