// The room window's message-queue drain and its clock: queued items become rows of the four
// message lists in slices of at most 8 ms, each slice followed by one arrange and scroll of the
// lists and continued only after the input and painting that waited; the 1 s clock shows the
// time spent in the room and asks for the room state every 8 s; tips and speaking marks that
// any thread may ask for.
//
// No slice pumps a nested loop: a handler running in one (a box, a close) could destroy the
// window while the drain still used it.
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/drain_budget.h"
#include "ruzerazo/window/items/msg_row_texts.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/widgets/ui_dashang_view.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace {

constexpr int64_t kDrainIntervalUs = 500'000;
constexpr int64_t kClockTickUs = 1'000'000;
constexpr wchar_t kMoneyPrefix[] = L"总人气: ";
constexpr int kMemberEntered = 301;
constexpr int kMemberLeft = 302;

constexpr wchar_t kLogImageDropped[] = L"room queue: image message from {0} has no row, dropped";
constexpr wchar_t kLogGiftBanner[] = L"ShowDaShang: {0} x{1} to {2}";
constexpr wchar_t kLogSeatSpeaking[] = L"speaking: seat {0} ({1})";

static_assert(room_queue::kCostKinds <= DrainItemCosts::kTypes, "a cost slot per kind of item");

constexpr MsgList kLists[] = {MsgList::kAll, MsgList::kReward, MsgList::kJinchu, MsgList::kChat};

}  // namespace

void RuzeRazoForm::StartTimers() {
  timer_flag_.Cancel();
  PostRepeatedTask(kThreadUI, timer_flag_.ToWeakCallback([this] { DrainMessageQueue(); }), kDrainIntervalUs, -1);
  clock_.Start();
  // The clock stops with the window only (the refresh it asks for checks the leave itself).
  PostRepeatedTask(kThreadUI, ToWeakCallback([this] { OnClockTick(); }), kClockTickUs, -1);
}

void RuzeRazoForm::DrainMessageQueue() {
  if (drain_running_ || leaving_ || (message_queue_.empty() && retired_rows_.empty())) return;
  drain_running_ = true;
  last_slice_end_.reset();
  last_slice_gave_up_ = false;
  RunDrainSlice();
}

void RuzeRazoForm::RunDrainSlice() {
  if (leaving_) {
    drain_running_ = false;
    return;
  }
  // Whether each list shows its end, before this slice's rows.
  bool at_end[kMsgListCount] = {};
  for (MsgList list : kLists) {
    ui::ListBox* box = MessageList(list);
    at_end[static_cast<size_t>(list)] = !box || box->IsAtEnd();
  }
  bool force_to_end = false;
  // The arrange after the items counts against the slice: as long as the last one. So do the
  // events handled since the last slice (a repaint of the lists), unless that slice gave its
  // turn up for them already.
  const auto slice_start = std::chrono::steady_clock::now();
  const std::chrono::steady_clock::duration busy_before =
      last_slice_end_ && !last_slice_gave_up_ ? slice_start - *last_slice_end_ : std::chrono::steady_clock::duration{};
  DrainBudget budget(&std::chrono::steady_clock::now, last_slice_arrange_, busy_before);
  retired_before_slice_ = retired_rows_.size();
  // The rows earlier trims took out go first, so they never pile up; a slice they fill has no
  // items and nothing to arrange.
  int handled = 0;
  while (!leaving_ && DestroyRetiredRows(budget)) {
    const std::optional<size_t> type = message_queue_.FrontCostKind();
    if (!type) break;
    // Every kind of item puts a row into msg_list_all: above 50 rows it drops its oldest first.
    ui::ListBox* all = MessageList(MsgList::kAll);
    const bool trims = all && message_lists::RowsToTrim(all->GetCount()) > 0;
    if (!budget.TakeAnother(item_costs_.Expected(*type, trims))) break;
    std::optional<RoomQueueItem> item = message_queue_.Take();
    if (!item) break;
    const auto item_start = std::chrono::steady_clock::now();
    HandleQueuedMessage(*item, force_to_end);
    ++handled;
    item_costs_.Record(*type, trims, std::chrono::steady_clock::now() - item_start);
  }
  if (handled > 0) ArrangeAfterSlice(at_end, force_to_end);
  if (leaving_ || (message_queue_.empty() && retired_rows_.empty())) {
    drain_running_ = false;
    return;
  }
  last_slice_gave_up_ = budget.taken() == 0;
  last_slice_end_ = std::chrono::steady_clock::now();
  // The rest after the input and painting that waited meanwhile (the UI loop handles window
  // events between turns of posted tasks).
  PostTask(kThreadUI, timer_flag_.ToWeakCallback([this] { RunDrainSlice(); }));
}

