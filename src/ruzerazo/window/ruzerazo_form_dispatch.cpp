// Dispatch orders in the room window: the host's start (categories, dialog, reply), the order box
// and its 500 ms ticker, "continue" to the next 300 players, the stop (also on leaving and on
// losing the host role), and the audition list of the running order with its records.
#include <cstdio>
#include <string>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/take_away_item.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/room_order_texts.h"
#include "ruzerazo/window/room_template_numbers.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/window/windows_manager.h"

namespace order_texts = room_order_texts;

namespace {

constexpr wchar_t kDispatchFormClass[] = L"DispatchOrderForm";
constexpr unsigned kDispatchFormCloseCode = 1;
// The same number that OnUnselect reports, so a player who has just been listed has the same mark
// as one whose tick was taken away.
constexpr int kAuditionListed = 2;

// Wall-clock seconds since the Unix epoch. The value is kept as the order's start and shown as a
// date and time by FormatUnixTime when the order ends.
int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A template because boxes, labels and buttons are all faded through it. A null control is
// skipped, so callers need no check for a skin that lacks one.
template <class C>
void FadeVisible(C* control, bool visible) {
  if (control) control->SetFadeVisible(visible);
}

void SetLabel(ui::Label* label, const std::wstring& text) {
  if (label) label->SetText(text);
}

}  // namespace

// The button has two meanings: while an order runs it opens the stop dialog, otherwise it begins a
// start. The running order is tested before the host role, so stopping is not refused by the host
// check.
void RuzeRazoForm::RequestDispatchOrderCategory() {
  if (order_.running()) {
    ShowStopDispatchOrderForm();
    return;
  }
  if (!IsSelfHost()) {
    PostToast(order_texts::kOnlyHostMayDispatch);
    return;
  }
  // One click at a time: the button stays disabled until the dialog is cancelled or the start
  // reply handled, so two dialogs can never start two orders with two tickers.
  if (!order_.BeginStart()) return;
  if (btn_dispatch_order_) btn_dispatch_order_->SetEnabled(false);
  api::GetDispatchOrderCategory(ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    QLOG_APP(order_texts::kLogCategory) << ok << code << MaskSecretsInReply(reply);
    Json::Value result;
    std::string mcode, msg;
    // A failed request ends like a cancelled dialog, which gives the start slot back and enables
    // the button. Both outcomes are posted to the UI thread, because the window and order_ are
    // touched there.
    if (!ParseReply(ok, reply, result, true, mcode, msg)) {
      PostTask(kThreadUI, ToWeakCallback([this] { OnDispatchOrderFormCancelled(); }));
      return;
    }
    PostTask(kThreadUI, ToWeakCallback([this, result] { ShowDispatchOrderForm(result); }));
  }));
}

void RuzeRazoForm::ShowDispatchOrderForm(const Json::Value& categories) {
  auto dialogs = GetRoomDialogs();
  // Without a dialog neither callback below could ever run, so the start has to be ended here;
  // otherwise the button would stay disabled.
  if (!dialogs) {
    QLOG_APP(order_texts::kLogNoDialogs) << L"ShowDispatchOrderForm";
    OnDispatchOrderFormCancelled();
    return;
  }
  dialogs->ShowDispatchOrder(
      GetHWND(), categories,
      ToWeakCallback([this](const DispatchOrderRequest& request) { RequestStartDispatchOrder(request); }),
      ToWeakCallback([this] { OnDispatchOrderFormCancelled(); }));
}

// The common way out of a start that did not lead to an order: the dialog was cancelled, the
// categories failed, the dialogs are absent or the start was refused. The button comes back only
// if no order is running.
void RuzeRazoForm::OnDispatchOrderFormCancelled() {
  order_.EndStart();
  if (btn_dispatch_order_ && !order_.running()) btn_dispatch_order_->SetEnabled(true);
}

void RuzeRazoForm::RequestStartDispatchOrder(const DispatchOrderRequest& request) {
  // The request is stored before sending because it is needed again: FillOrderBox shows it once
  // the order is accepted, and ContinueDispatchOrder sends it for the next players.
  order_.SetRequest(request);
  api::StartDispatchOrder(request, order_.order_id(),
                          ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                            QLOG_APP(order_texts::kLogDispatch) << ok << code << MaskSecretsInReply(reply);
                            // The reply is captured by value, since the task runs after this
                            // callback has returned and its reference may be gone.
                            PostTask(kThreadUI, ToWeakCallback([this, ok, reply] { OnDispatchOrderStarted(ok, reply); }));
                          }));
}

