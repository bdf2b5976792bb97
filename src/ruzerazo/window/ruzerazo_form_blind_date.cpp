// The blind-date round in the room window: the three sections (bar, section button, select
// countdown, seat marks), the start button's rule, the heart between two seats and the match
// window of a published pick, and the round charm with its king and queen tags.
#include <algorithm>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "ruzerazo/window/blind_date_succ_form.h"
#include "ruzerazo/window/room_template_numbers.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/widgets/heartbeat_ani_box.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"

namespace {

constexpr wchar_t kStartText[] = L"开始";
constexpr wchar_t kPublishText[] = L"公布";
// One second in microseconds, so each tick of the select countdown stands for one second.
constexpr int64_t kCountdownTickUs = 1'000'000;
constexpr wchar_t kLogResetRoundCharm[] = L"ResetRoundCharm ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kLogRoundCharm[] = L"GetRoundCharm ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kLogBadPublish[] = L"blind date: no heart between seats {0} and {1}";

// A null label, or a look not marked as changed, leaves the label exactly as it is.
void ShowSectionLabel(ui::Label* label, const blind_date::SectionLabel& look) {
  if (!label || !look.changed) return;
  label->SetText(look.text);
  label->SetStateTextColor(ui::kControlStateNormal, look.color);
  label->Invalidate();
}

}  // namespace

// ---- Sections

void RuzeRazoForm::EnterSection(int section) {
  // A section other than these three is only recorded in seats_; the bar, button and countdown
  // stay as they were.
  switch (section) {
    case blind_date_section::kSelect: EnterSelectSection(); break;
    case blind_date_section::kPublish: EnterPublishSection(); break;
    case blind_date_section::kPrepare: EnterPrepareSection(); break;
    default: seats_.SetSection(section); break;
  }
}

void RuzeRazoForm::EnterSelectSection() {
  // Stops ticks left from an earlier select section. Without this, entering the section twice
  // would leave two repeating tasks, and the countdown would run at double speed. It has to come
  // before the new callback is bound below.
  select_timer_flag_.Cancel();
  seats_.SetSection(blind_date_section::kSelect);
  DrawSectionBar(blind_date_section::kSelect);
  if (btn_start_) {
    btn_start_->SetEnabled(true);
    btn_start_->SetText(kPublishText);
  }
  if (lb_select_timer_) lb_select_timer_->SetFadeVisible(true);
  select_countdown_.Start(room_state_sync_.room_state().surplusTime);
  // Shows the starting value at once; the first tick comes only a second later.
  UpdateSelectCountdown();
  // The -1 repeats the task without limit. It ends when select_timer_flag_ is cancelled: at 0, on
  // entering the prepare section, or on a new start.
  PostRepeatedTask(kThreadUI, select_timer_flag_.ToWeakCallback([this] { OnSelectCountdownTick(); }),
                   kCountdownTickUs, -1);
  seats_.EnterSelectSection();
  // Narrows the enabling above for the blind-date template: the button then works only if seats_
  // has a couple. In other templates it stays enabled.
  if (room_template_ == room_template::kBlindDate) UpdateStartButton();
  RefreshSeatViews();
}

void RuzeRazoForm::EnterPublishSection() {
  seats_.SetSection(blind_date_section::kPublish);
  DrawSectionBar(blind_date_section::kPublish);
  // A countdown still running goes on behind the hidden label until it reaches 0.
  if (btn_start_) btn_start_->SetFadeVisible(false);
  if (lb_select_timer_) lb_select_timer_->SetFadeVisible(false);
  seats_.EnterPublishSection();
  RefreshSeatViews();
}

void RuzeRazoForm::EnterPrepareSection() {
  seats_.SetSection(blind_date_section::kPrepare);
  DrawSectionBar(blind_date_section::kPrepare);
  if (btn_start_) {
    btn_start_->SetEnabled(false);
    btn_start_->SetFadeVisible(true);
    btn_start_->SetText(kStartText);
  }
  if (lb_select_timer_) lb_select_timer_->SetFadeVisible(false);
  // The publish section does not cancel the countdown, so ticks may still be arriving here.
  select_timer_flag_.Cancel();
  select_countdown_.EnterPrepare();
  round_charms_.Clear();
  seats_.EnterPrepareSection();
  // Has the last word over the SetEnabled(false) above, and asks only after seats_ has entered the
  // prepare section.
  UpdateStartButton();
  RefreshSeatViews();
}

void RuzeRazoForm::DrawSectionBar(int section) {
  // A section without a bar of its own leaves the three labels as they are.
  const auto bar = blind_date::SectionBarFor(section);
  if (!bar) return;
  ShowSectionLabel(lb_section_first_, bar->first);
  ShowSectionLabel(lb_section_second_, bar->second);
  ShowSectionLabel(lb_section_third_, bar->third);
}

void RuzeRazoForm::UpdateStartButton() {
  if (btn_start_) btn_start_->SetEnabled(seats_.HasCouple());
}

void RuzeRazoForm::OnSelectCountdownTick() {
  select_countdown_.Tick();
  UpdateSelectCountdown();
}