void RuzeRazoForm::ArrangeAfterSlice(const bool (&at_end)[kMsgListCount], bool force_to_end) {
  const auto arrange_start = std::chrono::steady_clock::now();
  // One arrange for the whole slice. The lists that follow their end are laid out there by it:
  // scrolled after it, the rows coming into view were laid out a second time.
  UnreadCounters::FollowUp follow[kMsgListCount];
  for (MsgList list : kLists) {
    const size_t i = static_cast<size_t>(list);
    follow[i] = unread_.After(list, at_end[i], force_to_end);
    ui::ListBox* box = MessageList(list);
    if (follow[i].scroll_to_end && box) box->EndDownAtNextArrange();
  }
  ArrangeNow();
  for (MsgList list : kLists) {
    const UnreadCounters::FollowUp& after = follow[static_cast<size_t>(list)];
    if (after.scroll_to_end) {
      ScrollMsgListToEnd(list);  // a hidden list, not laid out by the arrange
      ShowNewMsgTip(list, false);
    } else if (after.tip_count > 0) {
      ShowNewMsgTip(list, true);
    }
  }
  last_slice_arrange_ = std::chrono::steady_clock::now() - arrange_start;
}

bool RuzeRazoForm::DestroyRetiredRows(DrainBudget& budget) {
  while (retired_before_slice_ > 0) {
    if (!budget.TakeAnother(item_costs_.ExpectedRowDestroyed())) return false;
    const auto start = std::chrono::steady_clock::now();
    retired_rows_.pop_front();
    --retired_before_slice_;
    item_costs_.RecordRowDestroyed(std::chrono::steady_clock::now() - start);
  }
  return true;
}

void RuzeRazoForm::HandleQueuedMessage(RoomQueueItem& item, bool& force_to_end) {
  using namespace room_queue;
  std::visit(
      QueueItemVisitor{
          [&](TextMessage& text) {
            AddTextMsgRow(text.message);
            if (text.message.from_id_ == AppContext::GetInstance()->GetToken()) force_to_end = true;
          },
          [&](OrderMessage& order) {
            order_rating_.OnOrderMessage(order.data);
            AddOrderMsgRow(order.data);
            force_to_end = true;
          },
          [&](Gift& gift) {
            if (!gift.gift.total_income.empty() && money_) {
              money_->SetText(kMoneyPrefix + nbase::UTF8ToWide(gift.gift.total_income));
            }
            ShowDaShang(gift.gift);
            if (room_template_ == room_template::kBlindDate) UpdateSeatCharm(gift.gift);
            AddGiftMsgRow(gift.gift);
            AddGiftListRow(gift.gift);
            unread_.Add(MsgList::kReward);
          },
          [&](CommandNotice& notice) { AddCommandNoticeMsgRow(notice.command); },
          [&](MemberInOut& member) { HandleMemberInOut(member.notification); },
          [&](BlindDateResult& result) { AddBlindDateMsgRow(result.command); },
          [&](RedPacket& packet) {
            red_packets_.Add(RedPacketInfo(packet.data), RedPacketList::Clock::now());
            AddRedPacketMsgRow(packet.data);
          },
          [&](Emotion& emotion) {
            if (const SeatView* seat = seats_.FindByToken(emotion.emotion.token)) {
              if (UiSeatView* widget = SeatWidget(*seat)) widget->ShowEmoji(emotion.emotion);
            }
            AddEmotionMsgRow(emotion.emotion);
          },
          [&](Tip& tip) { AddTipMsgRow(tip.text); },
          [&](GuardOpened& guard) {
            if (RuzeRazoManager::GetInstance()->IsSelfHost()) RuzeRazoManager::GetInstance()->FetchGuardRank();
            AddGuardOpenedMsgRow(guard.data);
          },
          [&](ImImage& image) { QLOG_APP(kLogImageDropped) << LoggedAccount(image.message.from_id_); },
      },
      item);
  unread_.Add(MsgList::kAll);
}

