// room_peer: one client of the room tests in its own process (the room session is process-wide).
// It runs the program's room session and room window on a Qt UI loop, with the program's voice
// engines (their ends and fault hooks from the environment: silent input, no output), against
// the service named by the environment (TALVO_SERVICE_ADDR, _CA).
//
// Commands on stdin, one per line:
//   login MOBILE            passport login, profile, IM login            -> logged_in | login_failed
//   login_http MOBILE       the same without the IM login                -> logged_in
//   voice accept|real|refuse|silent|held   the next engines: the program's, logging in
//                           (accept and real alike), refused at once or never answered (the
//                           SDKs' fault hooks); or the tests' engine whose login waits for
//                           voice_release
//   voice_release ok|refuse answers the last held engine's voice login now
//   join ROOM_ID [MIXED|- [CHAT_ROOM_ID]]   the enter request, then the room window; MIXED and
//                           CHAT_ROOM_ID replace the room's "mixed" and "chat_room_id", as a
//                           service could answer them                 -> enter_reply, then the road
//   create TITLE TEMPLET    the own room's window (create road)
//   leave | close_owner | close   EnsureLeave, CloseRoomByOwner, a close request (quit box)
//   kick TOKEN              the window's kick of a member (server kick, "kick_out")
//   card TOKEN [ACTION]     the window's user card of the member (the program's click on him):
//                           -> card (token, online, rights, flags, "actions" of its grid,
//                           "follow", "reward", "xiamai" shown, "name", "grid_height"); with
//                           ACTION, that control of the card is clicked then -> card_clicked
//   black_reason N          in the blacklist reason window, the Nth reason (from 0) is clicked,
//                           then "btn_confirm"                      -> black_reason_chosen (reason)
//   accept TOKEN | reject TOKEN   the window's accept or reject of a member on its wait lists
//   reset_round             the window's blind-date reset (round charm reset, then "18")
//   answer yes|no           answers the newest message box
//   cmd, text, custom, gift, balance   the room protocol (peer_room_protocol.h)
//   emoji, emoji_panel, ranks   the emoji choice, its panel and the rank page (peer_emoji_ranks.h)
//   order, guard            dispatch orders, audition rows, guard seats (peer_order_guard.h)
//   grab                    the grab of the red packet shown, and its answer (peer_red_packets.h)
//   state                   -> state (with seats, wait lists and the own microphone, the room
//                           state applied last ("applied_state": version, "published"), the gift
//                           banner as drawn ("banner": visible, sender, receiver, amount,
//                           amount_visible, sign, digits: the five slots' pictures; and
//                           "banner_history", each banner drawn since the start, with
//                           "at_ms" on the peer's monotonic clock), and
//                           "requests": how many requests of each API function the program
//                           sent so far, by the tag its log line starts with, "api::InBlack"...)
//   quit
// Events on stdout, one JSON object per line with "event": ready, logged_in, login_failed,
// enter_reply, opened, open_error, enter, exit, member_in, member_out, link_error,
// window_destroyed, toast, msgbox, box_shown, box_hidden, state, error; of the room protocol
// command (each 312 with its record), msg (received), send_result, force_closed, cmd_reply,
// gift_reply, balance; speaker (a speaking report reaching the window: uid or token).
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/api_hosts.h"
#include "e2e/room/peer_emoji_ranks.h"
#include "e2e/room/peer_gift_banner.h"
#include "e2e/room/peer_order_guard.h"
#include "e2e/room/peer_red_packets.h"
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/shell/voice_engines.h"
#include "app/threads.h"
#include "peer_events.h"
#include "peer_login.h"
#include "e2e/room/peer_room_form.h"
#include "e2e/room/peer_room_protocol.h"
#include "login/context/app_context.h"
#include "platform/base/framework_thread.h"
#include "platform/base/message_loop.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/current_room_box.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/ruzerazo_sdk_callback.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/widgets/ui_dashang_view.h"
#include "im/social/user_profile_form.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "source_dir.h"
#include "test_audio_service.h"
#include "ui/custom_control_factory.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"
#include "voice/audio_service_factory.h"

