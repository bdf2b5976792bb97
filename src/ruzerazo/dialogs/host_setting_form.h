// HostSettingForm: the room's host list, read once from the room session's copy when the window
// opens. Hosts in the room come first (their "上麦" carries one onto the host seat after a
// question), then those away, then the applications the service has not answered ("checking").
// The owner adds hosts through the search window and removes them; only the service's success
// changes the rows and the session's list. A new window replaces an open one.
// UI thread only; replies are brought to it, bound weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"
#include "ui/window/window_ex.h"

class HostSettingForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"HostSettingForm";
  using CarryCallback = std::function<void(const std::string& token)>;

  // `carry` puts a member on the host seat (the room window's, bound weakly to it).
  HostSettingForm(std::string host_seat_token, CarryCallback carry);

  // Closes an open host-setting window and opens a new one over `parent`.
  static void ShowForm(const std::string& host_seat_token, ui::WindowHandle parent, CarryCallback carry);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  ui::UINT GetClassStyle() const override { return ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_DBLCLKS; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // The rows shown, in order.
  std::vector<std::string> ShownTokens() const;
  // Appends a row; `just_added` marks an application made now (checking, no carry).
  void AddHostItem(const RoomMember& member, bool just_added);
  // Clicks of this window's rows and of the search window's rows (the row in wParam).
  bool OnItemClick(ui::EventArgs* args);

 private:
  bool OnClick(ui::EventArgs* args);
  void ShowHostList();
  void ShowSearchHostForm();
  void AskCarry(const RoomMember& member);
  void RemoveHost(const std::string& token);
  void AddHost(const RoomMember& member);

  ui::ListBox* host_list_ = nullptr;
  ui::Button* add_host_ = nullptr;
  int64_t room_id_ = 0;
  std::string room_id_str_;
  const std::string host_seat_token_;
  CarryCallback carry_;
};
