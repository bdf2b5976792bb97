// The room window's message rows: one builder per kind of queued item, the four message lists
// with their trim, unread counters, ends and new-message tips.
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/window/items/msg_item_blind_date.h"
#include "ruzerazo/window/items/msg_item_da_shang.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_item_red_packet.h"
#include "ruzerazo/window/items/msg_item_text.h"
#include "ruzerazo/window/ruzerazo_form.h"

// ---- The lists ------------------------------------------------------------------------------

ui::ListBox* RuzeRazoForm::MessageList(MsgList list) const {
  switch (list) {
    case MsgList::kAll: return msg_list_all_;
    case MsgList::kReward: return msg_list_reward_;
    case MsgList::kJinchu: return msg_list_jinchu_;
    case MsgList::kChat: return msg_list_chat_;
  }
  return nullptr;
}

ui::Button* RuzeRazoForm::NewMsgTip(MsgList list) const {
  switch (list) {
    case MsgList::kAll: return tip_new_msg_all_;
    case MsgList::kReward: return tip_new_msg_reward_;
    case MsgList::kJinchu: return tip_new_msg_jinchu_;
    case MsgList::kChat: return tip_new_msg_chat_;
  }
  return nullptr;
}

void RuzeRazoForm::TrimMsgList(MsgList list) {
  ui::ListBox* box = MessageList(list);
  if (!box) return;
  for (size_t n = message_lists::RowsToTrim(box->GetCount()); n > 0; --n) {
    // Within a drain slice the rows leave the list now and the next slices destroy them: 25 at
    // once took longer than a slice.
    if (drain_running_) retired_rows_.push_back(box->TakeAt(0));
    else box->RemoveAt(0);
  }
}

void RuzeRazoForm::TrimAllMsgList() { TrimMsgList(MsgList::kAll); }
void RuzeRazoForm::TrimRewardMsgList() { TrimMsgList(MsgList::kReward); }
void RuzeRazoForm::TrimEnterLeaveMsgList() { TrimMsgList(MsgList::kJinchu); }
void RuzeRazoForm::TrimChatMsgList() { TrimMsgList(MsgList::kChat); }

void RuzeRazoForm::ScrollMsgListToEnd(MsgList list) {
  unread_.Reset(list);
  if (ui::ListBox* box = MessageList(list)) box->EndDown(false, true);
}

void RuzeRazoForm::ShowNewMsgTip(MsgList list, bool show) {
  if (!show) unread_.Reset(list);
  ui::Button* tip = NewMsgTip(list);
  if (!tip) return;
  tip->SetText(std::to_wstring(unread_.Get(list)));
  tip->SetVisible(show);
}

// ---- The builders -----------------------------------------------------------------------------

template <class Row, class Fill>
Row* RuzeRazoForm::AddMsgRow(MsgList list, Fill&& fill) {
  switch (list) {
    case MsgList::kAll: TrimAllMsgList(); break;
    case MsgList::kReward: TrimRewardMsgList(); break;
    case MsgList::kJinchu: TrimEnterLeaveMsgList(); break;
    case MsgList::kChat: TrimChatMsgList(); break;
  }
  ui::ListBox* box = MessageList(list);
  if (!box) return nullptr;
  auto* row = new Row();
  ui::GlobalManager::FillBox(row, msg_item_names::kBaseSkin);
  box->Add(row);
  row->InitControl();
  fill(*row);
  row->set_click_callback(ToWeakCallback([this](ui::EventArgs* args) { return OnMsgRowClick(args); }));
  // A right click on any part of the row (its name, its text) is the row's.
  row->AttachBubbledEvent(ui::kEventMouseMenu, ToWeakCallback([this](ui::EventArgs* args) { return OnMsgRowMenu(args); }));
  // Its text measured now: a drain counts that against the item, whose length it depends on,
  // not against the slice's arrange, which is reserved at what the last one took.
  box->MeasureAhead(row);
  return row;
}

void RuzeRazoForm::AddTextMsgRow(const nim_ruzerazo::RuzeRazoMessage& msg) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetUserText(msg); });
  AddMsgRow<MsgItemText>(MsgList::kChat, [&](MsgItemText& row) { row.SetUserText(msg); });
  unread_.Add(MsgList::kChat);
}

void RuzeRazoForm::AddOrderMsgRow(const Json::Value& data) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetOrderMessage(data); });
}

void RuzeRazoForm::AddGiftMsgRow(const DaShangInfo& gift) {
  AddMsgRow<MsgItemDaShang>(MsgList::kAll, [&](MsgItemDaShang& row) { row.SetDaShangInfo(gift); });
}

void RuzeRazoForm::AddGiftListRow(const DaShangInfo& gift) {
  AddMsgRow<MsgItemDaShang>(MsgList::kReward, [&](MsgItemDaShang& row) { row.SetDaShangInfo(gift); });
}

void RuzeRazoForm::AddCommandNoticeMsgRow(const RoomCommandInfo& info) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetCommandNotice(info); });
}

void RuzeRazoForm::AddEnterLeaveMsgRow(const nim_ruzerazo::RuzeRazoNotification& notification) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetEnterLeave(notification); });
}

void RuzeRazoForm::AddEnterLeaveListRow(const nim_ruzerazo::RuzeRazoNotification& notification) {
  AddMsgRow<MsgItemText>(MsgList::kJinchu, [&](MsgItemText& row) { row.SetEnterLeave(notification); });
}

void RuzeRazoForm::AddBlindDateMsgRow(const RoomCommandInfo& info) {
  AddMsgRow<MsgItemBlindDate>(MsgList::kAll, [&](MsgItemBlindDate& row) { row.SetSelectResult(info); });
}

void RuzeRazoForm::AddRedPacketMsgRow(const Json::Value& data) {
  AddMsgRow<MsgItemRedPacket>(MsgList::kAll, [&](MsgItemRedPacket& row) { row.SetRedPacket(data); });
  // The sender's own packet does not open the box.
  if (JsonString(data, "from_token") != AppContext::GetInstance()->GetToken()) ShowRedPackets();
}

void RuzeRazoForm::AddEmotionMsgRow(const EmotionInfo& info) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetEmotionResult(info); });
}

void RuzeRazoForm::AddTipMsgRow(const std::string& text) {
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetTip(text); });
}

void RuzeRazoForm::AddGuardOpenedMsgRow(const Json::Value& data) {
  const BossSeatInfo info(data);
  AddMsgRow<MsgItemText>(MsgList::kAll, [&](MsgItemText& row) { row.SetGuardOpened(info); });
}