namespace room_peer {

using talvo_test::Emit;

namespace {

constexpr char kImPassword[] = "907381";
constexpr char kDataFolder[] = "ZiDedaVevu/";

// The program's log, read back for the request counts: one file per peer process.
std::string LogPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/room_peer-" + std::to_string(::getpid()) + ".log";
}

nbase::MessageLoop* g_loop = nullptr;

void QuitLoop() {
  if (g_loop) g_loop->Quit();
}

class MiscThread : public nbase::FrameworkThread {
 public:
  MiscThread() : nbase::FrameworkThread("Global Misc Thread") {}
  ~MiscThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(kThreadGlobalMisc); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

// The lobby's box, as the session drives it.
class PeerRoomBox : public CurrentRoomBox {
 public:
  void ShowCurrentRoom(const std::wstring& room_title) override {
    Json::Value fields;
    fields["title"] = nbase::WideToUTF8(room_title);
    Emit("box_shown", fields);
  }
  void HideCurrentRoom() override { Emit("box_hidden"); }
};

RuzeRazoForm* OpenForm() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

std::string ControlText(ui::Window* window, const wchar_t* name) {
  if (auto* label = dynamic_cast<ui::Label*>(window->FindControl(name))) return label->GetUTF8Text();
  return "";
}

MsgBox* NewestMsgBox() {
  auto handles = ui::GetAllWindowHandles();
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    if (auto* box = dynamic_cast<MsgBox*>(ui::Window::FromHandle(*it))) return box;
  }
  return nullptr;
}

class Peer {
 public:
  void Start() {
    SetToastPresenter([](const std::wstring& text, int) {
      Json::Value fields;
      fields["text"] = nbase::WideToUTF8(text);
      Emit("toast", fields);
    });
    RuzeRazoManager::GetInstance()->SetCurrentRoomBox(&box_);
    SetVoice("accept");
    // Message boxes are reported once each, as they show.
    QObject::connect(&box_watch_, &QTimer::timeout, [this] {
      ReportMessageBoxes();
      if (RuzeRazoForm* form = OpenForm()) room_peer::NoteBanner(*form);
    });
    box_watch_.start(10);
  }

