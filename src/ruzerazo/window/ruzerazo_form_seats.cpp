// The room window's seats: the seat widgets bound to the seat board and drawn from it, putting
// users on seats and taking them off, the radio room's guard labels, the room state's window
// work (loading cover, title, role controls, open errors, the IM SDK's offline check), and a
// member leaving the room while seated.
#include <set>
#include <string>
#include <vector>

#include "app/log/log.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace names = room_form_names;

namespace {

constexpr wchar_t kHostSeatView[] = L"seat_view_master";
constexpr wchar_t kGuestSeatViewPrefix[] = L"seat_view_";
constexpr wchar_t kClearListButtons[][16] = {L"btn_clear_list", L"btn_clear_list1", L"btn_clear_list2"};
constexpr wchar_t kSwitchSection[] = L"box_switch_section";
constexpr wchar_t kSwitchRoom[] = L"btn_switch_room";

// The radio room's guard labels: label, its seat, full and empty image.
struct GuardLabel {
  const wchar_t* label;
  int seat;
  const wchar_t* full;
  const wchar_t* empty;
};
constexpr GuardLabel kGuardLabels[] = {
    {L"gold_seat_name", 0, L"label_radio_gold.png", L"label_radio_gold_empty.png"},
    {L"silver_seat_name", 1, L"label_radio_silver.png", L"label_radio_silver_empty.png"},
    {L"bronze_seat_name", 2, L"label_radio_bronze.png", L"label_radio_bronze_empty.png"},
    {L"bronze_seat_name2", 3, L"label_radio_bronze.png", L"label_radio_bronze_empty.png"},
};

constexpr wchar_t kLogOfflineQuery[] = L"TakeDownAbsentSeatUsers query roomId = {0}, error_code = {1}";

}  // namespace

// ---- Seat widgets

void RuzeRazoForm::SyncSeatContext() {
  const AccountInfo& account = AppContext::GetInstance()->GetAccountInfo();
  seats_.SetMyToken(my_token_);
  seats_.SetSelfMale(account.gender == names::kMaleGender);
  if (seats_.room_template() != room_template_) {
    // A new template: its kinds change what the room state shows, so the next one is applied
    // in full.
    seats_.SetRoomTemplate(room_template_);
    room_state_sync_.ForgetLastState();
  }
}

void RuzeRazoForm::BindSeatWidgets() {
  SyncSeatContext();
  if (seat_widgets_bound_ || !GetRoot()) return;
  seat_widgets_bound_ = true;
  for (int i = 0; i <= kGuestSeatCount; ++i) {
    const std::wstring name = i == 0 ? kHostSeatView : kGuestSeatViewPrefix + std::to_wstring(i - 1);
    auto* widget = dynamic_cast<UiSeatView*>(FindControl(name));
    seat_widgets_[i] = widget;
    if (!widget) continue;
    widget->Bind(&seats_, i == 0 ? &seats_.host() : seats_.Guest(i - 1));
    widget->SetCallbacks(ToWeakCallback([this](ui::EventArgs* args) { return OnSeatClick(args); }),
                         ToWeakCallback([this](ui::EventArgs* args) { return OnSeatMenuCommand(args); }));
  }
}

UiSeatView* RuzeRazoForm::SeatWidget(const SeatView& seat) {
  BindSeatWidgets();
  if (&seat == &seats_.host()) return seat_widgets_[0];
  const SeatView* guest = seats_.Guest(seat.index);
  return guest == &seat ? seat_widgets_[seat.index + 1] : nullptr;
}

void RuzeRazoForm::SeatsChanged() {
  SyncSeatContext();
  // Guard seats are the host's: a new holder of the host seat voids the ones known.
  self_seat_.FollowHost(GetHostToken());
  RefreshSeatViews();
  RefreshMemberRowButtons();
}

void RuzeRazoForm::RefreshSeatViews() {
  BindSeatWidgets();
  for (UiSeatView* widget : seat_widgets_) {
    if (widget) widget->Refresh();
  }
  if (room_template_ == room_template::kRadio) ApplyGuardLabels();
}

void RuzeRazoForm::ApplyGuardLabels() {
  const bool host_taken = seats_.host().IsOccupied();
  for (const GuardLabel& guard : kGuardLabels) {
    ui::Control* label = FindControl(guard.label);
    if (!label) continue;
    const bool full = host_taken && seats_.Guest(guard.seat)->IsOccupied();
    label->SetBkImage(full ? guard.full : guard.empty);
  }
}

