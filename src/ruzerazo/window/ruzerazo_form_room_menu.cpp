// The owner's, the admins' and the host's management from the room window: the room menu (audio
// settings, host list, admin list, blacklist), carrying a member to the host seat, adding a
// member to the host list, blacklisting a member with a reason, and the admin marks refreshed
// after the admin list changed. The actions go to the service; its broadcasts change the window.
#include <string>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"

namespace names = room_form_names;

namespace {

constexpr wchar_t kRoomMenuSkin[] = L"chat_room_menu.xml";
constexpr wchar_t kAudioSetting[] = L"audio_setting";
constexpr wchar_t kSetHost[] = L"set_host";
constexpr wchar_t kSetAdmin[] = L"set_admin";
constexpr wchar_t kSetBlack[] = L"set_black";
constexpr wchar_t kGold[] = L"gold";
constexpr wchar_t kSilver[] = L"silver";
constexpr wchar_t kCopper[] = L"copper";
// The menu opens left of and below the cursor, under the menu button.
constexpr int kMenuOffsetX = -56;
constexpr int kMenuOffsetY = 16;
constexpr int kCarryNameWidth = 8;
constexpr wchar_t kEllipsis[] = L"...";
constexpr wchar_t kCarryQuestion[] = L"正在嘉宾位上哦，确认要他（她）上主持位么？";
constexpr wchar_t kAddHostDone[] = L"设置成功！";
constexpr int kToastMs = 2000;
constexpr wchar_t kLogAddHost[] = L"AddHost ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kLogInBlack[] = L"SetMemberInBlack ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kLogMenu[] = L"RuzeRazoForm::OnMenuCommand {0}";
constexpr wchar_t kLogMenuNoDialogs[] = L"RuzeRazoForm::{0}: no room dialogs registered";
constexpr char kBlackReason[] = "black_add";
constexpr int kGuardGold = 1;
constexpr int kGuardSilver = 2;
constexpr int kGuardBronze = 3;

}  // namespace

void RuzeRazoForm::ShowRoomMenu() {
  ui::UiPoint point = ui::GetCursorPos();
  point.x += kMenuOffsetX;
  point.y += kMenuOffsetY;
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(kRoomMenuSkin, point)) return;
  auto attach = [this, menu](const wchar_t* name, bool show) {
    ui::MenuElement* item = menu->FindMenuItem(name);
    if (!item) return;
    if (show) item->SetVisible(true);
    item->AttachSelect(ToWeakCallback([this](ui::EventArgs* args) { return OnMenuCommand(args); }));
  };
  attach(kAudioSetting, true);
  const bool owner = IsOwner();
  const bool admin = RuzeRazoManager::GetInstance()->IsAdmin(my_token_);
  // Hidden items get no handler: the skin keeps them out of reach of the others.
  if (owner) {
    attach(kSetHost, true);
    attach(kSetAdmin, true);
  }
  if (owner || admin) attach(kSetBlack, true);
  menu->Show();
}

bool RuzeRazoForm::OnMenuCommand(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring item = args->pSender->GetName();
  QLOG_APP(kLogMenu) << item;
  if (item == kAudioSetting) {
    ShowAudioSettings();
  } else if (item == kSetAdmin) {
    ShowAdminSettingForm();
  } else if (item == names::kMenuClearMsg) {
    ClearMessageLists();
  } else if (item == kSetBlack) {
    ShowBlackListSettingForm();
  } else if (item == kSetHost) {
    ShowHostSettingForm();
  } else if (item == kGold || item == kSilver || item == kCopper) {
    const bool gold = item == kGold;
    const bool silver = item == kSilver;
    const bool holds = gold ? self_seat_.has_gold_guard : silver ? self_seat_.has_silver_guard : self_seat_.has_bronze_guard;
    const int seat_type = gold ? kGuardGold : silver ? kGuardSilver : kGuardBronze;
    if (holds) {
      SendSpeakRequestForSeatType(seat_type);
    } else {
      ShowBuyRadioSeatForm();
    }
  }
  return true;
}

