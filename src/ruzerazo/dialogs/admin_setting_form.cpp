#include "ruzerazo/dialogs/admin_setting_form.h"

#include "api/endpoints.h"
#include "ruzerazo/window/items/member_item.h"

AdminSettingForm::AdminSettingForm(const std::string& room_id, int64_t)
    : MemberListForm(room_id, {.title = L"管理员",
                               .row_kind = kMemberItemHostSearch,
                               .log_name = L"GetAdminList",
                               .remove_button = member_item_names::kAdmin,
                               .fetch = &api::GetAdminList,
                               .remove = &api::RemoveAdmin}) {}