// Ends a failed start: the message is shown and the start slot released, so the user can try
// again. Nothing here closes the dispatch dialog.
void RuzeRazoForm::ShowOrderStartBox(const std::wstring& text) {
  ShowMsgBox(GetHWND(), text, order_texts::kBoxTitle, order_texts::kBoxYes, L"", nullptr);
  OnDispatchOrderFormCancelled();
}

// Refusals and unreadable replies return before anything in the order box changes; only an
// accepted reply with an id goes on to set up the running order.
void RuzeRazoForm::OnDispatchOrderStarted(bool ok, const std::string& reply) {
  const DispatchReply read = ReadDispatchReply(ok, reply);
  switch (read.kind) {
    case DispatchReply::Kind::kNetwork: ShowOrderStartBox(order_texts::kNetworkProblem); return;
    case DispatchReply::Kind::kBadData: ShowOrderStartBox(order_texts::kBadServerData); return;
    case DispatchReply::Kind::kRefused: ShowOrderStartBox(nbase::UTF8ToWide(read.msg)); return;
    case DispatchReply::Kind::kAccepted: break;
  }
  // An order without an id could be neither continued nor stopped.
  if (read.dispatch_id.empty()) {
    QLOG_APP(order_texts::kLogStartWithoutId);
    ShowOrderStartBox(order_texts::kBadServerData);
    return;
  }
  // The dialog is looked up by name, as this window keeps no pointer to it, and it may already be
  // gone.
  if (auto* form = nim_comp::WindowsManager::GetInstance()->GetWindow(kDispatchFormClass, kDispatchFormClass)) {
    form->Close(kDispatchFormCloseCode);
  }
  if (btn_dispatch_order_) {
    btn_dispatch_order_->SetText(order_texts::kStopOrder);
    btn_dispatch_order_->SetEnabled(true);
  }
  FadeVisible(order_detail_box_, true);
  // The order must be marked as started before the ticker begins, because OnOrderTick returns at
  // once while no order is running. The wall time given here is read back in
  // OnDispatchOrderStopped.
  order_.Started(read.dispatch_id, read.god_num, WallSeconds());
  FillOrderBox(order_.request());
  // The label may still hold the ended text and colour of the previous order, so both are set
  // anew.
  if (order_time_) {
    order_time_->SetText(order_texts::kZeroTime);
    order_time_->SetStateTextColor(ui::kControlStateNormal, order_texts::kColorRunning);
  }
  SetLabel(push_god_num_, std::wstring(order_texts::kPushedPrefix) + L"0" + order_texts::kPushedSuffix);
  FadeVisible(send_time_, false);
  // Shown while an order runs (the skin hides it): its first use comes 60 s after the start.
  if (btn_continue_dispatch_) {
    btn_continue_dispatch_->SetVisible(true);
    btn_continue_dispatch_->SetEnabled(false);
  }
  FadeVisible(lb_next_time_, true);
  StartOrderTicker();
  // Clears the rows of the previous order, shows the audition tab and fetches the number for the
  // list's header.
  RefreshOrderNo(true, true);
}

// Turns the stored request into label texts. Codes that match neither named value fall back to the
// "all" text, for the gender and for the god type alike.
void RuzeRazoForm::FillOrderBox(const DispatchOrderRequest& request) {
  namespace t = order_texts;
  SetLabel(category_, t::kCategoryPrefix + nbase::UTF8ToWide(request.catName));
  const wchar_t* gender = request.godGender == t::kGenderFemale ? t::kFemale
                          : request.godGender == t::kGenderMale ? t::kMale
                                                                : t::kAll;
  SetLabel(gender_, std::wstring(t::kGenderPrefix) + gender);
  SetLabel(remark_, t::kRemarkPrefix + nbase::UTF8ToWide(request.memo));
  const wchar_t* god = request.godType == t::kGodNew ? t::kNewGod : request.godType == t::kGodOld ? t::kOldGod : t::kAll;
  SetLabel(god_, std::wstring(t::kGodPrefix) + god);
  // The no-limit value is replaced by words, other prices are shown as entered: "10" and "20" give
  // the prefix, 10, the separator and 20.
  const std::wstring upper = request.priceEnd == t::kNoUpperPrice ? t::kNoLimit : nbase::UTF8ToWide(request.priceEnd);
  SetLabel(price_, t::kPricePrefix + nbase::UTF8ToWide(request.priceStart) + t::kPriceSeparator + upper);
}

