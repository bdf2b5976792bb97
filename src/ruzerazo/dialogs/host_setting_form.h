// HostSettingForm: the room's host list as the service reports it. A row's "移除" takes the
// member off the list; a click elsewhere on a row puts him on the host seat through the room
// window (which asks first when he sits on a guest seat), and the window closes.
#pragma once

#include <functional>
#include <string>

#include "ruzerazo/dialogs/member_list_form.h"
#include "platform/ui/window/window.h"

class HostSettingForm : public MemberListForm {
 public:
  static constexpr wchar_t kClassName[] = L"HostSettingForm";
  using CarryCallback = std::function<void(const std::string& token)>;

  HostSettingForm(const std::string& room_id, std::string host_token, CarryCallback carry);

  // Closes an open host-setting window and opens a new one over `parent`.
  static void ShowForm(const std::string& host_token, ui::WindowHandle parent, CarryCallback carry);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }

 protected:
  void OnRowChosen(const std::string& token) override;

 private:
  const std::string host_token_;
  CarryCallback carry_;
};
