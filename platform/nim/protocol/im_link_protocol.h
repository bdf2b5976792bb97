// The IM link's wire vocabulary, shared by the SDK (libnim) and talvo-service.
//
// The link is a WebSocket over TLS to kLinkHost, path kLinkPath. Every message is one JSON
// object in a text frame:
//
//   {"type": "<frame type>", "rid": <request id>, "code": <result>, "data": {...}}
//
// - "type" names what the frame is; later areas (chat rooms, messages) add their own types.
// - "rid": a request carries an id of its sender's choosing (> 0); its answer repeats the id
//   and the type, and adds "code". Notices (unasked frames) carry no "rid" (or 0).
// - "code": the result of a request, in the IM result codes below; only answers carry it.
// - "data": the type's payload, an object; absent when the type has none.
//
// A frame larger than kMaxFrameBytes ends the link. A frame that is not a JSON object, has an
// unknown type or fields of the wrong type is logged and dropped by either side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace im_link {

// ---- Where the link goes -------------------------------------------------------------------
inline constexpr char kLinkHost[] = "im.talvo.example";
inline constexpr char kLinkPath[] = "/im/v1/link";
inline constexpr int kLinkPort = 443;
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

// ---- Envelope --------------------------------------------------------------------------------
inline constexpr char kKeyType[] = "type";
inline constexpr char kKeyRequestId[] = "rid";
inline constexpr char kKeyCode[] = "code";
inline constexpr char kKeyData[] = "data";

// ---- Frame types -----------------------------------------------------------------------------
// Client to service, answered with the same type and rid:
inline constexpr char kTypeLogin[] = "login";  // data: kLogin* keys; answer data: kKeyOtherClients
inline constexpr char kTypeLogout[] = "logout";  // data: kKeyLogoutType; the service then closes
inline constexpr char kTypePing[] = "ping";      // heartbeat, no data
// Service to client, notices:
inline constexpr char kTypeKickout[] = "kickout";       // data: kKeyClientType, kKeyKickReason;
                                                        // the service then closes the link
inline constexpr char kTypeMultispot[] = "multispot";   // data: kKeyNotifyType, kKeyOtherClients
inline constexpr char kTypeKickOther[] = "kick_other";  // data: kKeyDeviceIds (the clients this
                                                        // login pushed out)
inline constexpr char kTypeSysmsg[] = "sysmsg";  // a system message; data as the service has it
// Chat rooms add their own types (im_room_protocol.h).

// ---- Login data ------------------------------------------------------------------------------
inline constexpr char kKeyAppKey[] = "app_key";
inline constexpr char kKeyAccount[] = "account";
inline constexpr char kKeyPassword[] = "password";
inline constexpr char kKeyRelogin[] = "relogin";  // bool: an automatic or asked-for relogin
// kKeyClientType, kKeyClientOs, kKeyDeviceId, kKeyMacAddress describe the client itself.

// ---- One client of an account (login answer, multispot notice) --------------------------------
inline constexpr char kKeyOtherClients[] = "other_clients";  // array of client objects
inline constexpr char kKeyClientAccount[] = "app_account";
inline constexpr char kKeyClientType[] = "client_type";
inline constexpr char kKeyClientOs[] = "client_os";
inline constexpr char kKeyDeviceId[] = "device_id";
inline constexpr char kKeyMacAddress[] = "mac_address";
inline constexpr char kKeyLoginTime[] = "login_time";  // seconds since 1970

// ---- Other payload keys ----------------------------------------------------------------------
inline constexpr char kKeyLogoutType[] = "logout_type";
inline constexpr char kKeyKickReason[] = "reason";
inline constexpr char kKeyNotifyType[] = "notify_type";
inline constexpr char kKeyDeviceIds[] = "device_ids";

// ---- Values ----------------------------------------------------------------------------------
// Client types.
inline constexpr int kClientAndroid = 1;
inline constexpr int kClientIos = 2;
inline constexpr int kClientPc = 4;
inline constexpr int kClientWeb = 16;
// Multi-device notice types.
inline constexpr int kNotifyOnline = 2;
inline constexpr int kNotifyOffline = 3;
// Kick-out reasons.
inline constexpr int kKickSameClientType = 1;  // a login of the same client type elsewhere
inline constexpr int kKickByOtherClient = 2;
inline constexpr int kKickByService = 3;

// ---- IM result codes (answers' "code", and what the SDK reports) ------------------------------
inline constexpr int kCodeOk = 200;
inline constexpr int kCodeWrongAccount = 302;  // unknown account, wrong IM password or app key
inline constexpr int kCodeTimeout = 408;       // no answer in time
inline constexpr int kCodeLinkFailed = 415;    // refused, reset, TLS or WebSocket failure
inline constexpr int kCodeRefused = 417;       // refused by the service
inline constexpr int kCodeUnavailable = 503;   // the service cannot serve now
inline constexpr int kCodeNoRoute = 10010;     // the service's address cannot be reached

}  // namespace im_link