void RuzeRazoForm::CarryToHostSeat(const std::string& token) {
  if (token.empty()) return;
  if (seats_.host().HasUser(token)) {
    SendLeaveHostSeat(token);
    return;
  }
  for (const SeatView& seat : seats_.guests()) {
    if (!seat.HasUser(token)) continue;
    const std::wstring nickname = nbase::UTF8ToWide(seat.nickname);
    std::wstring shown = TruncateToWidth(nickname, kCarryNameWidth);
    if (shown.size() < nickname.size()) shown += kEllipsis;
    // The seat held now is what the host-seat command names, wherever he sits when confirmed.
    const int held = seat.index;
    ShowMsgBox(GetHWND(), shown + kCarryQuestion, names::kBoxTitle, names::kBoxYes, names::kBoxNo,
               ToWeakCallback([this, token, held](MsgBoxRet ret) {
                 if (ret != MB_YES) return;
                 TakeDownSeat(seats_.FindByToken(token), true);
                 SendUpHostSeat(held, token);
               }));
    return;
  }
  SendUpHostSeat(kHostSeatIndex, token);
}

void RuzeRazoForm::RequestAddHost(const std::string& token) {
  if (token.empty()) return;
  api::AddHost(room_info_.GetRoomIdString(), token,
               ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                 QLOG_APP(kLogAddHost) << ok << code << MaskSecretsForLog(reply);
                 Json::Value result;
                 std::string mcode;
                 std::string msg;
                 if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                 PostTask(kThreadUI, ToWeakCallback([this] {
                            RuzeRazoManager::GetInstance()->FetchHostList();
                            nim_comp::Toast::ShowToast(kAddHostDone, kToastMs, GetHWND());
                          }));
               }));
}

void RuzeRazoForm::ShowInBlackDetailForm(const std::string& token) {
  if (token.empty()) return;
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogMenuNoDialogs) << L"ShowInBlackDetailForm";
    return;
  }
  std::string nickname = token;
  RoomMember member;
  if (GetMemberInfo(token, member) && !member.nickname.empty()) nickname = member.nickname;
  dialogs->ShowInBlackDetail(GetHWND(), std::to_string(room_template_), token, nickname,
                             ToWeakCallback([this](const std::string& chosen, const std::string& reason) {
                               OnBlackReasonChosen(chosen, reason);
                             }));
}

void RuzeRazoForm::OnBlackReasonChosen(const std::string& token, const std::string& reason) {
  SetMemberInBlack(token, reason);
  KickOut(token, false, kBlackReason);
}

void RuzeRazoForm::SetMemberInBlack(const std::string& token, const std::string& reason) {
  const SeatView* seat = seats_.FindByToken(token);
  const std::string seat_text = seat ? std::to_string(seat->index) : "";
  api::InBlack(room_info_.GetRoomIdString(), token, reason, seat_text, std::to_string(room_info_.templet),
               ToWeakCallback([](bool ok, int code, const std::string& reply) {
                 QLOG_APP(kLogInBlack) << ok << code << MaskSecretsForLog(reply);
                 Json::Value result;
                 std::string mcode;
                 std::string msg;
                 ParseReply(ok, reply, result, true, mcode, msg);
               }));
}

void RuzeRazoForm::RefreshAdminMarks() {
  // The room's open time is the owner's. The request button stays for him too: clicking it is
  // how he takes the host seat, so hiding it from the window he opened would leave him none.
  if (start_time_) start_time_->SetFadeVisible(is_create_);
  // The order puts the owner and admins first: the rows follow it, then show the new marks.
  RebuildOnlineList();
  for (ui::ListBox* list : {online_list_, wait_list_, wait_list1_, wait_list2_}) {
    if (!list) continue;
    for (size_t i = 0; i < list->GetCount(); ++i) {
      if (auto* row = dynamic_cast<MemberItem*>(list->GetItemAt(i))) row->UpdateRoleMarks();
    }
  }
}