void RuzeRazoForm::StartOrderTicker() {
  // Cancelling first makes a second call replace the ticker instead of adding one. The new one
  // keeps running until OnDispatchOrderStopped cancels the same flag.
  order_timer_flag_.Cancel();
  PostRepeatedTask(kThreadUI, order_timer_flag_.ToWeakCallback([this] { OnOrderTick(); }), order_texts::kTickUs, -1);
}

// order_ does the counting and this method just shows the result. The running test covers a tick
// that arrives when there is no order left to count.
void RuzeRazoForm::OnOrderTick() {
  if (!order_.running()) return;
  const DispatchOrderState::Tick tick = order_.OnTick();
  // The remaining seconds are optional: a value of 42 shows "(42s)", and without a value the label
  // keeps its text.
  if (tick.cooldown_left_s) SetLabel(lb_next_time_, L"(" + std::to_wstring(*tick.cooldown_left_s) + L"s)");
  // The wait is over: the button becomes usable and the countdown disappears in the same tick.
  if (tick.continue_enabled_now) {
    if (btn_continue_dispatch_) btn_continue_dispatch_->SetEnabled(true);
    FadeVisible(lb_next_time_, false);
  }
  ShowOrderProgress(tick.h, tick.m, tick.s, tick.pushed);
}

void RuzeRazoForm::ShowOrderProgress(int h, int m, int s, int pushed) {
  wchar_t text[32] = {};
  // The size passed is counted in wide characters, not bytes, so the text cannot run past the
  // buffer.
  std::swprintf(text, std::size(text), order_texts::kTimeFormat, h, m, s);
  SetLabel(order_time_, text);
  SetLabel(push_god_num_, order_texts::kPushedPrefix + std::to_wstring(pushed) + order_texts::kPushedSuffix);
}

// Pushes the running order to further players. The plan is made before the window changes, so when
// there is no one left to reach, a toast appears and the button and countdown stay as they were.
void RuzeRazoForm::ContinueDispatchOrder() {
  if (!order_.running() || !order_.continue_enabled()) return;
  const DispatchOrderState::ContinuePlan plan = order_.PlanContinue();
  if (!plan.send) {
    nim_comp::Toast::ShowToast(order_texts::kAllReached, order_texts::kToastMs, GetHWND());
    return;
  }
  // The button is disabled and the full cooldown shown before the request goes out, so a second
  // click cannot send another push while the reply is pending.
  if (btn_continue_dispatch_) btn_continue_dispatch_->SetEnabled(false);
  SetLabel(lb_next_time_, L"(" + std::to_wstring(DispatchOrderState::kCooldownS) + L"s)");
  FadeVisible(lb_next_time_, true);
  // The same request and order id are sent as for the running order. The plan travels with the
  // callback by value, so the reply is booked against the page and remainder it was made for.
  api::StartDispatchOrder(order_.request(), order_.order_id(),
                          ToWeakCallback([this, plan](bool ok, int code, const std::string& reply) {
                            QLOG_APP(order_texts::kLogDispatch) << ok << code << MaskSecretsInReply(reply);
                            PostTask(kThreadUI, ToWeakCallback([this, ok, reply, plan] {
                                       OnDispatchOrderContinued(ok, reply, plan.page, plan.remaining);
                                     }));
                          }));
}

void RuzeRazoForm::OnDispatchOrderContinued(bool ok, const std::string& reply, int page, int remaining) {
  if (!order_.running()) return;  // stopped meanwhile: nothing left to count
  const DispatchReply read = ReadDispatchReply(ok, reply);
  if (read.kind == DispatchReply::Kind::kAccepted) {
    order_.Continued(page, remaining);
    return;  // the ticker enables the button 60 s after this push
  }
  // A refusal carries the server's own message and needs a click to dismiss; network trouble and
  // unreadable data have fixed texts and get a passing toast.
  if (read.kind == DispatchReply::Kind::kRefused) {
    ShowMsgBox(GetHWND(), nbase::UTF8ToWide(read.msg), order_texts::kBoxTitle, order_texts::kBoxYes, L"", nullptr);
  } else {
    nim_comp::Toast::ShowToast(
        read.kind == DispatchReply::Kind::kNetwork ? order_texts::kNetworkProblem : order_texts::kBadServerData,
        order_texts::kToastMs, GetHWND());
  }
  // A failed push costs no waiting time: the button is usable again at once and the countdown
  // shown in advance is taken away.
  order_.ContinueFailed();
  if (btn_continue_dispatch_) btn_continue_dispatch_->SetEnabled(true);
  FadeVisible(lb_next_time_, false);
}

