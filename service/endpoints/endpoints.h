// Registration of the service's endpoints with the router, one group per file.
#pragma once

#include <chrono>
#include <cstdint>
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
// Gifts (api::Reward, api::RewardFree): the diamonds are taken and every member hears 303 (309)
// per recipient, its "count" the event's place in the run of `combos`; a free gift waits
// `free_waits` between two of one giver.
class GiftCombos;
class FreeGiftWaits;
void RegisterRoomGiftEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                               RoomCommandEngine& engine, GiftCombos& combos,
                               FreeGiftWaits& free_waits);
// Red packets: a member grabs a share once its countdown is over ("GetDiamondRedPacket").
class RedPackets;
void RegisterRedPacketEndpoints(Router& router, ServiceContext& context, ImRooms& rooms, RedPackets& packets);
// Takes `total` of `from`'s diamonds into a packet of `shares` in the room and tells the room
// (409); its id, or "" with the refusal in `error`.
std::string PutRedPacket(ServiceContext& context, ImRooms& rooms, RedPackets& packets, const RoomRecord& room,
                         const UserRecord& from, std::int64_t total, int shares, std::chrono::seconds countdown,
                         const std::string& memo, std::string* error);
// A random number from 0 to `below` - 1.
std::uint64_t RandomBelow(std::uint64_t below);
// The blind-date round's charm: the list, and its reset by the host, the owner or an admin.
void RegisterRoundCharmEndpoints(Router& router, ServiceContext& context, RoomCommandEngine& engine);
// A new first of a ranking (402 charm, 403 contribution) told to the room; nothing for "".
void TellRankingTop(ImRooms& rooms, const RoomRecord& room, int type, const std::string& token);
// The room's charm and contribution rankings (the first 20 of what each received or gave).
void RegisterRoomRankEndpoints(Router& router, ServiceContext& context, RoomCommandEngine& engine);
// Priced emoji bought and used (316, or 8056 when not held) and the game emoji's draws.
void RegisterRoomEmojiEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// Admins set and removed (501/502) and the room password (503), told to the room's members.
void RegisterRoomSettingEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// The templates an account may create rooms of, and the owner's update of title and notice.
void RegisterRoomEditEndpoints(Router& router, ServiceContext& context);
// A room title the service keeps: not blank, at most 40 characters.
bool IsRoomTitleAcceptable(std::string_view title);
// The account is offered the template (1..4) and it is open to him.
bool IsTemplateOpenTo(const UserRecord& user, int templet);
// The engine's view of a room, its user lookup, and a broadcast of a command record (312).
CommandRoom CommandRoomOf(const RoomRecord& room);
RoomCommandEngine::UserLookup CommandUsers(ServiceContext& context);
void BroadcastRoomCommand(ImRooms& rooms, std::int64_t chat_room_id, const std::string& by,
                          const Json::Value& info);
// A room's admin and host lists and the kick-out, which sends the member out of the chat room.
void RegisterRoomPeopleEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// Dispatch orders (categories, push by pages of 300, stop, today's count, audition records) and
// radio guard seats (the offers, the caller's seats for a host, the purchase, told by 317).
void RegisterRoomOrderEndpoints(Router& router, ServiceContext& context, ImRooms& rooms);
// The account holds an unexpired guard seat of that level (1 gold, 2 silver, 3 bronze) for the host.
bool HoldsGuardSeat(ServiceContext& context, const std::string& host_token, const std::string& token, int level);
// Order ratings: a boss rates the order whose boss seat he took, once; the operator lists them.
void RegisterOrderRatingEndpoints(Router& router, ServiceContext& context);
// After an accepted room command (`info` its broadcast record): a user put on the boss seat of a
// dispatch-order room while an order runs becomes that order's boss, told to the room as 406.
void TellOrderBoss(ServiceContext& context, ImRooms& rooms, const RoomRecord& room, const Json::Value& info);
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
// `token` is in the room's admin list.
bool IsRoomAdmin(const RoomRecord& room, const std::string& token);

}  // namespace talvo::service
