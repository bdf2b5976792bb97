/*
 * Supplies the shared member-list window with the blacklist's title, row kind, log names and
 * service calls for fetching and releasing. The numeric room id is left unnamed because only the
 * text id is passed on.
 */
#include "ruzerazo/dialogs/black_list_setting_form.h"

#include "api/endpoints.h"
#include "ruzerazo/window/items/member_item.h"

BlackListSettingForm::BlackListSettingForm(const std::string& room_id, int64_t)
    : MemberListForm(room_id, {.title = L"黑名单",
                               .row_kind = kMemberItemBlack,
                               .log_name = L"GetBlackList",
                               .remove_log_name = L"SetMemberOutBlack",
                               .remove_button = member_item_names::kAdmin,
                               .fetch = &api::GetBlackList,
                               .remove = &api::OutBlack}) {}