// The order keeps running while the dialog is open; it is stopped only through the reason
// callback. Without the dialogs object the click is merely logged.
void RuzeRazoForm::ShowStopDispatchOrderForm() {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(order_texts::kLogNoDialogs) << L"ShowStopDispatchOrderForm";
    return;
  }
  dialogs->ShowStopDispatchOrder(GetHWND(),
                                 ToWeakCallback([this](const std::string& reason) { RequestStopDispatchOrder(reason); }));
}

void RuzeRazoForm::RequestStopDispatchOrder(const std::string& reason) {
  const std::string id = order_.order_id();
  // The id is tested before BeginStop, so no stop is begun for an order that cannot be named to
  // the server. When BeginStop refuses, nothing is sent either.
  if (id.empty() || !order_.BeginStop()) return;
  api::StopDispatchOrder(id, reason, ToWeakCallback([this, id](bool ok, int code, const std::string& reply) {
                           QLOG_APP(order_texts::kLogStop) << ok << code << MaskSecretsInReply(reply);
                           Json::Value result;
                           std::string mcode, msg;
                           if (!ParseReply(ok, reply, result, true, mcode, msg)) {
                             PostTask(kThreadUI, ToWeakCallback([this, id] {
                                        // The id is compared because the reply may come late: if
                                        // order "A" was being stopped and "B" runs by now, the
                                        // failure of "A" must not touch the state of "B".
                                        if (order_.order_id() == id) order_.StopFailed();
                                      }));
                             return;
                           }
                           PostTask(kThreadUI, ToWeakCallback([this, id] {
                                      // The window is reset only if this very order is still
                                      // running; a reply that comes after the order has already
                                      // ended is ignored.
                                      if (order_.running() && order_.order_id() == id) OnDispatchOrderStopped();
                                    }));
                         }));
}

// Runs once the server has confirmed the stop. It brings the order box, the ticker, both buttons
// and the audition list back to the state without an order.
void RuzeRazoForm::OnDispatchOrderStopped() {
  if (order_time_) {
    order_time_->SetText(order_texts::kOrderEnded);
    order_time_->SetStateTextColor(ui::kControlStateNormal, order_texts::kColorEnded);
  }
  // The start time belongs to the order, so it is read before Stopped() is called below.
  SetLabel(send_time_, order_texts::kSendTimePrefix + FormatUnixTime(order_.start_wall_s()));
  FadeVisible(send_time_, true);
  SetLabel(lb_next_time_, L"");
  FadeVisible(lb_next_time_, false);
  order_.Stopped();
  order_timer_flag_.Cancel();
  if (btn_dispatch_order_) {
    btn_dispatch_order_->SetText(order_texts::kStartOrder);
    btn_dispatch_order_->SetEnabled(true);
  }
  if (btn_continue_dispatch_) {
    btn_continue_dispatch_->SetEnabled(false);
    btn_continue_dispatch_->SetVisible(false);
  }
  // No number is fetched, as there is no order to name. The list is emptied, and the audition tab
  // stays visible just for the host.
  RefreshOrderNo(false, my_token_ == GetHostToken());
}

// Stops without asking for a reason, so the server receives an empty one. The window itself
// changes later, when the reply reaches OnDispatchOrderStopped.
void RuzeRazoForm::StopRunningDispatchOrder() {
  if (order_.running() && !order_.order_id().empty()) RequestStopDispatchOrder("");
}

