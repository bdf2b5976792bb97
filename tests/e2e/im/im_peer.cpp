// im_peer: one IM client of the IM tests in its own process (the IM SDK and the IM services are
// process-wide). It starts the SDK as the program does (InitSdk: the client, talk and user
// callbacks and the services that start with it), logs in through the program's login road
// (passport login and profile, then LoginCallback's IM login, which starts the login's
// services: audio, teams, the force-push store), keeps the lobby's recent-session list, and
// reports every SDK callback and every Reg… observer call as a JSON line before it hands the
// call on to the program's own handler.
//
// Commands on stdin, one per line (TO, ACCOUNT and TOKEN are IM accounts, i.e. session tokens):
//   login MOBILE              -> logged_in {token, nickname, audio} | login_failed {code}
//   send TO text|sticker|tip [TEXT...]   a message with this account's P2PExtension -> sent {id}
//   burst TO N                N texts "burst i" sent at once              -> burst {ids}
//   receipt ACCOUNT           a read receipt for ACCOUNT's last message    -> receipt_sent {code}
//   history TO LIMIT [ANCHOR] -> history {code, msgs}
//   sessions                  -> sessions {unread, badge, sessions}
//   card ACCOUNT              the user service's card                     -> card {known, name, pending}
//   pending                   accounts whose cards are being asked for    -> pending {count}
//   relation ACCOUNT          -> relation {mute, black, friend}
//   follow TOKEN | unfollow TOKEN   the HTTP API                          -> follow_reply {ok}
//   forcepush                 -> forcepush {sessions}
//   logout                    the program's logout road; the peer ends after it
//   quit
// Events, besides the answers above: ready; the SDK's ack, receive, batch, status, session,
// cards, relation_change, friend, robots, relogin, disconnect; the observers' user_info, photo_ready,
// unread_total; ended (the UI loop ended: after the logout road, or quit); error.
#include <cstdio>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/shell/im_sdk.h"
#include "app/shell/worker_threads.h"
#include "app/threads.h"
#include "im/force_push_manager.h"
#include "im/mute_black_service.h"
#include "im/photo_service.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_list.h"
#include "im/session/talk_callback.h"
#include "im/user_service.h"
#include "login/context/app_context.h"
#include "login/login_callback.h"
#include "login/login_constants.h"
#include "login/login_ui_callbacks.h"
#include "peer_events.h"
#include "peer_login.h"
#include "platform/base/framework_thread.h"
#include "platform/base/message_loop.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "platform/nim/wrapper/nim_user.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/window/window.h"
#include "service/protocol.h"
#include "source_dir.h"
#include "ui/custom_control_factory.h"

namespace im_peer {
namespace {

using talvo_test::Emit;

constexpr char kStickerAttach[] = R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})";

Json::Value MsgJson(const nim::IMMessage& msg) {
  Json::Value m(Json::objectValue);
  m["id"] = msg.client_msg_id_;
  m["from"] = msg.sender_accid_;
  m["to"] = msg.receiver_accid_;
  m["talk_id"] = msg.local_talk_id_;
  m["type"] = static_cast<int>(msg.type_);
  m["body"] = msg.content_;
  m["attach"] = msg.attach_;
  m["status"] = static_cast<int>(msg.status_);
  m["feature"] = static_cast<int>(msg.feature_);
  m["time"] = Json::Int64(msg.timetag_);
  m["ext"] = msg.msg_setting_.server_ext_;
  return m;
}

Json::Value MsgsJson(const std::list<nim::IMMessage>& msgs) {
  Json::Value list(Json::arrayValue);
  for (const auto& msg : msgs) list.append(MsgJson(msg));
  return list;
}

Json::Value CardsJson(const std::list<nim::UserNameCard>& cards) {
  Json::Value list(Json::arrayValue);
  for (const auto& card : cards) {
    Json::Value c(Json::objectValue);
    c["accid"] = card.GetAccId();
    c["name"] = card.GetName();
    c["icon"] = card.GetIconUrl();
    list.append(c);
  }
  return list;
}

