// Lobby and room endpoints.
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/endpoints.h"
#include "api/legacy_request.h"
#include "api/user_token.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace api {

namespace {

// The own token, then "room_id".
ApiRequest RoomRequest(const char* path, const std::string& room_id) {
  // Enter, leave, close, collect and uncollect all start from here. Paths that expect another
  // spelling of the room key, such as the notice and password calls, build their own request
  // instead.
  ApiRequest request = RequestWithOwnToken(path);
  request.AddParam(param::room_id, room_id);
  return request;
}

}  // namespace

// Type and templet are the filters and are passed on even when empty. Page number and size go in
// unchecked, with page_no first.
void GetRuzeRazoList(const std::string& type, const std::string& templet, int page_no,
                     int page_size, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathRoomList);
  request.AddParam(param::type, type);
  request.AddParam(param::templet, templet);
  request.AddIntParam(param::pageNo, page_no);
  request.AddIntParam(param::pageSize, page_size);
  PostJson(GetContentHost(), request, callback, "api::GetRuzeRazoList");
}

void GetRuzeRazoTab(const ReplyCallback& callback) {
  PostJson(GetContentHost(), RequestWithOwnToken(ap::kPathRoomTab), callback,
           "api::GetRuzeRazoTab");
}

void GetMyTemplateList(const ReplyCallback& callback) {
  PostJson(GetContentHost(), RequestWithOwnToken(ap::kPathTemplateList), callback,
           "api::GetMyTemplateList");
}

// Takes no room id: the own token is all that says whose room is meant.
void GetMySelfRoomStatus(const ReplyCallback& callback) {
  PostJson(GetContentHost(), RequestWithOwnToken(ap::kPathOwnRoomStatus), callback,
           "api::GetMySelfRoomStatus");
}

// Sends the request and returns at once; whether the user has entered is known only when the
// callback runs, so room state should wait for the reply.
void EnterRuzeRazo(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoomRequest(ap::kPathEnterRoom, room_id), callback,
           "api::EnterRuzeRazo");
}

// Mirrors EnterRuzeRazo with another path. The room id has to come from the caller, as no current
// room is remembered here.
void LeaveRuzeRazo(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoomRequest(ap::kPathLeaveRoom, room_id), callback,
           "api::LeaveRuzeRazo");
}

// Has no room id to send, since the room does not exist yet; a caller that needs one must look in
// the reply. The city is fixed to the whole country.
void CreateRuzeRazo(const std::string& room_title, const std::string& templet,
                    const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathCreateRoom);
  request.AddParam(param::room_title, room_title);
  request.AddParam(param::templet, templet);
  request.AddParam(param::city_name, ap::kWholeCountry);
  PostJson(GetContentHost(), request, callback, "api::CreateRuzeRazo");
}

// Needs the templet as well as the room, so it extends RoomRequest before sending, where
// LeaveRuzeRazo sends it unchanged.
void CloseRuzeRazo(const std::string& room_id, const std::string& templet,
                   const ReplyCallback& callback) {
  ApiRequest request = RoomRequest(ap::kPathCloseRuzeRazo, room_id);
  request.AddParam(param::templet, templet);
  PostJson(GetContentHost(), request, callback, "api::CloseRuzeRazo");
}

void CollectRoom(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoomRequest(ap::kPathCollectRoom, room_id), callback,
           "api::CollectRoom");
}

// Same request as CollectRoom but for the path; neither checks whether the room is collected
// already.
void UnCollectRoom(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoomRequest(ap::kPathUnCollectRoom, room_id), callback,
           "api::UnCollectRoom");
}

// The room id goes under ruzeRazoId here, but under roomId in UpdateRoomNoticeInfo, so reading and
// writing the same notice use different keys.
void GetRoomNoticeInfo(const std::string& room_id, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathRoomNotice);
  request.AddParam(param::ruzeRazoId, room_id);
  request.AddParam(param::token, GetUserToken());
  PostJson(GetContentHost(), request, callback, "api::GetRoomNoticeInfo");
}

// Title, content and welcome message are added together, with no way to mark one as unchanged. To
// edit one field, a caller should pass the present values of the other two, for instance from
// GetRoomNoticeInfo.
void UpdateRoomNoticeInfo(const std::string& room_id, const std::string& room_title,
                          const std::string& content, const std::string& welcome_message,
                          const ReplyCallback& callback) {
  ApiRequest request(ap::kPathUpdateNotice);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::roomTitle, room_title);
  request.AddParam(param::content, content);
  request.AddParam(param::welcomeMessage, welcome_message);
  PostJson(GetContentHost(), request, callback, "api::UpdateRoomNoticeInfo");
}

// The password is added as the caller gives it, without the GetMd5 step that Login applies. An
// empty string is not treated specially here.
void UpdateRuzerazoPassword(const std::string& room_id, const std::string& password,
                            const ReplyCallback& callback) {
  ApiRequest request(ap::kPathRoomPassword);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::password, password);
  request.AddParam(param::token, GetUserToken());
  PostJson(GetContentHost(), request, callback, "api::UpdateRuzerazoPassword");
}

// Looks a room up by room_no, a separate key from the room_id used elsewhere, through the legacy
// form API. The parameter must be set before BuildBody, which encodes and signs what is there at
// that moment.
void SearchRuzerazo(const std::string& room_no, const ReplyCallback& callback) {
  LegacyRequest request(ap::kMethodSearchRuzerazo);
  request.AddParam(param::room_no, room_no);
  const std::string body = request.BuildBody();
  SendLegacyRequest(body.data(), static_cast<int>(body.size()), callback);
}

}  // namespace api
