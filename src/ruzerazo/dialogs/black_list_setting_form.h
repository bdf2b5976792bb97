// BlackListSettingForm: the members the room has blacklisted; "解除" lets one in again.
#pragma once

#include <cstdint>
#include <string>

#include "ruzerazo/dialogs/member_list_form.h"

class BlackListSettingForm : public MemberListForm {
 public:
  static constexpr wchar_t kClassName[] = L"BlackListSettingForm";

  BlackListSettingForm(const std::string& room_id, int64_t chat_room_id);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
};