class Peer {
 public:
  // After InitSdk: the recent-session list, then the reporting handlers in place of the
  // program's registrations, each handing the call on to the handler it replaced.
  void Start() {
    list_ = std::make_unique<session::SessionList>(nullptr);
    list_->RegUnreadCountChange([](int total) {
      Json::Value fields;
      fields["total"] = total;
      Emit("unread_total", fields);
    });
    RegisterSdkReports();
    nim_comp::UserService::GetInstance()->RegUserInfoChange([](const std::list<nim::UserNameCard>& cards) {
      Json::Value fields;
      fields["cards"] = CardsJson(cards);
      Emit("user_info", fields);
    });
    nim_comp::PhotoService::GetInstance()->RegPhotoReady(
        [](nim_comp::PhotoType type, const std::string& id, const std::wstring& path) {
          Json::Value fields;
          fields["type"] = static_cast<int>(type);
          fields["id"] = id;
          fields["path"] = nbase::WideToUTF8(path);
          Emit("photo_ready", fields);
        });
    // The login window's side of the login road.
    LoginUiCallbacks* ui = LoginUiCallbacks::GetInstance();
    ui->on_login_result = [this](int code) { OnLoginResult(code); };
    ui->on_cancel_login = [] {};
    ui->on_hide_window = [] {};
    ui->on_destroy_window = [] {};
    ui->on_show_main_window = [this] { ShowLobby(); };
  }

