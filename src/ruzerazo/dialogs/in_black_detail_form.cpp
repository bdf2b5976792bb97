#include "ruzerazo/dialogs/in_black_detail_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "ruzerazo/dialogs/dialog_names.h"

namespace names = dialog_names;

namespace {
constexpr wchar_t kLogReasons[] = L"GetBlackReasonList ret = {0} response_code = {1} reply = {2}";
constexpr char kReasonKey[] = "reason";
}  // namespace

InBlackDetailForm::InBlackDetailForm(const std::string& room_template) : template_(room_template) {}

std::wstring InBlackDetailForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring InBlackDetailForm::GetSkinFile() { return names::kInBlackFormSkin; }

void InBlackDetailForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  reason_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kReasonList));
  confirm_button_ = dynamic_cast<ui::Button*>(FindControl(names::kReasonConfirm));
  target_ = dynamic_cast<ui::Label*>(FindControl(names::kBlackTarget));
  if (confirm_button_) confirm_button_->SetEnabled(false);
  FetchReasons();
}

void InBlackDetailForm::SetTarget(const std::string& token, const std::string& nickname) {
  token_ = token;
  if (target_) target_->SetText(names::kBlackTargetPrefix + nbase::UTF8ToWide(nickname.empty() ? token : nickname));
}

void InBlackDetailForm::FetchReasons() {
  api::GetBlackReasonList(template_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                            QLOG_APP(kLogReasons) << ok << code << MaskSecretsForLog(reply);
                            Json::Value result;
                            std::string mcode;
                            std::string msg;
                            if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                            std::vector<std::string> reasons;
                            if (result.isArray() || result.isObject()) {
                              for (const Json::Value& item : result) reasons.push_back(JsonString(item, kReasonKey));
                            }
                            PostTask(kThreadUI, ToWeakCallback([this, reasons] { ShowReasons(reasons); }));
                          }));
}

void InBlackDetailForm::ShowReasons(const std::vector<std::string>& reasons) {
  if (!reason_list_) return;
  for (const std::string& text : reasons) {
    if (text.empty()) continue;  // nothing to choose
    auto* row = new ui::Option();
    row->SetName(names::kReasonItem);
    row->SetClass(names::kReasonItemClass);
    row->SetGroup(names::kReasonGroup);
    row->SetUTF8Text(text);
    row->SetDataID(nbase::UTF8ToWide(text));
    reason_list_->Add(row);
  }
}

bool InBlackDetailForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return false;
  const std::wstring& name = args->pSender->GetName();
  if (name == names::kReasonItem) {
    reason_ = nbase::WideToUTF8(args->pSender->GetDataID());
    if (confirm_button_) confirm_button_->SetEnabled(!reason_.empty());
  } else if (name == names::kReasonConfirm) {
    if (reason_.empty()) return false;
    if (result_callback_) result_callback_(token_, reason_);
    Close(names::kCloseCodeDialog);
  } else if (name == names::kReasonCancel) {
    Close(names::kCloseCodeDialog);
  }
  return false;
}
