/*
 * Lets the user pick one reason for blacklisting a member and hands it to the opener. InitWindow
 * requests the reasons; the reply is reduced to plain strings before it is posted to the UI
 * thread, where ShowReasons makes the rows. A click on a row stores its text in reason_, and
 * confirming passes that and token_ to the callback. Both values live in the window, so the target
 * should be set before the user can confirm.
 */
#include "ruzerazo/dialogs/in_black_detail_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/window/items/in_black_detail_item.h"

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
  // Must come before any row exists; OnReasonClick is what enables it again.
  if (confirm_button_) confirm_button_->SetEnabled(false);
  FetchReasons();
}

void InBlackDetailForm::SetTarget(const std::string& token, const std::string& nickname) {
  token_ = token;
  // The label is looked up in InitWindow, so a call made earlier stores the token but shows no
  // name. A member without a nickname is shown by token.
  if (target_) target_->SetText(names::kBlackTargetPrefix + nbase::UTF8ToWide(nickname.empty() ? token : nickname));
}

// For [{"reason":"spam"}, {"reason":""}, {"reason":5}, "x"] the result is just "spam".
std::vector<std::string> ReadBlackReasons(const Json::Value& result) {
  std::vector<std::string> reasons;
  if (!result.isArray()) return reasons;
  for (const Json::Value& item : result) {
    // The object test has to come first: JsonCpp does not allow a lookup by key on a text or a
    // number.
    if (!item.isObject() || !item[kReasonKey].isString()) continue;
    std::string reason = item[kReasonKey].asString();
    if (!reason.empty()) reasons.push_back(std::move(reason));
  }
  return reasons;
}

void InBlackDetailForm::FetchReasons() {
  api::GetBlackReasonList(template_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                            QLOG_APP(kLogReasons) << ok << code << MaskSecretsForLog(reply);
                            Json::Value result;
                            std::string mcode;
                            std::string msg;
                            if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                            // The strings are copied into the task, so nothing on the UI thread
                            // depends on the reply or its parsed form.
                            const std::vector<std::string> reasons = ReadBlackReasons(result);
                            PostTask(kThreadUI, ToWeakCallback([this, reasons] { ShowReasons(reasons); }));
                          }));
}

void InBlackDetailForm::ShowReasons(const std::vector<std::string>& reasons) {
  if (!reason_list_) return;
  for (const std::string& text : reasons) {
    if (text.empty()) continue;  // nothing to choose
    auto* row = new InBlackDetailItem();
    ui::GlobalManager::FillBox(row, in_black_item_names::kSkin);
    reason_list_->Add(row);
    row->InitControl();
    row->SetReason(text);
    // Rows report to OnReasonClick through their own callback, separate from the bubbled clicks
    // that OnClick handles.
    row->click_callback_ = ToWeakCallback([this](ui::EventArgs* args) { return OnReasonClick(args); });
  }
}

bool InBlackDetailForm::OnReasonClick(ui::EventArgs* args) {
  auto* row = args ? reinterpret_cast<InBlackDetailItem*>(args->wParam) : nullptr;
  // A row may report clicks from its other controls as well; a choice counts only when it comes
  // from the choice control.
  if (!row || !args->pSender || args->pSender->GetName() != in_black_item_names::kChoice) return false;
  // The text is copied, so a later click simply replaces the earlier choice.
  reason_ = row->GetReason();
  if (confirm_button_) confirm_button_->SetEnabled(!reason_.empty());
  return false;
}

bool InBlackDetailForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return false;
  const std::wstring& name = args->pSender->GetName();
  if (name == names::kReasonConfirm) {
    // Checked here as well as through the button's state, so an empty reason never reaches the
    // callback.
    if (reason_.empty()) return false;
    // Called before Close because the callback is given references to this window's own strings.
    if (result_callback_) result_callback_(token_, reason_);
    Close(names::kCloseCodeDialog);
  } else if (name == names::kReasonCancel) {
    Close(names::kCloseCodeDialog);
  }
  return false;
}
