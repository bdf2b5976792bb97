// The service's end of the voice control links (platform/media/protocol/voice_control.h): voice
// rooms keyed by engine and room id, their sessions and published streams, kept in step with
// the relay (RelayCore), which carries the media.
//
// Zego login: the built-in application id and sign, a live session token as user, an open room
// the account entered or owns. Agora join: the built-in application id, the public number of
// such an account as user, one voice session per user and room. A Zego stream id must start
// with the publisher's token; an Agora stream id is the publisher's user number. A session ends
// on logout, when its link goes, after 10 s without keep-alive (the relay's sweep), when its
// account's IM session ends (logout, or a kick-out by another device), or when its room closes;
// its streams go with it and the room's other sessions hear so.
//
// Runs on the relay's thread, beside the media it steers: every method is called there, and
// other threads post to it through callbacks bound weakly to it (ToWeakCallback), so that a
// task that comes after it is gone does nothing.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/base/callback.h"
#include "platform/media/protocol/voice_control.h"
#include "service/service_context.h"
#include "service/voice/relay_core.h"
#include "service/websocket.h"

namespace talvo::service::voice {

class VoiceGateway : public WebSocketHandler, public nbase::SupportWeakCallback {
 public:
  using Logger = std::function<void(const std::string&)>;

  // `relay_port` goes into every login answer; `diagnostics` takes the dropped frames (the
  // context's log takes logins, logouts and ended sessions).
  VoiceGateway(ServiceContext& context, RelayCore& relay, std::uint16_t relay_port,
               Logger diagnostics);
  // Before its members go: a posted task runs to its end first, a later one does nothing.
  ~VoiceGateway() override { CancelWeakCallbacks(); }

  // WebSocketHandler
  void OnOpen(const WebSocketPtr& link) override;
  void OnMessage(const WebSocketPtr& link, const std::string& message, bool is_text) override;
  void OnClose(const WebSocketPtr& link, const std::string& reason) override;

  // The relay ended a session that fell silent.
  void OnRelayEnded(const EndedSession& ended);
  // The account's session ended (IM logout or kick-out): its voice sessions end.
  void EndAccount(std::int64_t uid);
  // The room closed: its voice sessions of either engine end.
  void EndRoom(const std::string& room_id);

  // ---- Operator ------------------------------------------------------------------------------
  // Every voice session, by session id: engine, room, user, mobile, the published stream and
  // the played streams (ids).
  Json::Value Sessions() const;
  // Drops the voice links of the account as a failing network would; returns how many.
  int CutLinks(std::int64_t uid);

 private:
  struct Session {
    std::uint32_t id = 0;  // the relay's session id
    std::string engine;
    std::string room_id;
    std::string room_key;  // engine and room id: the relay's room
    std::int64_t uid = 0;
    std::string user;      // as logged in: the token (Zego) or the user number (Agora)
    std::string token;
    std::string mobile;
    std::optional<std::string> published;               // stream id
    std::map<std::string, std::uint32_t> playing;       // stream id -> number
  };
  struct Link {
    WebSocketPtr socket;
    std::optional<Session> session;
  };
  struct RoomStream {
    std::uint32_t number = 0;
    std::uint64_t link_id = 0;
  };

  void OnLogin(Link& link, const voice_control::Frame& frame);
  void OnPublish(Link& link, const voice_control::Frame& frame);
  void OnUnpublish(Link& link, const voice_control::Frame& frame);
  void OnPlay(Link& link, const voice_control::Frame& frame);
  void OnStopPlay(Link& link, const voice_control::Frame& frame);
  void OnLogout(Link& link, const voice_control::Frame& frame);
  // The login's refusal code, or kCodeOk with the account found.
  int CheckLogin(const std::string& engine, const std::string& app_id, const std::string& sign,
                 const std::string& user, const std::string& room_id, UserRecord* account);
  void Unpublish(Link& link);
  // Ends the link's session: its relay session and streams go, the room hears of them; with a
  // reason the client hears it ("ended") and the link closes.
  void EndSession(Link& link, const std::string& why, const char* reason);
  void Notify(std::uint64_t except_link, const std::string& room_key, const char* type,
              const std::string& stream_id);
  void Answer(Link& link, const voice_control::Frame& request, int code,
              const Json::Value& data = {});
  void Drop(const Link& link, const std::string& why);
  std::optional<std::string> StreamIdOf(const Link& link, const voice_control::Frame& frame);

  ServiceContext& context_;
  RelayCore& relay_;
  std::uint16_t relay_port_;
  Logger diagnostics_;
  std::map<std::uint64_t, Link> links_;
  std::map<std::uint32_t, std::uint64_t> session_links_;                 // session id -> link
  std::map<std::string, std::map<std::string, RoomStream>> streams_;     // room key -> id -> stream
};

}  // namespace talvo::service::voice
