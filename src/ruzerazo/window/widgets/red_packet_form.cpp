/*
 * Shows one waiting red packet with its countdown and passes a click on to the owner's handler.
 * InitControl finds the skin's controls and has to run before SetPackets, which stores the list
 * and the handler and starts the display. A repeated task then refreshes the time from the list,
 * so no remaining time is stored here.
 */
#include "ruzerazo/window/widgets/red_packet_form.h"

#include <cstdio>

#include "api/toast.h"
#include "app/threads.h"
#include "platform/base/framework_thread.h"
#include "platform/base/string_util.h"

namespace {

constexpr wchar_t kPacketControl[] = L"red_packet";
constexpr wchar_t kPacketDownTime[] = L"down_time";
constexpr wchar_t kPacketCountSign[] = L"lianji/x.png";
constexpr wchar_t kPacketDigitFolder[] = L"lianji/";
constexpr wchar_t kPacketDigitType[] = L".png";
constexpr wchar_t kPacketNotYet[] = L"倒计时尚未结束!";

}  // namespace

void RedPacketForm::InitControl() {
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  red_packet_ = FindSubControl(kPacketControl);
  down_time_ = dynamic_cast<ui::Label*>(FindSubControl(kPacketDownTime));
  ctr_x_ = FindSubControl(L"ctr_x");
  ctr_1_ = FindSubControl(L"ctr_1");
  ctr_2_ = FindSubControl(L"ctr_2");
  ctr_3_ = FindSubControl(L"ctr_3");
}

void RedPacketForm::SetPackets(const RedPacketList* packets, GrabHandler grab) {
  // ShowPacket reads the first entry without a check, so an empty list has to stop here.
  if (!packets || packets->empty()) return;
  packets_ = packets;
  grab_ = std::move(grab);
  ShowPacket();
}

void RedPacketForm::ShowPacket() {
  packet_id_ = packets_->First()->id;
  // Ends the countdown of an earlier call, so one repeating task runs at a time.
  weak_flag_.Cancel();
  // Called once directly, so the label is right before the first repeat.
  OnCountdownTick();
  PostRepeatedTask(kThreadUI, weak_flag_.ToWeakCallback([this] { OnCountdownTick(); }), kTickUs, -1);
  ShowCount();
}

void RedPacketForm::OnCountdownTick() {
  if (!down_time_ || !packets_) return;
  const int64_t seconds = packets_->SecondsLeft(packet_id_, RedPacketList::Clock::now());
  down_time_->SetVisible(seconds > 0);
  if (seconds <= 0) return;
  wchar_t text[32] = {};
  // Minutes are not wrapped into hours: 125 seconds give "02:05", 6000 give "100:00".
  std::swprintf(text, std::size(text), L"%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  down_time_->SetText(text);
}

void RedPacketForm::ShowCount() {
  if (ctr_x_) {
    ctr_x_->SetAttribute(L"valign", L"bottom");
    ctr_x_->SetBkImage(kPacketCountSign);
  }
  const std::string count = packets_->CountText();
  ui::Control* slots[] = {ctr_1_, ctr_2_, ctr_3_};
  for (size_t i = 0; i < std::size(slots); ++i) {
    if (!slots[i]) continue;
    // Digits fill from the left and unused slots are cleared: "12" gives lianji/1.png,
    // lianji/2.png and an empty third slot.
    slots[i]->SetBkImage(i < count.size() ? kPacketDigitFolder + std::wstring(1, static_cast<wchar_t>(count[i])) + kPacketDigitType
                                          : L"");
  }
}

bool RedPacketForm::OnClick(ui::EventArgs* args) {
  // Clicks bubble up from every child, and only those on the packet itself count.
  if (!args || args->pSender != red_packet_ || !packets_ || packets_->empty()) return true;
  // Asks the list again instead of trusting the label, which can be up to a tick old.
  if (packets_->SecondsLeft(packet_id_, RedPacketList::Clock::now()) > 0) {
    PostToast(kPacketNotYet);
    return true;
  }
  if (grab_) grab_(packet_id_);
  return true;
}
