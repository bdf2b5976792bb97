#include "e2e/room/peer_room_form.h"

#include "peer_events.h"
#include "platform/base/string_util.h"

namespace room_peer {

using talvo_test::Emit;

namespace {

Json::Value NotificationFields(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Json::Value fields;
  fields["id"] = notification.id_;
  fields["operator"] = notification.operator_id_;
  fields["operator_nick"] = notification.operator_nick_;
  fields["target"] = notification.target_ids_.empty() ? "" : notification.target_ids_.front();
  fields["ext"] = notification.ext_;
  return fields;
}

}  // namespace

PeerRoomForm::~PeerRoomForm() { Emit("window_destroyed"); }

void PeerRoomForm::OnRuzeRazoOpened() {
  Emit("opened");
  RuzeRazoForm::OnRuzeRazoOpened();
}

void PeerRoomForm::OnOpenRuzeRazoError(const std::wstring& text) {
  Json::Value fields;
  fields["text"] = nbase::WideToUTF8(text);
  Emit("open_error", fields);
  RuzeRazoForm::OnOpenRuzeRazoError(text);
}

void PeerRoomForm::OnEnter(int64_t room_id, NIMRuzeRazoEnterStep step, int code,
                           const nim_ruzerazo::RuzeRazoInfo& info,
                           const nim_ruzerazo::RuzeRazoMemberInfo& my_info) {
  Json::Value fields;
  fields["room_id"] = std::to_string(room_id);
  fields["code"] = code;
  Emit("enter", fields);
  RuzeRazoForm::OnEnter(room_id, step, code, info, my_info);
}

void PeerRoomForm::OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) {
  Json::Value fields;
  fields["reason"] = static_cast<int>(reason);
  fields["text"] = nbase::WideToUTF8(text);
  Emit("exit", fields);
  RuzeRazoForm::OnExit(reason, text);
}

void PeerRoomForm::OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Emit("member_in", NotificationFields(notification));
  RuzeRazoForm::OnMemberIn(notification);
}

void PeerRoomForm::OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Emit("member_out", NotificationFields(notification));
  RuzeRazoForm::OnMemberOut(notification);
}

void PeerRoomForm::OnLinkError(const std::wstring& text) {
  Json::Value fields;
  fields["text"] = nbase::WideToUTF8(text);
  Emit("link_error", fields);
  RuzeRazoForm::OnLinkError(text);
}

PeerRoomForm* ShowPeerRoomForm(bool is_create, const RoomInfo& room) {
  auto* form = new PeerRoomForm(is_create, room);
  if (!form->Create(0, RuzeRazoForm::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return form;
}

}  // namespace room_peer