  void Handle(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "login" || command == "login_http") {
      std::string mobile;
      in >> mobile;
      Login(mobile, command == "login");
    } else if (command == "voice") {
      std::string mode;
      in >> mode;
      SetVoice(mode);
    } else if (command == "voice_release") {
      std::string outcome;
      in >> outcome;
      talvo_test::TestAudioService* engine = held_voice_ ? held_voice_->last() : nullptr;
      if (!engine) return Error("no voice login waits");
      engine->Answer(outcome != "refuse");
    } else if (command == "join") {
      std::string room_id, mixed, chat_room_id;
      in >> room_id >> mixed >> chat_room_id;
      Join(room_id, mixed == "-" ? "" : mixed, chat_room_id);
    } else if (command == "create") {
      RoomInfo room;
      in >> room.room_title >> room.templet;
      ShowPeerRoomForm(true, room);
    } else if (command == "accept" || command == "reject") {
      RuzeRazoForm* form = OpenForm();
      if (!form) return Error("no room window");
      std::string token;
      in >> token;
      // The member as his wait-list row holds him.
      const RoomMember* waiting = nullptr;
      for (int i = 0; i < kWaitListCount && !waiting; ++i) {
        for (const RoomMember& member : form->wait_lists().list(i).members) {
          if (member.token == token) waiting = &member;
        }
      }
      if (!waiting) return Error("no wait-list member " + token);
      const RoomMember member = *waiting;
      if (command == "accept") form->OnAccept(member, true);
      if (command == "reject") form->OnReject(member);
    } else if (command == "card") {
      RuzeRazoForm* form = OpenForm();
      if (!form) return Error("no room window");
      std::string token, action;
      in >> token >> action;
      // A card still open shows someone: it goes first, so the one reported is this member's.
      if (UserProfileForm* open = OpenCard()) open->Close();
      OpenCardWhenNoneIs(token, action, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    } else if (command == "black_reason") {
      // The blacklist reason window the window opened: its Nth reason chosen, then confirmed.
      int nth = 0;
      in >> nth;
      ChooseBlackReason(nth, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    } else if (command == "leave" || command == "close_owner" || command == "close" || command == "kick") {
      RuzeRazoForm* form = OpenForm();
      if (!form) return Error("no room window");
      if (command == "leave") form->EnsureLeave();
      if (command == "close_owner") form->CloseRoomByOwner();
      if (command == "close") form->Close();
      if (command == "kick") {
        std::string token;
        in >> token;
        form->KickOut(token, true, "kick_out");
      }
    } else if (command == "reset_round") {
      // The blind-date host's reset button: the round charm reset, then "18".
      RuzeRazoForm* form = OpenForm();
      if (!form) return Error("no room window");
      form->RequestResetRoundCharm();
    } else if (command == "answer") {
      std::string answer;
      in >> answer;
      MsgBox* box = NewestMsgBox();
      if (!box) return Error("no message box");
      box->EndMsgBox(answer == "yes" ? MB_YES : MB_NO);
    } else if (command == "state") {
      EmitState();
    } else if (HandleRoomProtocolCommand(command, in)) {
    } else if (room_peer::HandleEmojiRankCommand(command, in)) {
    } else if (room_peer::HandleOrderGuardCommand(command, in)) {
    } else if (room_peer::HandleRedPacketCommand(command, in)) {
    } else if (command == "quit") {
      QuitLoop();
    } else {
      Error("unknown command " + command);
    }
  }

 private:
  static void Error(const std::string& what) {
    Json::Value fields;
    fields["what"] = what;
    Emit("error", fields);
  }

  // With `im` false the account stays without an IM link ("logged_in" after the profile).
  void Login(const std::string& mobile, bool im) {
    talvo_test::PassportLogin(mobile, [im](const std::string& token) {
      if (!im) {
        Json::Value fields;
        fields["token"] = token;
        fields["nickname"] = AppContext::GetInstance()->GetAccountInfo().nickname;
        return Emit("logged_in", fields);
      }
      nim::Client::Login(GetImAppKey(), token, kImPassword, [token](const nim::LoginRes& res) {
        if (res.res_code_ != 200) {
          Json::Value fields;
          fields["code"] = res.res_code_;
          return Emit("login_failed", fields);
        }
        if (res.login_step_ != 3) return;
        Json::Value fields;
        fields["token"] = token;
        fields["nickname"] = AppContext::GetInstance()->GetAccountInfo().nickname;
        Emit("logged_in", fields);
      });
    });
  }

  void Join(const std::string& room_id, const std::string& mixed, const std::string& chat_room_id) {
    api::EnterRuzeRazo(room_id, [mixed, chat_room_id](bool ok, int, const std::string& reply) {
      Json::Value result;
      std::string code, msg;
      const bool accepted = ParseReply(ok, reply, result, false, code, msg);
      Json::Value fields;
      fields["ok"] = accepted;
      fields["code"] = code;
      Emit("enter_reply", fields);
      if (!accepted) return;
      RoomInfo room(result);
      if (!mixed.empty()) room.mixed = mixed;
      if (!chat_room_id.empty()) room.chat_room_id = std::stoll(chat_room_id);
      PostTask(kThreadUI, [room] {
        const bool is_owner = room.ownerToken == AppContext::GetInstance()->GetToken();
        ShowPeerRoomForm(is_owner, room);
      });
    });
  }

  void EmitState() {
    Json::Value fields;
    RuzeRazoForm* form = OpenForm();
    fields["window"] = form != nullptr;
    fields["in_room"] = InRoomFlag();
    if (form) {
      fields["title"] = ControlText(form, L"room_title");
      fields["room_id"] = ControlText(form, L"room_id");
      fields["online_count"] = ControlText(form, L"online_count");
      fields["enter_state"] = ControlText(form, L"enter_state");
      // The room state came: the loading cover is gone.
      const ui::Control* cover = form->FindControl(L"box_loading");
      fields["loaded"] = cover && !cover->IsVisible();
      fields["leaving"] = form->leaving();
      Json::Value members(Json::arrayValue);
      for (const auto& member : form->online_members().members()) {
        Json::Value m;
        m["token"] = member.token;
        m["nickname"] = member.nickname;
        members.append(m);
      }
      fields["members"] = members;
      AddRoomProtocolState(*form, fields);
      room_peer::AddEmojiRankState(*form, fields);
      room_peer::AddOrderGuardState(*form, fields);
      room_peer::AddRedPacketState(*form, fields);
      fields["banner"] = room_peer::BannerState(*form);
    }
    fields["banner_history"] = room_peer::BannerHistory();
    fields["requests"] = RequestCounts();
    Emit("state", fields);
  }

  static UserProfileForm* OpenCard() {
    return dynamic_cast<UserProfileForm*>(nim_comp::WindowsManager::GetInstance()->GetWindow(
        UserProfileForm::kClassName, UserProfileForm::kClassName));
  }

  // Once the reason window lists its reasons (or the bound passed), clicks the nth and confirms.
  void ChooseBlackReason(int nth, std::chrono::steady_clock::time_point until) {
    auto* form = dynamic_cast<ui::Window*>(
        nim_comp::WindowsManager::GetInstance()->GetWindow(L"InBlackDetailForm", L"InBlackDetailForm"));
    auto* list = form ? dynamic_cast<ui::ListBox*>(form->FindControl(L"in_black_reason_list")) : nullptr;
    if (!list || list->GetCount() <= static_cast<std::size_t>(std::max(nth, 0))) {
      if (std::chrono::steady_clock::now() > until) return Error("no reason " + std::to_string(nth));
      QTimer::singleShot(20, [this, nth, until] { ChooseBlackReason(nth, until); });
      return;
    }
    ui::Control* reason = list->GetItemAt(nth);
    Json::Value fields;
    fields["reason"] = nbase::WideToUTF8(reason->GetDataID());
    reason->Activate();
    ui::Control* confirm = form->FindControl(L"btn_confirm");
    if (!confirm) return Error("no confirm button");
    confirm->Activate();
    Emit("black_reason_chosen", fields);
  }

  // Once no card is open (or the bound passed), the window's click on the member.
  void OpenCardWhenNoneIs(const std::string& token, const std::string& action,
                          std::chrono::steady_clock::time_point until) {
    if (OpenCard() && std::chrono::steady_clock::now() < until) {
      QTimer::singleShot(20, [this, token, action, until] { OpenCardWhenNoneIs(token, action, until); });
      return;
    }
    RuzeRazoForm* form = OpenForm();
    if (!form) return Error("no room window");
    form->QueryMemberForProfile(token);
    WaitForCard(token, action, until);
  }

  // Until the member's card shows his profile (or the bound passes), then reports it and clicks.
  void WaitForCard(const std::string& token, const std::string& action,
                   std::chrono::steady_clock::time_point until) {
    UserProfileForm* card = OpenCard();
    if (!card || card->GetUserToken() != token || card->GetNickname().empty()) {
      if (std::chrono::steady_clock::now() > until) return Error("no card of " + token);
      QTimer::singleShot(20, [this, token, action, until] { WaitForCard(token, action, until); });
      return;
    }
    const UserProfileForm::Member& member = card->member();
    Json::Value fields;
    fields["token"] = member.token;
    fields["online"] = member.online;
    fields["rights"] = member.rights;
    fields["text_muted"] = member.text_muted;
    fields["seat_muted"] = member.seat_muted;
    fields["seated"] = member.seated;
    fields["seat_lockable"] = member.seat_lockable;
    fields["name"] = card->GetNickname();
    Json::Value actions(Json::arrayValue);
    auto* grid = dynamic_cast<ui::Box*>(card->FindControl(L"handle_box"));
    for (std::size_t i = 0; grid && i < grid->GetCount(); ++i) {
      ui::Control* item = grid->GetItemAt(i);
      Json::Value a;
      a["name"] = nbase::WideToUTF8(item->GetName());
      auto* text = dynamic_cast<ui::Label*>(dynamic_cast<ui::Box*>(item)->FindSubControl(L"handle_text"));
      a["text"] = text ? text->GetUTF8Text() : "";
      actions.append(a);
    }
    fields["actions"] = actions;
    fields["grid_height"] = grid ? grid->GetFixedHeight() : -1;
    for (const char* name : {"follow", "reward", "xiamai"}) {
      const ui::Control* control = card->FindControl(nbase::UTF8ToWide(name));
      fields[name] = control && control->IsVisible();
    }
    Emit("card", fields);
    if (action.empty()) return;
    ui::Control* control = card->FindControl(nbase::UTF8ToWide(action));
    if (!control) return Error("no " + action + " on the card");
    control->Activate();
    Json::Value clicked;
    clicked["action"] = action;
    Emit("card_clicked", clicked);
  }

  // The UI thread hands its request lines to the misc thread, which writes them in order: once
  // a task posted now has run, every line of a request sent so far is in the file.
  static void WaitForQueuedLogLines() {
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    if (!PostTask(kThreadGlobalMisc, [written] { written->set_value(); })) return;
    done.wait_for(std::chrono::seconds(10));
  }

  // The requests sent so far, counted from the program's log: each sent request is one line
  // "TAG: url=...".
  static Json::Value RequestCounts() {
    WaitForQueuedLogLines();
    Json::Value counts(Json::objectValue);
    std::ifstream log(LogPath());
    std::string line;
    constexpr std::string_view kMark = ": url=";
    while (std::getline(log, line)) {
      const std::size_t mark = line.find(kMark);
      if (mark == std::string::npos) continue;
      const std::size_t tag = line.rfind("api::", mark);
      if (tag == std::string::npos) continue;
      const std::string name = line.substr(tag, mark - tag);
      counts[name] = counts.get(name, 0).asInt() + 1;
    }
    return counts;
  }

  void ReportMessageBoxes() {
    std::set<ui::WindowHandle> live;
    for (ui::WindowHandle handle : ui::GetAllWindowHandles()) {
      auto* box = dynamic_cast<MsgBox*>(ui::Window::FromHandle(handle));
      if (!box) continue;
      live.insert(handle);
      if (reported_boxes_.count(handle)) continue;
      reported_boxes_.insert(handle);
      Json::Value fields;
      auto* content = dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"));
      fields["text"] = content ? content->GetUTF8Text() : "";
      fields["title"] = ControlText(box, L"title");
      Emit("msgbox", fields);
    }
    std::erase_if(reported_boxes_, [&](ui::WindowHandle h) { return !live.count(h); });
  }

  // The rooms' voice engines: the program's (accept; refuse and silent through the SDKs' fault
  // hooks, read as the next engine starts), or the tests' engine, whose login waits until the
  // test answers it (held).
  void SetVoice(const std::string& mode) {
    if (mode == "held") {
      held_voice_.emplace(talvo_test::VoiceAnswer::kSilent);
      return;
    }
    held_voice_.reset();
    RegisterVoiceEngines();
    ::setenv("TALVO_VOICE_FAULTS", mode == "refuse" ? "login_refused" : mode == "silent" ? "join_never" : "", 1);
  }

  std::optional<talvo_test::TestAudioServiceMaker> held_voice_;
  PeerRoomBox box_;
  QTimer box_watch_;
  std::set<ui::WindowHandle> reported_boxes_;
};

}  // namespace
}  // namespace room_peer

