// A room's blacklist and the hosts its owner lists. The ban and its lifting name the caller's
// own session token as "operateUserToken"; the host list's changes name none, and the caller
// is the account of the request's access token. A member put on the blacklist leaves the chat
// room at once (reason 5), which frees his seat and places ("00"), and no later entry token is
// issued to him (403); the blacklist gives each ban's reason. A host the owner adds is listed
// as pending ("status" "1") until the service answers the application (`ctl host-apply`); an application is made once.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

// The reasons offered for a ban, per room template (1..4): the common ones, then the
// template's own.
struct BlackReason {
  const char* id;
  const char* reason;
};
constexpr BlackReason kCommonReasons[] = {
    {"1", "言语辱骂他人"}, {"2", "恶意刷屏"}, {"3", "发布广告或诈骗信息"}, {"4", "冒充官方人员"}};
constexpr BlackReason kTemplateReasons[][2] = {
    {{"11", "恶意抢单"}, {"12", "辱骂大神"}},
    {{"21", "骚扰嘉宾"}, {"22", "恶意破坏牵手"}},
    {{"31", "扰乱房间秩序"}, {"32", "发布不良内容"}},
    {{"41", "恶意抢麦"}, {"42", "干扰主播"}},
};

bool OwnerOrAdmin(const RoomRecord& room, const std::string& token) {
  return room.owner_token == token || IsRoomAdmin(room, token);
}

// The caller (by his own session token under `own_token_key`, or by the access token alone when
// the request names none), and he manages the room as `may` says; else the refusal.
template <typename May>
std::optional<std::pair<UserRecord, RoomRecord>> CallerInRoom(ServiceContext& context,
                                                              const ApiCall& call,
                                                              const char* own_token_key,
                                                              const char* room_key, May may,
                                                              std::string_view not_allowed,
                                                              Reply* refusal) {
  auto caller = own_token_key ? SessionUser(context, call, own_token_key, refusal)
                              : AccessTokenUser(context, call, refusal);
  if (!caller) return std::nullopt;
  auto room = context.store.FindRoom(TextParam(call.params, room_key));
  if (!room) {
    *refusal = Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    return std::nullopt;
  }
  if (!may(*room, caller->token)) {
    *refusal = Reply::Fail(p::kCodeFailed, not_allowed);
    return std::nullopt;
  }
  return std::make_pair(*caller, *room);
}

// A ban or its lifting: the caller, an owner or admin of the room, and the user named.
std::optional<std::tuple<UserRecord, RoomRecord, std::optional<UserRecord>>> BanRequest(
    ServiceContext& context, const ApiCall& call, Reply* refusal) {
  auto found =
      CallerInRoom(context, call, "operateUserToken", "room_id", OwnerOrAdmin,
                   p::kMsgNotOwnerOrAdmin, refusal);
  if (!found) return std::nullopt;
  auto target = context.store.FindUserByToken(TextParam(call.params, "user_token"));
  if (!target) {
    *refusal = Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    return std::nullopt;
  }
  return std::make_tuple(found->first, found->second, target);
}

}  // namespace

bool IsRoomAdmin(const RoomRecord& room, const std::string& token) {
  return std::ranges::find(room.admin_tokens, token) != room.admin_tokens.end();
}

std::optional<UserRecord> AccessTokenUser(ServiceContext& context, const ApiCall& call,
                                          Reply* refusal) {
  auto user = context.store.FindUserByAccessToken(call.access_token);
  if (!user) {
    *refusal = Reply::Fail(p::kCodeTokenInvalid, p::kMsgTokenInvalid);
  } else if (user->frozen) {
    *refusal = Reply::Error(p::kErrUserFrozen);
    user.reset();
  }
  return user;
}

