// The room window's red packets: the element over the room built again from the waiting list
// each time it is shown, and the grabs, whose answers come back here by the packet they name.
#include "api/api_constants.h"
#include "api/legacy_request.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/widgets/red_packet_form.h"
#include "ui/msgbox/msgbox.h"

namespace {

namespace names = room_form_names;

constexpr wchar_t kPacketGot[] = L"抢到红包";
constexpr wchar_t kPacketDiamonds[] = L"钻";
constexpr char kGrabPacketParam[] = "packet_id";
constexpr char kGrabSuccessCode[] = "8000";
constexpr wchar_t kLogShowPackets[] = L"ShowRedPackets {0}";
constexpr wchar_t kLogGrabReply[] = L"GET_DIAMOND_RED_PACKET {0} reply = {1}";

}  // namespace

void RuzeRazoForm::ShowRedPackets() {
  QLOG_APP(kLogShowPackets) << static_cast<int64_t>(red_packets_.size());
  if (!red_packet_box_) return;
  red_packet_box_->RemoveAll();
  red_packet_box_->SetVisible(!red_packets_.empty());
  if (red_packets_.empty()) return;
  auto* element = new RedPacketForm;
  ui::GlobalManager::FillBox(element, RedPacketForm::kSkin);
  red_packet_box_->Add(element);
  element->InitControl();
  element->SetPackets(&red_packets_, ToWeakCallback([this](const std::string& id) { GrabRedPacket(id); }));
}

void RuzeRazoForm::GrabRedPacket(const std::string& packet_id) {
  if (!red_packets_.BeginGrab(packet_id)) return;  // its answer is still to come
  LegacyRequest request(api_protocol::kMethodGetDiamondRedPacket);
  request.AddParam(kGrabPacketParam, packet_id);
  const std::string body = request.BuildBody();
  SendLegacyRequest(body.data(), static_cast<int>(body.size()),
                    ToWeakCallback([this, packet_id](bool, int, const std::string& reply) {
                      QLOG_APP(kLogGrabReply) << packet_id << MaskSecretsForLog(reply);
                      PostTask(kThreadUI, ToWeakCallback([this, packet_id, reply] { OnRedPacketGrabbed(packet_id, reply); }));
                    }));
}

void RuzeRazoForm::OnRedPacketGrabbed(const std::string& packet_id, const std::string& reply) {
  red_packets_.EndGrab(packet_id);
  Json::Value answer;
  // A failed transport or a reply that is no object: the packet stays, to be clicked again.
  if (!ParseJsonObject(reply, answer)) return;
  if (JsonString(answer, "code") != kGrabSuccessCode) {
    ShowMsgBox(GetHWND(), nbase::UTF8ToWide(JsonString(answer, "msg")), names::kBoxTitle, names::kBoxYes, L"", nullptr);
    return;
  }
  const Json::Value& result = answer["result"];
  const std::string got = result.isObject() ? JsonString(result, "get_diamond") : std::string();
  ShowMsgBox(GetHWND(), kPacketGot + nbase::UTF8ToWide(got) + kPacketDiamonds, names::kBoxTitle, names::kBoxYes, L"", nullptr);
  red_packets_.Remove(packet_id);
  ShowRedPackets();
}
