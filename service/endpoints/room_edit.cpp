// What a user needs to make and edit his room: the templates his account may create rooms of
// (each with whether it is open to him), and the owner's update of the room's title, notice
// and welcome message, which the members read again when told of it.
#include <algorithm>
#include <string>
#include <string_view>

#include "service/endpoints/endpoints.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

struct TemplateOffer {
  const char* name;
  const char* templet;
  const char* color;
};

// Every template the service runs, in the order it offers them.
constexpr TemplateOffer kTemplates[] = {
    {"派单", "1", "#FF7A45"},
    {"相亲", "2", "#F759AB"},
    {"交友", "3", "#597EF7"},
    {"电台", "4", "#9254DE"},
};

// Accounts whose offer differs from "every template open": which templates are closed to them,
// and which they are not offered at all.
struct AccountOffer {
  std::string_view mobile;
  std::string_view closed;  // template numbers closed to him
  std::string_view hidden;  // template numbers left out of his list
};
constexpr AccountOffer kAccountOffers[] = {
    {"13800000003", "2", ""},
    {"13700000101", "1", "4"},
    {"13700000102", "", "1234"},
};

// Titles the client may suggest.
constexpr const char* kSuggestedTitles[] = {"一起来聊天", "今晚不睡", "听我唱首歌"};

AccountOffer OfferFor(const UserRecord& user) {
  for (const auto& offer : kAccountOffers) {
    if (offer.mobile == user.mobile) return offer;
  }
  return {user.mobile, "", ""};
}

Json::Value TemplateListFor(const UserRecord& user) {
  const AccountOffer offer_for = OfferFor(user);
  const std::string_view closed = offer_for.closed;
  const std::string_view hidden = offer_for.hidden;
  Json::Value result(Json::objectValue);
  Json::Value& titles = result["title"] = Json::Value(Json::arrayValue);
  for (const char* title : kSuggestedTitles) titles.append(title);
  Json::Value& tags = result["tag"] = Json::Value(Json::arrayValue);
  Json::Value& templates = result["templet"] = Json::Value(Json::arrayValue);
  for (const auto& t : kTemplates) {
    Json::Value tag(Json::objectValue);
    tag["tagName"] = t.name;
    tag["templet"] = t.templet;
    tag["color"] = t.color;
    tags.append(tag);
    if (hidden.find(t.templet) != std::string_view::npos) continue;
    Json::Value offer(Json::objectValue);
    offer["templetName"] = t.name;
    offer["templet"] = t.templet;
    offer["color"] = t.color;
    offer["isActive"] = closed.find(t.templet) != std::string_view::npos ? "0" : "1";
    templates.append(offer);
  }
  return result;
}

bool IsBlank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

bool IsTemplateOpenTo(const UserRecord& user, int templet) {
  const std::string number = std::to_string(templet);
  const AccountOffer offer = OfferFor(user);
  return std::ranges::any_of(kTemplates, [&](const TemplateOffer& t) { return number == t.templet; }) &&
         offer.closed.find(number) == std::string_view::npos && offer.hidden.find(number) == std::string_view::npos;
}

bool IsRoomTitleAcceptable(std::string_view title) {
  return !IsBlank(title) && CharacterCount(title) <= p::kMostRoomTitleChars;
}

void RegisterRoomEditEndpoints(Router& router, ServiceContext& context) {
  router.AddJson(p::kContentHost, p::kPathTemplateList, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    return Reply::Ok(TemplateListFor(*user));
  });

  router.AddJson(p::kContentHost, p::kPathUpdateNotice, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (room->owner_token != user->token) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwner);
    const std::string title = TextParam(call.params, "roomTitle");
    const std::string content = TextParam(call.params, "content");
    const std::string welcome = TextParam(call.params, "welcomeMessage");
    if (IsBlank(title)) return Reply::Fail(p::kCodeFailed, p::kMsgNoRoomTitle);
    if (!IsRoomTitleAcceptable(title)) return Reply::Fail(p::kCodeFailed, p::kMsgRoomTitleTooLong);
    if (CharacterCount(content) > p::kMostNoticeChars || CharacterCount(welcome) > p::kMostNoticeChars) {
      return Reply::Fail(p::kCodeFailed, p::kMsgNoticeTooLong);
    }
    context.store.UpdateRoomNotice(room->room_id, title, content, welcome);
    context.log("room notice of " + room->room_id + " updated by " + user->mobile);
    return Reply::Ok();
  });
}

}  // namespace talvo::service
