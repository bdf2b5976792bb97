// The room owner's lists of people (hosts, admins, the blacklist) as small windows: the list the
// service reports, one member row each, and the row's button asking the service to take the
// member off that list; only the service's success removes the row. Each list names its
// requests, its rows and its removal in a ListKind. UI thread only; replies are brought to the
// window, bound weakly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/reply_callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"
#include "ui/window/window_ex.h"

class MemberItem;

class MemberListForm : public nim_comp::WindowEx {
 public:
  // What one list is: its title, its rows' kind, its requests and the row button that removes.
  struct ListKind {
    std::wstring title;
    int row_kind = 0;
    const wchar_t* log_name = L"";
    const wchar_t* remove_log_name = L"";  // the removal's reply line
    std::wstring remove_button;
    std::function<void(const std::string& room_id, const ReplyCallback&)> fetch;
    std::function<void(const std::string& room_id, const std::string& token, const ReplyCallback&)> remove;
  };

  MemberListForm(std::string room_id, ListKind kind);

  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // The rows shown, for the owner's checks.
  std::vector<std::string> ShownTokens() const;
  // Shows the members of a list reply's "result"; called with the reply on the UI thread.
  void ShowMembers(const std::vector<RoomMember>& members);

 protected:
  // A click elsewhere on a row.
  virtual void OnRowChosen(const std::string&) {}

  const std::string room_id_;

 private:
  void Reload();
  bool OnRowClick(ui::EventArgs* args);
  void RemoveRow(const std::string& token);

  const ListKind kind_;
  ui::ListBox* member_list_ = nullptr;
  ui::Label* empty_tip_ = nullptr;
};