void RuzeRazoForm::UpdateSelectCountdown() {
  // Reaching 0 only hides the label: the host still ends the section with the button.
  if (select_countdown_.seconds() == 0) {
    // Usually reached from within the tick itself; cancelling the flag here is what stops the
    // endless repeat.
    select_timer_flag_.Cancel();
    if (lb_select_timer_) lb_select_timer_->SetFadeVisible(false);
    return;
  }
  if (lb_select_timer_) lb_select_timer_->SetText(blind_date::CountdownText(select_countdown_.seconds()));
}

void RuzeRazoForm::RequestResetRoundCharm() {
  api::ResetRoundCharm(room_info_.room_id, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                         QLOG_APP(kLogResetRoundCharm) << ok << code << MaskSecretsInReply(reply);
                         Json::Value result;
                         std::string mcode;
                         std::string msg;
                         // A refused reset leaves the room in the publish section.
                         if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                         // The section change works on the window, so it is posted to the UI
                         // thread. The second weak wrapper covers a window destroyed while the
                         // task is still queued.
                         PostTask(kThreadUI, ToWeakCallback([this] { SendChangeToPrepareSection(); }));
                       }));
}

// ---- Heart and match window of a published pick

void RuzeRazoForm::CollectHeartTargets() {
  // The targets are computed once and then reused. In other templates the list stays empty, so
  // StartHeartAnimation only logs.
  if (!heart_targets_.empty() || room_template_ != room_template::kBlindDate) return;
  BindSeatWidgets();
  // Filled locally, so an early return below leaves heart_targets_ empty and the next call tries
  // again instead of keeping half a list.
  std::vector<blind_date::Rect> targets;
  for (int i = 0; i < kGuestSeatCount; ++i) {
    // Widget 0 is skipped: target 0 comes from widget 1, target 1 from widget 2, and so on.
    const UiSeatView* widget = seat_widgets_[i + 1];
    // Without every seat's widget laid out there is nothing to aim at yet.
    if (!widget || widget->GetPos().IsEmpty()) return;
    targets.push_back(blind_date::HeartTargetAt(widget->GetPos().left, widget->GetPos().top));
  }
  heart_targets_ = std::move(targets);
}

void RuzeRazoForm::StartHeartAnimation(int from_seat, int to_seat) {
  CollectHeartTargets();
  auto* box = dynamic_cast<HeartbeatAniBox*>(heartbeat_);
  // Seats count from 0 over the guest seats, as in heart_targets_. While the targets are not
  // collected the size is 0, so every seat fails the check.
  const auto valid = [this](int seat) { return seat >= 0 && seat < static_cast<int>(heart_targets_.size()); };
  if (!box || !valid(from_seat) || !valid(to_seat)) {
    QLOG_APP(kLogBadPublish) << from_seat << to_seat;
    return;
  }
  box->StartAnimation(heart_targets_[from_seat], heart_targets_[to_seat]);
}

void RuzeRazoForm::ShowMatch(const SeatView& selecting, const SeatView& chosen) {
  if (BlindDateSuccForm* form = BlindDateSuccForm::Create()) {
    form->ShowPair(selecting.nickname, chosen.nickname, selecting.avatar, chosen.avatar);
  }
}

// ---- Round charm

void RuzeRazoForm::StartRoundCharmRequest() { RequestRoundCharm(); }

void RuzeRazoForm::RequestRoundCharm() {
  // Drops the old values before asking, so they cannot be mixed with the reply's.
  round_charms_.Clear();
  api::GetRoundCharm(room_info_.room_id, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                       QLOG_APP(kLogRoundCharm) << ok << code << MaskSecretsInReply(reply);
                       // Captures reply by value, because the reference may no longer be valid
                       // when the UI task runs.
                       PostTask(kThreadUI, ToWeakCallback([this, ok, code, reply] { ApplyRoundCharms(ok, code, reply); }));
                     }));
}

void RuzeRazoForm::ApplyRoundCharms(bool ok, int code, const std::string& reply) {
  (void)code;
  Json::Value result;
  std::string mcode;
  std::string msg;
  // A failed load leaves the seats without round charm; the room still works.
  if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
  round_charms_.Load(result, seats_);
  RefreshSeatViews();
  // Comes last, so the charms are loaded and drawn before room_state_sync_ hears of it.
  room_state_sync_.OnRoundCharmLoaded();
}

// Adds one gift to its receiver's round charm without asking the server again. The receiver is
// rebuilt from the gift's own fields.
void RuzeRazoForm::UpdateSeatCharm(const DaShangInfo& gift) {
  RoomMember receiver;
  receiver.token = gift.user_token;
  receiver.nickname = gift.user_nickname;
  receiver.avatar = gift.user_avatar;
  receiver.gender = gift.user_gender;
  receiver.diamond_vip_level_v2 = gift.diamond_vip_level_v2;
  receiver.vip_status = gift.user_vip_status;
  // A negative charm counts as 0, so a gift never lowers the total: 30 adds 30, -5 adds nothing.
  round_charms_.AddGift(receiver, std::max(0, StringToInt(gift.charm)), seats_);
  RefreshSeatViews();
}

RoomMember RuzeRazoForm::WithRoundCharm(const RoomMember& member) { return round_charms_.With(member); }