void RuzeRazoForm::HandleMemberInOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  if (notification.id_ == kMemberEntered) {
    const msg_row::SenderExt ext = msg_row::ReadSenderExt(notification.ext_);
    // A member whose extension lacks his face, name or birthday gets no row.
    if (ext.avatar.empty() || ext.nickname.empty() || ext.birthday.empty()) return;
    AddEnterLeaveMsgRow(notification);
    AddEnterLeaveListRow(notification);
    unread_.Add(MsgList::kJinchu);
    return;
  }
  // A leave did its work as it came (OnMemberOut); its row carries the extension the cache had.
  if (notification.id_ != kMemberLeft || notification.ext_.empty()) return;
  AddEnterLeaveMsgRow(notification);
  AddEnterLeaveListRow(notification);
  unread_.Add(MsgList::kJinchu);
}

void RuzeRazoForm::OnClockTick() {
  // The first tick of an entered room fetches its state; then every 8 s without one.
  if (!leaving_ && (!room_state_fetched_ ||
                    RuzeRazoManager::GetInstance()->IsRoomInfoRefreshDue(clock_.NowSeconds()))) {
    FetchRoomInfo(false);
  }
  elapsed_s_ = clock_.ElapsedSeconds();
  if (start_time_) start_time_->SetText(message_lists::ElapsedText(elapsed_s_));
}

void RuzeRazoForm::PostTip(const std::wstring& text) {
  PostTask(kThreadUI, ToWeakCallback([text] { PostToast(text); }));
}

void RuzeRazoForm::ShowSpeakingByToken(const std::string& token) {
  PostTask(kThreadUI, ToWeakCallback([this, token] {
             ShowSeatSpeaking([&](const SeatView& seat) { return seat.HasUser(token); });
           }));
}

void RuzeRazoForm::ShowSpeakingByUid(unsigned uid) {
  PostTask(kThreadUI, ToWeakCallback([this, uid] {
             const std::string number = std::to_string(uid);
             ShowSeatSpeaking([&](const SeatView& seat) {
               RoomMember member;
               return seat.occupied() && !seat.token.empty() &&
                      RuzeRazoManager::GetInstance()->GetMemberInfo(seat.token, member) && member.wek_no == number;
             });
           }));
}

void RuzeRazoForm::ShowSeatSpeaking(const std::function<bool(const SeatView&)>& holds) {
  if (holds(seats_.host())) {
    SeatSpeaking(seats_.host());
    return;
  }
  for (SeatView& seat : seats_.guests()) {
    if (holds(seat)) SeatSpeaking(seat);
  }
}

void RuzeRazoForm::SeatSpeaking(const SeatView& seat) {
  QLOG_APP(kLogSeatSpeaking) << seat.index << LoggedAccount(seat.token);
  if (UiSeatView* widget = SeatWidget(seat)) widget->ShowSpeaking();
}

void RuzeRazoForm::ShowDaShang(const DaShangInfo& gift) {
  QLOG_APP(kLogGiftBanner) << gift.gift_name << gift.count << gift.user_nickname;
  QueueGiftAnimation(gift);
  if (auto* banner = dynamic_cast<UiDashangView*>(giftview_)) banner->Feed(gift);
}