void RegisterRoomBlacklistEndpoints(Router& router, ServiceContext& context, ImRooms& rooms) {
  router.AddJson(p::kContentHost, p::kPathBlackList, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (!OwnerOrAdmin(*room, user->token)) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwnerOrAdmin);
    // Each ban with the reason it was given.
    Json::Value list(Json::arrayValue);
    for (const UserRecord& banned : context.store.Blacklist(room->room_id)) {
      Json::Value item = RoomUserJson(banned);
      item["reason"] = context.store.BanReason(room->room_id, banned.uid).value_or("");
      list.append(std::move(item));
    }
    return Reply::Ok(list);
  });

  router.AddJson(p::kContentHost, p::kPathInBlack, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto found = BanRequest(context, call, &refusal);
    if (!found) return refusal;
    const auto& [caller, room, target] = *found;
    if (target->token == caller.token) return Reply::Error(p::kErrOperateSelf);
    if (target->token == room.owner_token) return Reply::Fail(p::kCodeFailed, p::kMsgBlackOwner);
    if (IsRoomAdmin(room, target->token)) return Reply::Fail(p::kCodeFailed, p::kMsgBlackAdmin);
    const std::string reason = TextParam(call.params, "reason");
    context.store.SetBlacklisted(room.room_id, target->uid, true, reason);
    context.log("room blacklist " + target->mobile + " in " + room.room_id + " by " +
                caller.mobile);
    rooms.SendOutBlacklisted(room.chat_room_id, target->token);
    return Reply::Ok();
  });

  router.AddJson(p::kContentHost, p::kPathOutBlack, [&context](const ApiCall& call) {
    Reply refusal;
    auto found = BanRequest(context, call, &refusal);
    if (!found) return refusal;
    const auto& [caller, room, target] = *found;
    if (!context.store.SetBlacklisted(room.room_id, target->uid, false)) {
      return Reply::Error(p::kErrNotBlacklisted);
    }
    context.log("room blacklist lifted " + target->mobile + " in " + room.room_id + " by " +
                caller.mobile);
    return Reply::Ok();
  });

  // Public: the reasons depend on the template alone.
  router.AddJson(p::kContentHost, p::kPathBlackReasons, [](const ApiCall& call) {
    const std::string type = TextParam(call.params, "type");
    if (type.size() != 1 || type[0] < '1' || type[0] > '4') {
      return Reply::Fail(p::kCodeFailed, p::kMsgBadTemplate);
    }
    Json::Value list(Json::arrayValue);
    auto add = [&list](const BlackReason& reason) {
      Json::Value item(Json::objectValue);
      item["id"] = reason.id;
      item["reason"] = reason.reason;
      item["orderNo"] = std::to_string(list.size() + 1);
      list.append(item);
    };
    for (const BlackReason& reason : kCommonReasons) add(reason);
    for (const BlackReason& reason : kTemplateReasons[type[0] - '1']) add(reason);
    return Reply::Ok(list);
  });

  auto is_owner = [](const RoomRecord& room, const std::string& token) {
    return room.owner_token == token;
  };
  auto host_change = [&context, is_owner](bool add) {
    return [&context, is_owner, add](const ApiCall& call) {
      Reply refusal;
      auto found =
          CallerInRoom(context, call, nullptr, "roomId", is_owner, p::kMsgNotOwner, &refusal);
      if (!found) return refusal;
      const auto& [caller, room] = *found;
      auto host = context.store.FindUserByToken(TextParam(call.params, "presideToken"));
      if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
      // An application already made (or a host already listed) is not made twice.
      if (add && (host->token == room.host_token ||
                  context.store.ListedHostPending(room.room_id, host->uid).has_value())) {
        return Reply::Fail(p::kCodeFailed, p::kMsgHostListed);
      }
      if (context.store.SetListedHost(room.room_id, host->uid, add)) {
        context.log(std::string("room host list of ") + room.room_id + (add ? " adds " : " drops ") +
                    host->mobile + " by " + caller.mobile);
      }
      return Reply::Ok();
    };
  };
  router.AddJson(p::kContentHost, p::kPathAddHost, host_change(true));
  router.AddJson(p::kContentHost, p::kPathRemoveHost, host_change(false));
}

}  // namespace talvo::service