int main() {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  room_peer::g_loop = &loop;
  nbase::ThreadManager::RegisterThread(kThreadUI);
  room_peer::MiscThread misc;
  misc.Start();
  // The room window's seats are the program's seat widgets, as the program registers them.
  RegisterSeatViewControl();
  RegisterDashangViewControl();
  ui::GlobalManager::Startup(nbase::UTF8ToWide(talvo_test::ThemeDir()), CreateCustomControl);
  // The room window's dialogs, as the program registers them.
  SetRoomDialogs(MakeRoomDialogs());

  nim::SdkConfig config;
  config.login_max_retry_times_ = 5;
  nim::Client::Init(GetImAppKey(), room_peer::kDataFolder, "", config);
  nim_ruzerazo::RuzeRazo::Init("");
  nim_http::Init();
  RuzeRazoSdkCallback::RegisterCallbacks();

  LogFile::GetInstance()->Configure(nbase::UTF8ToWide(room_peer::LogPath()), kLogApp);
  room_peer::Peer peer;
  peer.Start();
  // Commands come from a reader thread and run on the UI loop in their order.
  std::thread reader([&peer] {
    std::string line;
    while (std::getline(std::cin, line)) {
      PostTask(kThreadUI, [&peer, line] { peer.Handle(line); });
    }
    PostTask(kThreadUI, [] { room_peer::QuitLoop(); });
  });
  reader.detach();
  room_peer::Emit("ready");
  loop.Run();

  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  nim_ruzerazo::RuzeRazo::Cleanup();
  nim::Client::Cleanup();
  ui::GlobalManager::Shutdown();
  misc.Stop();
  nbase::ThreadManager::UnregisterThread();
  std::remove(room_peer::LogPath().c_str());
  std::_Exit(0);
}
