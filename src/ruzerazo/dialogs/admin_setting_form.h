// AdminSettingForm: the owner appoints and dismisses the room's admins. Two lists: the admins
// the service reports, and the members online in the chat room now; each row's "admin" button
// reads "设置" or "解除". A change is made in the chat room first (the member's admin
// attribute), then told to the service; only the service's success changes the lists, and the
// service tells the room (501, 502), which refreshes every window's marks. At most four admins,
// counted in the AppContext. A change the service refuses after the chat room made it is set
// back in the chat room.
// UI thread only; SDK and HTTP answers are brought to it, bound weakly to the window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"
#include "ui/window/window_ex.h"

class AdminItem;

class AdminSettingForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"AdminSettingForm";
  static constexpr size_t kMostAdmins = 4;

  AdminSettingForm(std::string room_id, int64_t chat_room_id);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // The admin list reply's members (the service's admins), then the chat room's online members.
  void ShowAdmins(const std::vector<RoomMember>& admins);
  void ShowOnlineMembers(int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members);

  // The rows shown, for the owner's checks.
  std::vector<std::string> AdminTokens() const;
  std::vector<std::string> OnlineTokens() const;

 private:
  void FetchAdminList();
  void FetchOnlineMembers(int type);
  bool OnAdminButtonClick(ui::EventArgs* args);
  void OnMemberChecked(const std::string& token, bool admin, int code, bool online);
  void SetAdminAttribute(const std::string& token, bool set);
  void ResetMemberAttribute(const std::string& token);
  // `attribute_changed`: the chat room changed his attribute (not "had it already").
  void CommitAdminChange(const std::string& token, bool set, bool attribute_changed);
  void OnCommitAdminChange(const std::string& token, bool set, bool attribute_changed, bool ok,
                           const std::string& reply);
  // The service refused a change the chat room made: the chat room is set back.
  void RevertAttribute(const std::string& token, bool set);
  void RecheckOnlineRow(const std::string& token);
  void AddRow(ui::ListBox* list, const RoomMember& member, bool admin);
  static AdminItem* FindRow(ui::ListBox* list, const std::string& token);
  static void MarkRow(AdminItem* row, bool admin);
  static void EnableButton(AdminItem* row);
  // The token's buttons in both lists.
  void EnableButtons(const std::string& token);
  bool IsAdmin(const std::string& token) const { return admin_map_.contains(token); }

  const std::string room_id_str_;
  const int64_t room_id_;
  ui::ListBox* admin_list_ = nullptr;
  ui::ListBox* online_list_ = nullptr;
  std::map<std::string, RoomMember> admin_map_;   // the current admins
  std::map<std::string, RoomMember> member_map_;  // everybody with a row
};
