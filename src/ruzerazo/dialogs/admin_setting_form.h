// AdminSettingForm: the room's admins as the service lists them; "解除" dismisses one.
#pragma once

#include <cstdint>
#include <string>

#include "ruzerazo/dialogs/member_list_form.h"

class AdminSettingForm : public MemberListForm {
 public:
  static constexpr wchar_t kClassName[] = L"AdminSettingForm";

  AdminSettingForm(const std::string& room_id, int64_t chat_room_id);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
};
