/*
 * Clicks the red packet the room window shows, waits for the message box that answers, then
 * reports its text and closes it. The grab command looks up the window, the packet element and its
 * clickable part in turn, and stops with an error event at the first one missing. The wait polls
 * on a timer instead of blocking, so the UI loop keeps running and can bring the box up. The state
 * report finds the element through the same lookup as the grab.
 */
#include "e2e/room/peer_red_packets.h"

#include <chrono>

#include <QTimer>

#include "peer_events.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/window/window.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/widgets/red_packet_form.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace room_peer {

namespace {

// A grab's answer box waits for the service's reply: generous under load.
constexpr auto kGrabAnswerBound = std::chrono::seconds(40);

RuzeRazoForm* RedPacketWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

// A packet left in a hidden box counts as not shown, so the result is null for it too.
RedPacketForm* ShownPacket(RuzeRazoForm& form) {
  auto* box = dynamic_cast<ui::Box*>(form.FindControl(L"red_packet_box"));
  if (!box || !box->IsVisible() || box->GetCount() == 0) return nullptr;
  return dynamic_cast<RedPacketForm*>(box->GetItemAt(0));
}

// Matches by window type alone, whatever the box says, so the grab must make sure beforehand that
// none is open.
MsgBox* AnswerBox() {
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) {
    if (auto* box = dynamic_cast<MsgBox*>(ui::Window::FromHandle(handle))) return box;
  }
  return nullptr;
}

void RedPacketError(const std::string& what) {
  Json::Value fields;
  fields["what"] = what;
  Emit("error", fields);
}

// Until the box answering the grab shows (or the bound passed): its text, then it is closed.
void AwaitGrabAnswer(std::chrono::steady_clock::time_point until) {
  MsgBox* box = AnswerBox();
  if (!box) {
    if (std::chrono::steady_clock::now() > until) return RedPacketError("no answer to the grab");
    // Polls again in 20 ms with the same deadline, so the bound does not slide with each try.
    QTimer::singleShot(20, [until] { AwaitGrabAnswer(until); });
    return;
  }
  auto* content = dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"));
  Json::Value fields;
  fields["text"] = content ? content->GetUTF8Text() : "";
  box->EndMsgBox(MB_YES);
  Emit("grab_reply", fields);
}

}  // namespace

bool HandleRedPacketCommand(const std::string& command, std::istringstream&) {
  if (command != "grab") return false;
  RuzeRazoForm* form = RedPacketWindow();
  if (!form) return RedPacketError("no room window"), true;
  RedPacketForm* element = ShownPacket(*form);
  ui::Control* packet = element ? element->FindSubControl(L"red_packet") : nullptr;
  if (!packet) return RedPacketError("no red packet shown"), true;
  // An earlier answer still open would be taken for this one's.
  if (AnswerBox()) return RedPacketError("a message box is open"), true;
  Json::Value fields;
  // Read before the click, which may change the element.
  fields["packet_id"] = element->packet_id();
  packet->Activate();
  Emit("grab", fields);
  AwaitGrabAnswer(std::chrono::steady_clock::now() + kGrabAnswerBound);
  return true;
}

void AddRedPacketState(RuzeRazoForm& form, Json::Value& fields) {
  Json::Value packets(Json::objectValue);
  RedPacketForm* element = ShownPacket(form);
  packets["visible"] = element != nullptr;
  packets["packet_id"] = element ? element->packet_id() : "";
  packets["count"] = static_cast<Json::UInt64>(form.red_packets().size());
  auto* down_time = element ? dynamic_cast<ui::Label*>(element->FindSubControl(L"down_time")) : nullptr;
  // A hidden label yields an empty text, not what it last showed.
  packets["down_time"] = down_time && down_time->IsVisible() ? down_time->GetUTF8Text() : "";
  fields["red_packets"] = packets;
}

}  // namespace room_peer
