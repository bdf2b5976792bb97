#include "ruzerazo/dialogs/host_setting_form.h"

#include "api/endpoints.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ui/window/windows_manager.h"

namespace {
// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kHostFormStyle = 0x00CE0000;
}  // namespace

HostSettingForm::HostSettingForm(const std::string& room_id, std::string host_token, CarryCallback carry)
    : MemberListForm(room_id, {.title = L"主持设置",
                               .row_kind = kMemberItemHostSetting,
                               .log_name = L"GetHostList",
                               .remove_button = member_item_names::kKickOut,
                               .fetch = &api::GetHostList,
                               .remove = &api::RemoveHost}),
      host_token_(std::move(host_token)), carry_(std::move(carry)) {}

void HostSettingForm::ShowForm(const std::string& host_token, ui::WindowHandle parent, CarryCallback carry) {
  if (auto* open = nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName)) {
    open->Close(dialog_names::kCloseCodeDialog);
  }
  const std::string room_id = RuzeRazoManager::GetInstance()->GetRoomInfo().GetRoomIdString();
  auto* form = new HostSettingForm(room_id, host_token, std::move(carry));
  if (!form->Create(parent, kClassName, kHostFormStyle, 0, true, {})) return;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

void HostSettingForm::OnRowChosen(const std::string& token) {
  // The host on the seat now is not put there again.
  if (token.empty() || token == host_token_) return;
  if (carry_) carry_(token);
  Close(dialog_names::kCloseCodeDialog);
}