// Resets the audition list, and with fetch_number also puts a header with the current order number
// on it. Rooms with another template are left untouched.
void RuzeRazoForm::RefreshOrderNo(bool fetch_number, bool show_audition_tab) {
  if (room_template_ != room_template::kDispatchOrder) return;
  PostTask(kThreadUI, ToWeakCallback([this, fetch_number, show_audition_tab] {
             FadeVisible(opt_wait_3_, show_audition_tab);
             FadeVisible(btn_clear_list2_, false);
             if (wait_list2_) wait_list2_->RemoveAll();
             // Tokens and rows must go together: a token left behind would make AddTakeAwayItem
             // refuse that player during the next order.
             take_away_tokens_.clear();
             if (!fetch_number) return;
             api::GetCurrentOrderNo(room_info_.room_id, GetHostToken(),
                                    ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                                      QLOG_APP(order_texts::kLogOrderNo) << ok << code << MaskSecretsInReply(reply);
                                      const std::optional<int> number = ReadOrderNo(ok, reply);
                                      // A failed query still produces a header: the toast reports
                                      // the failure and the number shown is 0.
                                      if (!number) PostToast(order_texts::kOrderNoFailed);
                                      const int shown = number.value_or(0);
                                      PostTask(kThreadUI, ToWeakCallback([this, shown] { ShowAuditionListHeader(shown); }));
                                    }));
           }));
}

void RuzeRazoForm::ShowAuditionListHeader(int order_no) {
  if (!wait_list2_) return;
  auto* header = new ui::Label();
  header->SetName(room_form_names::kAuditionHeader);
  header->SetAttribute(L"normaltextcolor", L"white");
  header->SetAttribute(L"font", L"3");
  header->SetAttribute(L"halign", L"center");
  header->SetAttribute(L"margin", L"0,4");
  // White text needs a ground of its own: the theme's lists are light.
  header->SetAttribute(L"bkcolor", room_form_names::kAuditionHeaderBk);
  header->SetAttribute(L"height", L"24");
  header->SetAttribute(L"valign", L"center");
  wchar_t text[64] = {};
  std::swprintf(text, std::size(text), order_texts::kAuditionHeaderFormat, order_no);
  header->SetText(text);
  // The header goes in at index 0 because its number arrives later than the list is cleared, and
  // players who sat down meanwhile may already have rows.
  wait_list2_->AddAt(header, 0);
}

// True means that a row was really added. A missing list, an empty token or a player already
// listed gives false, and MemberSeated relies on that to decide whether to report.
bool RuzeRazoForm::AddTakeAwayItem(const RoomMember& member) {
  if (!wait_list2_ || member.token.empty() || take_away_tokens_.count(member.token)) return false;
  take_away_tokens_.insert(member.token);
  auto* row = new TakeAwayItem();
  // The skin is filled in first, then the controls are set up, then the member's data is shown;
  // keep this order, as each step builds on the one before.
  ui::GlobalManager::FillBox(row, TakeAwayItem::kSkin);
  row->InitControls();
  row->SetMemberInfo(member);
  wait_list2_->Add(row);
  return true;
}

// Players who take a seat during a running order join the audition list. The host seat, with its
// negative index, and boss seats are left out.
void RuzeRazoForm::MemberSeated(const std::string& token) {
  if (room_template_ != room_template::kDispatchOrder || !order_.running()) return;
  const SeatView* seat = seats_.FindByToken(token);
  if (!seat || seat->index < 0 || seat->kind == seat_kind::kBoss) return;
  RoomMember member = seat->member;
  // The seat's member data may lack the token, and AddTakeAwayItem would refuse it; the token the
  // seat was found by fills the gap.
  if (member.token.empty()) member.token = token;
  // Reported just for a new row: a player who sits down, leaves and sits down again within one
  // order is listed and reported once.
  if (AddTakeAwayItem(member)) RequestSaveAuditionRecord(token, kAuditionListed);
}

// Sends one mark for one player under the order id held at the time of the call. An empty token,
// as TakeAwayToken gives for a check box outside a row, ends it here.
void RuzeRazoForm::RequestSaveAuditionRecord(const std::string& token, int type) {
  if (token.empty()) return;
  // Not tied to the window: a record is reported even when the window closes meanwhile.
  api::SaveAuditionRecord(order_.order_id(), token, std::to_string(type),
                          [token](bool ok, int code, const std::string& reply) {
                            QLOG_APP(order_texts::kLogAuditionRecord) << ok << code << MaskSecretsInReply(reply);
                            Json::Value result;
                            std::string mcode, msg;
                            // A failure is only logged; the row and its tick stay as they are and
                            // the record is not sent again.
                            if (!ParseReply(ok, reply, result, false, mcode, msg)) {
                              QLOG_APP(order_texts::kLogAuditionFailed) << token;
                            }
                          });
}
