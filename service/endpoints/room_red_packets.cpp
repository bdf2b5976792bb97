// Red packets (the legacy method "GetDiamondRedPacket"): a member of the packet's room grabs one
// share once its countdown is over, once; the share is credited to him and the answer names it
// ("get_diamond"). Refusals carry their own codes and a "msg"; nothing is credited then. Packets
// are put in by the operator (`ctl red-packet`), whose sender's diamonds they take, and told to
// the room as 409, all but the sender.
#include <openssl/rand.h>

#include <cstdint>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/red_packets.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

}  // namespace

std::uint64_t RandomBelow(std::uint64_t below) {
  if (below <= 1) return 0;
  std::uint64_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return 0;
  return value % below;
}

std::string PutRedPacket(ServiceContext& context, ImRooms& rooms, RedPackets& packets, const RoomRecord& room,
                         const UserRecord& from, std::int64_t total, int shares, std::chrono::seconds countdown,
                         const std::string& memo, std::string* error) {
  if (!context.store.TakeDiamonds(from.uid, total)) {
    *error = std::string(p::kMsgNotEnoughDiamonds);
    return "";
  }
  const std::string id = packets.Add(room.room_id, from.token, total, shares, countdown, RedPackets::Clock::now());
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = rc::kCustomRedPacket;
  Json::Value& d = envelope[rc::kCustomData];
  d["packet_id"] = id;
  d["countdown"] = std::to_string(countdown.count());
  d["from_token"] = from.token;
  d["from_nickname"] = from.nickname;
  d["from_avatar"] = from.avatar;
  d["memo"] = memo;
  d["total"] = std::to_string(total);
  d["shares"] = std::to_string(shares);
  d["room_id"] = room.room_id;
  // The sender is not offered his own packet.
  rooms.SendCustomToAll(room.chat_room_id, std::string(rc::kServiceAccount), std::string(rc::kServiceNick),
                        WriteJson(envelope), from.token);
  context.log("red packet " + id + " of " + std::to_string(total) + " in " + std::to_string(shares) +
              " shares from " + from.mobile + " in " + room.room_id);
  return id;
}

void RegisterRedPacketEndpoints(Router& router, ServiceContext& context, ImRooms& rooms, RedPackets& packets) {
  router.AddLegacyMethod(p::kLegacyHost, p::kMethodGrabRedPacket, [&context, &rooms, &packets](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    const auto packet = packets.Find(TextParam(call.params, "packet_id"));
    if (!packet) return Reply::Fail(p::kCodeRedPacketMissing, p::kMsgRedPacketMissing);
    auto room = context.store.FindRoom(packet->room_id);
    if (!room || !rooms.IsMember(room->chat_room_id, user->token)) {
      return Reply::Fail(p::kCodeFailed, rc::kMsgNotMember);
    }
    const RedPackets::GrabResult grab = packets.Take(packet->id, user->token, RedPackets::Clock::now());
    switch (grab.outcome) {
      case RedPackets::Grab::kGot:
        break;
      case RedPackets::Grab::kNotYet:
        return Reply::Fail(p::kCodeRedPacketNotYet, p::kMsgRedPacketNotYet);
      case RedPackets::Grab::kAgain:
        return Reply::Fail(p::kCodeRedPacketAgain, p::kMsgRedPacketAgain);
      case RedPackets::Grab::kEmpty:
        return Reply::Fail(p::kCodeRedPacketEmpty, p::kMsgRedPacketEmpty);
      case RedPackets::Grab::kNoPacket:
        return Reply::Fail(p::kCodeRedPacketMissing, p::kMsgRedPacketMissing);
    }
    if (!context.store.AddDiamonds(user->uid, grab.diamonds)) {
      context.log("red packet " + packet->id + ": the share of " + user->mobile + " does not fit his balance");
    }
    context.log("red packet " + packet->id + ": " + user->mobile + " got " + std::to_string(grab.diamonds));
    Json::Value result(Json::objectValue);
    result["packet_id"] = packet->id;
    result["get_diamond"] = std::to_string(grab.diamonds);
    return Reply::Ok(result);
  });
}

}  // namespace talvo::service
