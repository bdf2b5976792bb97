// Registration of the service's endpoints with the router, one group per file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "service/envelope.h"
#include "service/records.h"
#include "service/room/room_command_engine.h"
#include "service/router.h"
#include "service/service_context.h"

namespace talvo::service {

// Passport login in its three modes and the SMS codes.
void RegisterPassportEndpoints(Router& router, ServiceContext& context);
// Profile and diamond balance.
void RegisterAccountEndpoints(Router& router, ServiceContext& context);
// Room tabs, room lists, legacy search, enter room, own-room status.
void RegisterLobbyEndpoints(Router& router, ServiceContext& context);
// Paid and free gifts, room emoji.
void RegisterCatalogueEndpoints(Router& router, ServiceContext& context);
// Pictures below static_dir, GET only.
void RegisterStaticFiles(Router& router, const std::filesystem::path& static_dir);

// The "not available yet" answer for the rest of each API host's paths.
void RegisterPendingEndpoints(Router& router);
class ImRooms;
// Create, open, leave and close of rooms; closing sends the chat room's members out, and an
// open that changes title, tag or template is broadcast ("23").
void RegisterRoomEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                           RoomCommandEngine& engine);
// Speak commands, the room information, seats given up by leaving members.
void RegisterRoomCommandEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                                  RoomCommandEngine& engine);
// Gifts (api::Reward): the diamonds are taken and every member hears 303 per recipient, its
// "count" the event's place in the run of `combos`.
class GiftCombos;
void RegisterRoomGiftEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                               RoomCommandEngine& engine, GiftCombos& combos);
// Admins set and removed (501/502) and the room password (503), told to the room's members.
void RegisterRoomSettingEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// The engine's view of a room, its user lookup, and a broadcast of a command record (312).
CommandRoom CommandRoomOf(const RoomRecord& room);
RoomCommandEngine::UserLookup CommandUsers(ServiceContext& context);
void BroadcastRoomCommand(ImRooms& rooms, std::int64_t chat_room_id, const std::string& by,
                          const Json::Value& info);
// A room's admin and host lists and the kick-out, which sends the member out of the chat room.
void RegisterRoomPeopleEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// The room's blacklist (list, ban with its reasons per template, lifting) and the owner's
// changes of its host list.
void RegisterRoomBlacklistEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
class ImUsers;
class TalkStore;
// Follow, unfollow, the follow list, the fans pages and the user search; follows that make or
// end a friendship are told through the IM users, and a follow may lift the follower's black flag.
void RegisterFollowEndpoints(Router& router, ServiceContext& context, ImUsers& users,
                             TalkStore& talk_store);

void RegisterAllEndpoints(Router& router, ServiceContext& context,
                          const std::filesystem::path& static_dir);

// The account a request acts for: the one whose access token it carries (ApiCall::access_token,
// issued at login and ended at logout or by the next login), provided the session token sent
// under `own_token_key` ("token", "fromToken", ...) is that account's own. Every endpoint that
// acts for a user asks this first; otherwise nullopt with *refusal filled: 4002 for no, an
// ended or an unknown access token and for a token parameter naming someone else, US0010 for
// a frozen account.
std::optional<UserRecord> SessionUser(ServiceContext& context, const ApiCall& call,
                                      std::string_view own_token_key, Reply* refusal);
// The account whose access token the request carries, for the requests that name no session
// token of the caller at all (the host list's changes); nullopt with *refusal filled as above.
std::optional<UserRecord> AccessTokenUser(ServiceContext& context, const ApiCall& call,
                                          Reply* refusal);

}  // namespace talvo::service
