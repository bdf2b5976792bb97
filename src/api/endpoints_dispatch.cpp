// Order dispatch, scoring and audition records.
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/endpoints.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace api {

// Sends a bare request with neither token nor parameters, so the reply cannot depend on a user
// token put in here. GetMoreOrderCategory does add the own token.
void GetDispatchOrderCategory(const ReplyCallback& callback) {
  PostJson(GetContentHost(), ApiRequest(ap::kPathDispatchCategory), callback,
           "api::GetDispatchOrderCategory");
}

// Posts to the trade host, unlike the other dispatch calls, which use the content host; moving the
// path without the host would split the pair.
void GetMoreOrderCategory(const ReplyCallback& callback) {
  PostJson(GetTradeHost(), RequestWithOwnToken(ap::kPathMoreOrderCategory), callback,
           "api::GetMoreOrderCategory");
}

// Copies the order's fields one by one, so a field added to DispatchOrderRequest is not sent until
// a line is added here. The dispatch id comes as a separate argument, not from the order.
void StartDispatchOrder(const DispatchOrderRequest& order, const std::string& dispatch_id,
                        const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathDispatchPush);
  request.AddParam(param::catName, order.catName);
  request.AddParam(param::playCategory, order.playCategory);
  request.AddParam(param::ruzeRazoId, order.ruzeRazoId);
  request.AddParam(param::godGender, order.godGender);
  // City and, below, godType are constants rather than order fields, so each order is sent for the
  // whole country and with the "any" type whatever the caller fills in.
  request.AddParam(param::playCity, ap::kWholeCountry);
  request.AddParam(param::memo, order.memo);
  request.AddParam(param::godType, ap::kGodTypeAny);
  request.AddParam(param::dispatchPriceId, order.dispatchPriceId);
  request.AddParam(param::page, order.page);
  request.AddParam(param::content, order.content);
  request.AddParam(param::dispatchId, dispatch_id);
  request.AddParam(param::priceStart, order.priceStart);
  request.AddParam(param::priceEnd, order.priceEnd);
  PostJson(GetContentHost(), request, callback, "api::StartDispatchOrder");
}

// Ends a dispatch by its id. The key constant is dispatch_id here but dispatchId in
// StartDispatchOrder, so the two are not interchangeable.
void StopDispatchOrder(const std::string& dispatch_id, const std::string& reason,
                       const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathDispatchStop);
  // An empty reason is replaced by the default one. The test is for length zero only: "" gives the
  // default, while a single space is sent as it is.
  request.AddParam(param::close_reason, reason.empty() ? ap::kDefaultCloseReason : reason);
  request.AddParam(param::dispatch_id, dispatch_id);
  PostJson(GetContentHost(), request, callback, "api::StopDispatchOrder");
}

// Score and advice are passed on as text with no range or length check, so a caller must validate
// them first if it needs to. The own token identifies who scores.
void ScoreOrderByBoss(const std::string& room_id, const std::string& order_id,
                      const std::string& score, const std::string& advise,
                      const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathScoreOrder);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::orderId, order_id);
  request.AddParam(param::score, score);
  request.AddParam(param::advise, advise);
  PostJson(GetContentHost(), request, callback, "api::ScoreOrderByBoss");
}

// Leaves the own token out: the room id and the host's token are the whole query, and the caller
// must supply that host token.
void GetCurrentOrderNo(const std::string& room_id, const std::string& host_token,
                       const ReplyCallback& callback) {
  ApiRequest request(ap::kPathDispatchCount);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::hostToken, host_token);
  PostJson(GetContentHost(), request, callback, "api::GetCurrentOrderNo");
}

// The user token is the caller's argument rather than GetUserToken, so a record can be saved about
// someone other than the signed-in user. The own token is not added.
void SaveAuditionRecord(const std::string& dispatch_id, const std::string& user_token,
                        const std::string& type, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathAuditionRecord);
  request.AddParam(param::dispatchId, dispatch_id);
  request.AddParam(param::userToken, user_token);
  request.AddParam(param::type, type);
  PostJson(GetContentHost(), request, callback, "api::SaveAuditionRecord");
}

}  // namespace api
