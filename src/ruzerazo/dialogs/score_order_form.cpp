/*
 * Asks for a star score with an optional comment on one order and sends both to the service. Star
 * events set score_ and repaint the row through ShowScore; the confirm and close buttons both lead
 * to SubmitScore. The reply is parsed in OnScoreReply, and a UI-thread task then closes the window
 * if it was accepted or leaves it open for another try. submitting_ spans that round trip, so one
 * request runs at a time.
 */
#include "ruzerazo/dialogs/score_order_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "ruzerazo/dialogs/dialog_names.h"

namespace {

constexpr wchar_t kSkin[] = L"score_order_form.xml";
constexpr wchar_t kStarPrefix[] = L"score_";
constexpr wchar_t kCommentEdit[] = L"edit_comment";
constexpr wchar_t kCommentTip[] = L"tip";
constexpr wchar_t kWantComment[] = L"want_comment";
constexpr wchar_t kConfirm[] = L"btn_confirm";
constexpr wchar_t kCloseButton[] = L"close_btn";
constexpr wchar_t kLogScoreReply[] = L"ScoreOrderByBoss ret = {0} code = {1}";
// Caption, system menu, sizing frame, minimise box.
constexpr unsigned kScoreFormStyle = 0x00CE0000;

// With a start position of 0 rfind tries only the very beginning, so this is a prefix test.
bool IsStarName(const std::wstring& name) { return name.rfind(kStarPrefix, 0) == 0; }

}  // namespace

int ScoreOfStarName(const std::wstring& name) {
  // Reads the last character only: "score_4" gives 4, "score_10" would give 0, as does a name not
  // ending in a digit.
  if (name.empty() || name.back() < L'0' || name.back() > L'9') return 0;
  return name.back() - L'0';
}

void ScoreOrderForm::ShowForm(ui::WindowHandle parent, const std::string& room_id, const std::string& order_id) {
  auto* form = new ScoreOrderForm(room_id, order_id);
  if (!form->Create(parent, kClassName, kScoreFormStyle, 0, true, {})) return;
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

std::wstring ScoreOrderForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring ScoreOrderForm::GetSkinFile() { return kSkin; }

void ScoreOrderForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  // A star already lit that is clicked again unselects itself: that, too, is a choice of it.
  GetRoot()->AttachBubbledEvent(ui::kEventUnSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  for (int i = 0; i < kStarCount; ++i) {
    // Star names count from 1 while the array counts from 0: star_options_[0] is "score_1".
    star_options_[i] = dynamic_cast<ui::Option*>(FindControl(kStarPrefix + std::to_wstring(i + 1)));
  }
  comment_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(kCommentEdit));
  if (comment_edit_) comment_edit_->SetLimitText(kCommentLimit);
  ShowScore(score_);
}

void ScoreOrderForm::ShowScore(int score) {
  for (int i = 0; i < kStarCount; ++i) {
    if (star_options_[i]) star_options_[i]->Selected(i + 1 <= score, false);
  }
}

bool ScoreOrderForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender || !IsStarName(args->pSender->GetName())) return true;
  score_ = ScoreOfStarName(args->pSender->GetName());
  // The event changed one star, so the whole row is repainted: with 4 lit, a click on star 3 turns
  // it off, and ShowScore(3) lights 1 to 3 and clears the fourth.
  ShowScore(score_);
  return true;
}

bool ScoreOrderForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring name = args->pSender->GetName();
  if (name == kWantComment) {
    if (comment_edit_) comment_edit_->SetVisible(true);
    if (ui::Control* tip = FindControl(kCommentTip)) tip->SetVisible(true);
  } else if (name == kConfirm || name == kCloseButton) {
    // The close button submits too, with the current score; the window goes away when the service
    // accepts.
    SubmitScore();
  }
  return true;
}

void ScoreOrderForm::SubmitScore() {
  if (submitting_) return;
  submitting_ = true;
  // The comment goes whole, also when its edit was never shown.
  const std::string advise = comment_edit_ ? nbase::WideToUTF8(comment_edit_->GetText()) : std::string();
  api::ScoreOrderByBoss(room_id_str_, order_id_, std::to_string(score_), advise,
                        ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                          OnScoreReply(ok, code, reply);
                        }));
}

void ScoreOrderForm::OnScoreReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(kLogScoreReply) << ok << code;
  Json::Value result;
  std::string mcode, msg;
  const bool accepted = ParseReply(ok, reply, result, true, mcode, msg);
  PostTask(kThreadUI, ToWeakCallback([this, accepted] {
             // Cleared after a refusal as well; otherwise SubmitScore would return at once and the
             // open window could not send again.
             submitting_ = false;
             if (accepted) Close(dialog_names::kCloseCodeDialog);
           }));
}