// ---- Users onto seats and off them

void RuzeRazoForm::SetSeatMember(int seat_index, const RoomMember& member) {
  if (SeatView* seat = seats_.Guest(seat_index)) dispatcher_.SetSeatMember(*seat, member);
}

void RuzeRazoForm::ClearSeat(UiSeatView* seat) {
  if (seat) dispatcher_.ClearSeat(seat->seat());
}

void RuzeRazoForm::TakeDownLeavingMember(const std::string& operator_id) {
  if (leaving_ || operator_id.empty() || operator_id == my_token_) return;
  // The host takes a departed user off his guest seat for everybody ("08", about that user),
  // which is his to send; "09" would be the user's own.
  const SeatView* seat = seats_.FindByToken(operator_id);
  if (seat && seat->index != kHostSeatIndex && IsSelfHost()) {
    SendSpeakFinishedByHost(std::to_string(seat->index), operator_id);
  }
  // Cleared by the notification's account, whether the cache knew him or not.
  dispatcher_.RemoveMemberFromSeat(operator_id);
}

void RuzeRazoForm::PostShowScoreOrderForm() {
  PostTask(kThreadUI, ToWeakCallback([this] { ShowScoreOrderForm(); }));
}

// ---- The room state's window work

void RuzeRazoForm::OnOnlineMembersQueried() { room_state_sync_.OnOnlineMembersQueried(); }

void RuzeRazoForm::ShowRoomTitle(const std::string& name, const std::string& tag) {
  // A state without a name keeps the title the room record gave.
  if (name.empty()) return;
  if (room_title_) room_title_->SetUTF8Text(name);
  if (room_tag_) room_tag_->SetUTF8Text(tag);
  SetWindowText(nbase::UTF8ToWide(name));
}

void RuzeRazoForm::ApplyRoleControls() {
  const bool host = IsSelfHost();
  // An order is the host's: whoever leaves the host seat ends his order.
  if (!host) StopRunningDispatchOrder();
  for (const wchar_t* name : kClearListButtons) {
    if (ui::Control* button = FindControl(name)) button->SetVisible(host);
  }
  if (room_template_ == room_template::kBlindDate) {
    if (ui::Control* box = FindControl(kSwitchSection)) box->SetVisible(host);
  }
  if (RuzeRazoManager::GetInstance()->IsAdmin(my_token_)) {
    if (ui::Control* button = FindControl(kSwitchRoom)) button->SetVisible(true);
  }
}

void RuzeRazoForm::RefreshOnlineCount() { UpdateOnlineCount(); }

void RuzeRazoForm::FetchGuardRank() { RuzeRazoManager::GetInstance()->FetchGuardRank(); }

void RuzeRazoForm::ReportOpenError(const std::wstring& text) {
  if (!text.empty()) OnOpenRuzeRazoError(text);
}

void RuzeRazoForm::QueryOffline(const std::vector<std::string>& tokens,
                                std::function<void(const std::vector<std::string>&)> done) {
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), tokens,
      ToWeakCallback([this, tokens, done](int64_t room_id, int code,
                                          const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        QLOG_APP(kLogOfflineQuery) << room_id << code;
        if (code != names::kCodeOk || room_id != RuzeRazoManager::GetInstance()->GetRoomId()) return;
        std::set<std::string> online;
        for (const auto& info : RecordsAnswering(room_id, members, tokens)) {
          if (info.online_state_ != 1) continue;
          online.insert(info.account_id_);
          // A member who is here is cached, which also fills his seat.
          RuzeRazoManager::GetInstance()->CacheMember(RoomMemberFromSdk(info));
        }
        std::vector<std::string> offline;
        for (const auto& token : tokens) {
          if (!online.count(token)) offline.push_back(token);
        }
        PostTask(kThreadUI, ToWeakCallback([this, done, offline] {
                   if (!leaving_) done(offline);
                 }));
      }));
}

void RuzeRazoForm::WatchMemberCache() {
  RuzeRazoManager::GetInstance()->SetMemberCachedListener(ToWeakCallback([this](const std::string& token) {
    PostTask(kThreadUI, ToWeakCallback([this, token] { FillPendingSeat(token); }));
  }));
}

void RuzeRazoForm::FillPendingSeat(const std::string& token) {
  if (!leaving_) room_state_sync_.OnMemberCached(token);
}
