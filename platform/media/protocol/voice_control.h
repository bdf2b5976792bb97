// The voice control link between a voice SDK and the service: a WebSocket over TLS to kLinkHost,
// path kLinkPath, one JSON object per text message, in the IM link's envelope. Media travel apart, over UDP through the
// service's relay (media_packet.h); this link logs a client into a voice room and names the
// streams.
//
//   request  {"type": T, "rid": N, "data": {...}}            N > 0, unique per link
//   answer   {"type": T, "rid": N, "code": C, "data": {...}}  C = kCodeOk or a refusal
//   notice   {"type": T, "data": {...}}                       from the service, no rid
//
// Requests (data members):
//   login      engine ("zego" | "agora"), app_id, sign (Zego: 64 hex digits; Agora: ""),
//              user (Zego: the session token; Agora: the user number in decimal), room
//              -> session_id, key (32 hex digits), relay_port, streams (ids in the room)
//   publish    stream_id -> stream (its number on the relay)
//   unpublish  stream_id
//   play       stream_id -> stream
//   stop_play  stream_id
//   logout     (ends the session; the link closes after the answer)
//   ping       (answered; keeps the link's liveness known)
// Notices:
//   streams_added, streams_removed   streams (ids)
//   ended       reason (kReasonKeepAlive, kReasonAccount, kReasonRoomClosed)
//
// Before a login only login and ping are answered; a second login on a link is refused.
// A frame that is not JSON, lacks a member, has one of the wrong type, has an unknown type, or
// is larger than kMaxFrameBytes is logged and dropped (a larger one ends the link).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/nim/protocol/im_link_frame.h"

namespace voice_control {

inline constexpr char kLinkHost[] = "voice.talvo.example";
inline constexpr char kLinkPath[] = "/voice/v1/control";
inline constexpr int kLinkPort = 443;
inline constexpr std::size_t kMaxFrameBytes = 16 * 1024;

// The applications the service knows: the ones built into the program.
inline constexpr std::uint32_t kZegoAppId = 3162815409u;
inline constexpr std::array<std::uint8_t, 32> kZegoAppSign = {
    0x5a, 0x1f, 0xc2, 0x07, 0x9e, 0x44, 0xb3, 0x60, 0x2d, 0x88, 0x17, 0xe9, 0x3c, 0x71, 0x0b, 0xd4,
    0x96, 0x2a, 0x5e, 0xf3, 0x48, 0xc1, 0x7d, 0x05, 0xbe, 0x63, 0x19, 0x8a, 0xe0, 0x37, 0x52, 0xaf};
inline constexpr char kAgoraAppId[] = "7c3e19a0d54b4f2e8a61b09c3d7f25e4";

// A Zego user's tokens are this long; the first kTokenLength characters of a stream id name its
// publisher.
inline constexpr std::size_t kTokenLength = 32;

// Data members.
inline constexpr char kKeyEngine[] = "engine";
inline constexpr char kKeyAppId[] = "app_id";
inline constexpr char kKeySign[] = "sign";
inline constexpr char kKeyUser[] = "user";
inline constexpr char kKeyRoom[] = "room";
inline constexpr char kKeySessionId[] = "session_id";
inline constexpr char kKeySessionKey[] = "key";
inline constexpr char kKeyRelayPort[] = "relay_port";
inline constexpr char kKeyStreams[] = "streams";
inline constexpr char kKeyStreamId[] = "stream_id";
inline constexpr char kKeyStream[] = "stream";
inline constexpr char kKeyReason[] = "reason";

// Frame types.
inline constexpr char kTypeLogin[] = "login";
inline constexpr char kTypePublish[] = "publish";
inline constexpr char kTypeUnpublish[] = "unpublish";
inline constexpr char kTypePlay[] = "play";
inline constexpr char kTypeStopPlay[] = "stop_play";
inline constexpr char kTypeLogout[] = "logout";
inline constexpr char kTypePing[] = "ping";
inline constexpr char kTypeStreamsAdded[] = "streams_added";
inline constexpr char kTypeStreamsRemoved[] = "streams_removed";
inline constexpr char kTypeEnded[] = "ended";

// Engines.
inline constexpr char kEngineZego[] = "zego";
inline constexpr char kEngineAgora[] = "agora";

// Answer codes. The client adds its own for what never reached an answer.
inline constexpr int kCodeOk = 0;
inline constexpr int kCodeBadApp = 1001;         // unknown application id or wrong sign
inline constexpr int kCodeBadUser = 1002;        // no live session (token or user number)
inline constexpr int kCodeRoomRefused = 1003;    // no open room the session entered or owns
inline constexpr int kCodeUidInUse = 1004;       // Agora: the uid has a voice session in the room
inline constexpr int kCodeNotLoggedIn = 1005;    // a request before the login
inline constexpr int kCodeAlreadyLoggedIn = 1006;
inline constexpr int kCodeBadStreamId = 1007;    // not the publisher's stream id
inline constexpr int kCodeNoStream = 1008;       // no such stream in the room
inline constexpr int kCodeStreamTaken = 1009;    // the stream id is published by another session
inline constexpr int kCodeNotPublishing = 1010;  // unpublish of a stream the session does not publish
// The client's own codes.
inline constexpr int kCodeLinkFailed = 2001;     // the link could not be made or was lost
inline constexpr int kCodeTimeout = 2002;        // no answer in time
inline constexpr int kCodeBadAnswer = 2003;      // an answer that does not hold together
inline constexpr int kCodeNoAddress = 2004;      // the configured service address is unusable
inline constexpr int kCodeLoggedOut = 2005;      // asked after a logout or while not logged in

// Why the service ended a session (notice "ended").
inline constexpr char kReasonKeepAlive[] = "keep_alive";
inline constexpr char kReasonAccount[] = "account";
inline constexpr char kReasonRoomClosed[] = "room_closed";

// The envelope is the IM link's (im_link_frame.h): im_link::BuildFrame and im_link::ParseFrame.
using Frame = im_link::Frame;

// Typed reads of a data member; nullopt when it is missing or of another type.
std::optional<std::string> StringMember(const Json::Value& data, const char* key);
std::optional<std::int64_t> IntMember(const Json::Value& data, const char* key);
// An array of strings; nullopt when any element is not a string.
std::optional<std::vector<std::string>> StringsMember(const Json::Value& data, const char* key);
Json::Value StringsJson(const std::vector<std::string>& items);


}  // namespace voice_control
