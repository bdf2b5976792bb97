// InBlackDetailForm: the reasons for blacklisting a member, as the service lists them for the
// room's template; a confirmed reason goes to the opener's callback with the member's token.
// Confirm stays disabled until a reason is chosen. Raised for another member it is aimed at
// him and says whom. UI thread only; the reasons' reply is brought to it, bound weakly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ui/window/window_ex.h"

// The reasons of a reason-list reply's "result", in order: only the non-empty "reason" texts of
// its objects (a result that is no array gives none).
std::vector<std::string> ReadBlackReasons(const Json::Value& result);

class InBlackDetailForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"InBlackDetailForm";
  using ReasonCallback = std::function<void(const std::string& token, const std::string& reason)>;

  explicit InBlackDetailForm(const std::string& room_template);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // The member the reason is for, and the name it shows.
  void SetTarget(const std::string& token, const std::string& nickname);
  void set_result_callback(ReasonCallback callback) { result_callback_ = std::move(callback); }
  const std::string& token() const { return token_; }
  const std::string& reason() const { return reason_; }

  // The reasons' texts become rows (the list is not cleared first).
  void ShowReasons(const std::vector<std::string>& reasons);

 private:
  void FetchReasons();
  bool OnClick(ui::EventArgs* args);
  // A reason row was clicked (the row in wParam): its reason is the choice.
  bool OnReasonClick(ui::EventArgs* args);

  const std::string template_;
  std::string token_;
  std::string reason_;
  ReasonCallback result_callback_;
  ui::ListBox* reason_list_ = nullptr;
  ui::Button* confirm_button_ = nullptr;
  ui::Label* target_ = nullptr;
};