  void Handle(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "login") {
      std::string mobile;
      in >> mobile;
      Login(mobile);
    } else if (command == "send") {
      std::string to, kind, text;
      in >> to >> kind;
      std::getline(in >> std::ws, text);
      Send(to, kind, text);
    } else if (command == "burst") {
      std::string to;
      int n = 0;
      in >> to >> n;
      Json::Value ids(Json::arrayValue);
      for (int i = 0; i < n; ++i) ids.append(Send(to, "text", "burst " + std::to_string(i), false));
      Json::Value fields;
      fields["ids"] = ids;
      Emit("burst", fields);
    } else if (command == "receipt") {
      std::string from;
      in >> from;
      SendReceipt(from);
    } else if (command == "history") {
      std::string to;
      int limit = 20;
      int64_t anchor = 0;
      in >> to >> limit >> anchor;
      History(to, limit, anchor);
    } else if (command == "sessions") {
      Sessions();
    } else if (command == "card") {
      std::string accid;
      in >> accid;
      auto* users = nim_comp::UserService::GetInstance();
      nim::UserNameCard card;
      Json::Value fields;
      fields["known"] = users->GetUserInfo(accid, &card);
      fields["name"] = card.GetName();
      fields["pending"] = static_cast<int>(users->PendingCount());
      Emit("card", fields);
    } else if (command == "pending") {
      Json::Value fields;
      fields["count"] = static_cast<int>(nim_comp::UserService::GetInstance()->PendingCount());
      Emit("pending", fields);
    } else if (command == "relation") {
      std::string accid;
      in >> accid;
      Json::Value fields;
      fields["mute"] = nim_comp::MuteBlackService::GetInstance()->IsInMuteList(accid);
      fields["black"] = nim_comp::MuteBlackService::GetInstance()->IsInBlackList(accid);
      fields["friend"] = nim_comp::UserService::GetInstance()->IsFriend(accid);
      Emit("relation", fields);
    } else if (command == "follow" || command == "unfollow") {
      std::string token;
      in >> token;
      auto reply = [](bool ok, int, const std::string& text) {
        Json::Value result;
        std::string code, msg;
        Json::Value fields;
        fields["ok"] = ParseReply(ok, text, result, false, code, msg);
        fields["code"] = code;
        Emit("follow_reply", fields);
      };
      if (command == "follow") api::FollowUser(token, reply);
      else api::UnFollowUser(token, reply);
    } else if (command == "forcepush") {
      Json::Value fields;
      fields["sessions"] = static_cast<int>(nim_comp::ForcePushManager::GetInstance()->sessions().size());
      Emit("forcepush", fields);
    } else if (command == "logout") {
      LoginCallback::DoLogout(false, login::kLogoutQuit);
    } else if (command == "quit") {
      if (nbase::MessageLoop* loop = nbase::MessageLoop::current()) loop->Quit();
    } else {
      Json::Value fields;
      fields["what"] = "unknown command " + command;
      Emit("error", fields);
    }
  }

 private:
  void RegisterSdkReports() {
    nim::Talk::RegSendMsgCb([](const nim::SendMessageArc& arc) {
      Json::Value fields;
      fields["talk_id"] = arc.talk_id_;
      fields["id"] = arc.msg_id_;
      fields["code"] = arc.rescode_;
      fields["time"] = Json::Int64(arc.msg_timetag_);
      Emit("ack", fields);
      TalkCallback::OnSendMsgCallback(arc);
    });
    nim::Talk::RegReceiveCb([this](const nim::IMMessage& msg) {
      last_received_[msg.sender_accid_] = msg;
      Emit("receive", MsgJson(msg));
      TalkCallback::OnReceiveMsgCallback(msg);
    });
    nim::Talk::RegReceiveMessagesCb([this](const std::list<nim::IMMessage>& msgs) {
      for (const auto& msg : msgs) last_received_[msg.sender_accid_] = msg;
      Json::Value fields;
      fields["msgs"] = MsgsJson(msgs);
      Emit("batch", fields);
    });
    nim::MsgLog::RegMessageStatusChanged([](const nim::MessageStatusChangedResult& result) {
      Json::Value fields;
      fields["code"] = result.rescode_;
      fields["results"] = Json::Value(Json::arrayValue);
      for (const auto& r : result.results_) {
        Json::Value item;
        item["talk_id"] = r.talk_id_;
        item["time"] = Json::Int64(r.msg_timetag_);
        item["status"] = static_cast<int>(r.status_);
        fields["results"].append(item);
      }
      Emit("status", fields);
      TalkCallback::OnMsgStatusChangedCallback(result);
    });
    nim::Session::RegChangeCb([this](int code, const nim::SessionData& data, int total) {
      Json::Value fields;
      fields["code"] = code;
      fields["id"] = data.id_;
      fields["command"] = static_cast<int>(data.command_);
      fields["unread"] = data.unread_count_;
      fields["msg_id"] = data.msg_id_;
      fields["total"] = total;
      Emit("session", fields);
      list_->OnChangeCallback(code, data, total);
    });
    nim::User::RegUserNameCardChangedCb([](const std::list<nim::UserNameCard>& cards) {
      Json::Value fields;
      fields["cards"] = CardsJson(cards);
      Emit("cards", fields);
      nim_comp::UserService::GetInstance()->OnNameCardChange(cards);
    });
    nim::User::RegSpecialRelationshipChangedCb([](const nim::SpecialRelationshipChangeEvent& event) {
      Json::Value fields;
      fields["type"] = static_cast<int>(event.type_);
      fields["accid"] = event.one_.accid_;
      fields["count"] = static_cast<int>(event.all_.size());
      Emit("relation_change", fields);
      nim_comp::MuteBlackService::GetInstance()->OnRelationChange(event);
    });
    nim::Friend::RegChangeCb([](const nim::FriendChangeEvent& event) {
      Json::Value fields;
      fields["type"] = static_cast<int>(event.type_);
      fields["accid"] = event.accid_;
      fields["profiles"] = static_cast<int>(event.profiles_.size());
      Emit("friend", fields);
      nim_comp::UserService::GetInstance()->OnFriendListChangeBySDK(event);
    });
    nim::Robot::RegChangedCallback([](int code, int type, const std::list<nim::RobotInfo>& robots) {
      Json::Value fields;
      fields["count"] = static_cast<int>(robots.size());
      Emit("robots", fields);
      nim_comp::UserService::GetInstance()->OnRobotChange(code, type, robots);
    });
    nim::Client::RegReloginCb([](const nim::LoginRes& res) {
      Json::Value fields;
      fields["code"] = res.res_code_;
      fields["step"] = res.login_step_;
      fields["retrying"] = res.retrying_;
      Emit("relogin", fields);
      LoginCallback::OnReLoginCallback(res);
    });
    nim::Client::RegDisconnectCb([] {
      Emit("disconnect");
      LoginCallback::OnDisconnectCallback();
    });
  }

  void Login(const std::string& mobile) {
    talvo_test::PassportLogin(mobile, [](const std::string& token) {
      PostTask(kThreadUI, [token] {
        LoginUiCallbacks::GetInstance()->DoLogin(token, std::string(talvo::service::protocol::kImPassword));
      });
    });
  }

  void OnLoginResult(int code) {
    Json::Value fields;
    fields["code"] = code;
    if (code != 200) return Emit("login_failed", fields);
    const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
    fields["token"] = account.token;
    fields["nickname"] = account.nickname;
    Emit("logged_in", fields);
  }

  // As the lobby does when it opens: the recent sessions fill the list (and the badge).
  void ShowLobby() {
    nim::Session::QueryAllRecentSessionAsync([this](int, const nim::SessionDataList& sessions) {
      for (const auto& data : sessions.sessions_) list_->AddSessionItem(data);
    });
  }

  // The message a conversation with `to` sends: the sender's extension plus the receiver's
  // name and avatar as the user service knows them.
  std::string Send(const std::string& to, const std::string& kind, const std::string& text, bool report = true) {
    nim::UserNameCard peer;
    nim_comp::UserService::GetInstance()->GetUserInfo(to, &peer);
    nim::MessageSetting setting;
    Json::Value ext(Json::objectValue);
    BuildMyUserExtension(ext);
    ext[p2p_ext::kNameTo] = peer.GetName();
    ext[p2p_ext::kAvatarTo] = peer.GetIconUrl();
    ext[p2p_ext::kVipLevelTo] = "";
    ext[p2p_ext::kVipStatusTo] = "";
    setting.server_ext_ = ext;
    nim::IMMessage msg = nim::Talk::CreateTextMessage(to, text, setting);
    if (kind == "sticker") {
      msg.type_ = nim::kNIMMessageTypeCustom;
      msg.attach_ = kStickerAttach;
    } else if (kind == "tip") {
      msg.type_ = nim::kNIMMessageTypeTips;
    }
    nim::Talk::SendMsg(msg.ToJsonString());
    if (report) {
      Json::Value fields;
      fields["id"] = msg.client_msg_id_;
      Emit("sent", fields);
    }
    return msg.client_msg_id_;
  }

  void SendReceipt(const std::string& from) {
    const auto found = last_received_.find(from);
    if (found == last_received_.end()) {
      Json::Value fields;
      fields["what"] = "nothing received from " + from;
      return Emit("error", fields);
    }
    nim::MsgLog::SendReceiptAsync(found->second.ToJsonString(), [](const nim::MessageStatusChangedResult& r) {
      Json::Value fields;
      fields["code"] = r.rescode_;
      Emit("receipt_sent", fields);
    });
  }

  void History(const std::string& to, int limit, int64_t anchor) {
    nim::MsgLog::QueryMsgAsync(
        to, nim::kNIMSessionTypeP2P, limit, anchor,
        [](int code, const std::string&, nim::NIMSessionType, const nim::QueryMsglogResult& result) {
          Json::Value fields;
          fields["code"] = code;
          fields["msgs"] = MsgsJson(result.msglogs_);
          Emit("history", fields);
        });
  }

  void Sessions() {
    nim::Session::QueryAllRecentSessionAsync([this](int, const nim::SessionDataList& list) {
      Json::Value fields;
      fields["unread"] = list.unread_count_;
      fields["badge"] = list_->total_unread();
      fields["sessions"] = Json::Value(Json::arrayValue);
      for (const auto& data : list.sessions_) {
        Json::Value s;
        s["id"] = data.id_;
        s["unread"] = data.unread_count_;
        s["msg_id"] = data.msg_id_;
        s["listed"] = list_->GetUnreadCount(data.id_);
        fields["sessions"].append(s);
      }
      Emit("sessions", fields);
    });
  }

  std::unique_ptr<session::SessionList> list_;
  std::map<std::string, nim::IMMessage> last_received_;
};

}  // namespace
}  // namespace im_peer

int main() {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  nbase::ThreadManager::RegisterThread(kThreadUI);
  MiscThread misc;
  misc.Start();
  ui::GlobalManager::Startup(nbase::UTF8ToWide(talvo_test::ThemeDir()), CreateCustomControl);
  InitSdk();

  auto peer = std::make_unique<im_peer::Peer>();
  peer->Start();
  // Commands come from a reader thread and run on the UI loop in their order.
  std::thread reader([raw = peer.get()] {
    std::string line;
    while (std::getline(std::cin, line)) {
      PostTask(kThreadUI, [raw, line] { raw->Handle(line); });
    }
    PostTask(kThreadUI, [] {
      if (nbase::MessageLoop* loop = nbase::MessageLoop::current()) loop->Quit();
    });
  });
  reader.detach();
  talvo_test::Emit("ready");
  loop.Run();
  talvo_test::Emit("ended");

  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  CleanupSdk();
  CleanupChatRoomSdk();
  ui::GlobalManager::Shutdown();
  misc.Stop();
  nbase::ThreadManager::UnregisterThread();
  std::fflush(stdout);
  std::_Exit(0);
}
