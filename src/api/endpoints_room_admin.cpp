// Hosts, admins, blacklist and kick-out.
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/endpoints.h"
#include "api/user_token.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace api {

namespace {

// Shared start of AddHost and RemoveHost. The user token goes in as presideToken, meaning the host
// being added or removed; the own token is not part of this request. Returned by value so that
// RemoveHost can add to it before sending.
ApiRequest PresideRequest(const char* path, const std::string& room_id,
                          const std::string& user_token) {
  ApiRequest request(path);
  request.AddParam(param::presideToken, user_token);
  request.AddParam(param::roomId, room_id);
  return request;
}

// Setting and removing an admin use one path, and the type alone tells them apart, so a wrong
// constant here would do the opposite action. Under user_token goes the member being changed,
// under token the signed-in user who makes the change.
ApiRequest AdminRequest(const std::string& room_id, const std::string& member_token,
                        const char* type) {
  ApiRequest request(ap::kPathSetAdmin);
  request.AddParam(param::user_token, member_token);
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::type, type);
  return request;
}

}  // namespace

// Uses the roomId key, whereas GetAdminList below uses room_id for the same value; each path keeps
// its own spelling.
void GetHostList(const std::string& room_id, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathHostList);
  request.AddParam(param::roomId, room_id);
  PostJson(GetContentHost(), request, callback, "api::GetHostList");
}

void AddHost(const std::string& room_id, const std::string& user_token,
             const ReplyCallback& callback) {
  PostJson(GetContentHost(), PresideRequest(ap::kPathAddHost, room_id, user_token), callback,
           "api::AddHost");
}

// Takes the same two fields as AddHost and adds isExistRoom, fixed to the false constant, so
// callers have no say in that flag.
void RemoveHost(const std::string& room_id, const std::string& user_token,
                const ReplyCallback& callback) {
  ApiRequest request = PresideRequest(ap::kPathRemoveHost, room_id, user_token);
  request.AddParam(param::isExistRoom, ap::kIsExistRoomFalse);
  PostJson(GetContentHost(), request, callback, "api::RemoveHost");
}

// The own token is the one asking for the change and host_token is the host concerned. It does not
// go through PresideRequest, because the key names differ.
void ChangeHost(const std::string& room_id, const std::string& host_token,
                const ReplyCallback& callback) {
  ApiRequest request(ap::kPathChangeHost);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::host_token, host_token);
  PostJson(GetContentHost(), request, callback, "api::ChangeHost");
}

void GetAdminList(const std::string& room_id, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathAdminList);
  request.AddParam(param::room_id, room_id);
  PostJson(GetContentHost(), request, callback, "api::GetAdminList");
}

// Only builds and sends; a list fetched earlier with GetAdminList is not updated, so a caller that
// shows one must refresh it itself.
void SetAdmin(const std::string& room_id, const std::string& member_token,
              const ReplyCallback& callback) {
  PostJson(GetContentHost(), AdminRequest(room_id, member_token, ap::kAdminSet), callback,
           "api::SetAdmin");
}

// Same arguments as SetAdmin, with kAdminRemove as the type. No check is made that the member is
// an admin at present.
void RemoveAdmin(const std::string& room_id, const std::string& member_token,
                 const ReplyCallback& callback) {
  PostJson(GetContentHost(), AdminRequest(room_id, member_token, ap::kAdminRemove), callback,
           "api::RemoveAdmin");
}

void GetBlackList(const std::string& room_id, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathBlackList);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::token, GetUserToken());
  PostJson(GetContentHost(), request, callback, "api::GetBlackList");
}

// Five strings in a row come before the callback, so swapped arguments compile without complaint;
// check the order room, user, reason, seat, templet at each call. The banned user goes under
// user_token, and the signed-in user under operateUserToken.
void InBlack(const std::string& room_id, const std::string& user_token, const std::string& reason,
             const std::string& seat_index, const std::string& templet,
             const ReplyCallback& callback) {
  ApiRequest request(ap::kPathInBlack);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::user_token, user_token);
  request.AddParam(param::reason, reason);
  request.AddParam(param::seatIndex, seat_index);
  request.AddParam(param::templet, templet);
  request.AddParam(param::operateUserToken, GetUserToken());
  PostJson(GetContentHost(), request, callback, "api::InBlack");
}

// Needs neither reason, seat nor templet, but names the acting user under the same
// operateUserToken key as InBlack.
void OutBlack(const std::string& room_id, const std::string& user_token,
              const ReplyCallback& callback) {
  ApiRequest request(ap::kPathOutBlack);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::user_token, user_token);
  request.AddParam(param::operateUserToken, GetUserToken());
  PostJson(GetContentHost(), request, callback, "api::OutBlack");
}

// Depends on the type alone, with no room and no token.
void GetBlackReasonList(const std::string& type, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathBlackReason);
  request.AddParam(param::type, type);
  PostJson(GetContentHost(), request, callback, "api::GetBlackReasonList");
}

// Names the two users differently from InBlack: the one kicked out is userToken, while the
// signed-in user is plain token. Copying the keys from one to the other would mix up who acts and
// who is removed. No reason is sent here.
void SeverKickOut(const std::string& room_id, const std::string& user_token,
                  const std::string& seat_index, const std::string& templet,
                  const ReplyCallback& callback) {
  ApiRequest request(ap::kPathKickOut);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::userToken, user_token);
  request.AddParam(param::seatIndex, seat_index);
  request.AddParam(param::templet, templet);
  PostJson(GetContentHost(), request, callback, "api::SeverKickOut");
}

}  // namespace api
