#include "service/ctl/room_commands.h"

#include <json/json.h>

#include <optional>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/im/im_rooms.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace rc = room_cmd;

constexpr int kMostBurstMessages = 100000;
constexpr int kMostFakeMembers = 5000;

std::optional<UserRecord> FindAccount(ServiceContext& context, const std::string& name) {
  if (auto user = context.store.FindUserByMobile(name)) return user;
  return context.store.FindUserByToken(name);
}

// The extension a member's client puts on his text messages (who sent it).
std::string TextExtension(const UserRecord& user, bool is_admin) {
  Json::Value ext(Json::objectValue);
  ext["userId"] = user.token;
  ext["avatar"] = user.avatar;
  ext["name"] = user.nickname;
  ext["nickname"] = user.nickname;
  ext["gender"] = user.gender;
  ext["wek_no"] = user.wek_no;
  ext["birthday"] = user.birthday;
  ext["is_god"] = user.is_god;
  ext["diamond_vip_level_v2"] = user.diamond_vip_level;
  ext["superManager"] = "0";
  ext["isTop"] = "0";
  ext["is_admin"] = is_admin ? "1" : "0";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, ext);
}

}  // namespace

void RegisterRoomCtlCommands(CommandTable& table, ServiceContext& context, ImRooms& rooms,
                             RoomCommandEngine& engine, GiftCombos& combos) {
  table.Add("gift-combo-window", "MS", 1, 1,
            "a gift continues its run when it comes within MS milliseconds of the one before "
            "(10000 at start)",
            [&combos](const std::vector<std::string>& args) {
              const auto ms = NumberArg(args[0], 1, 3600000);
              if (!ms) return CommandResult::Fail("MS is 1..3600000");
              combos.SetRunWindow(std::chrono::milliseconds(*ms));
              return CommandResult{true, "ok"};
            });
  table.Add("room-info", "ROOM TITLE TAG TEMPLATE", 4, 4,
            "change the open room's title, tag and template (1..4); a change is told to its "
            "members as command 23 from the owner",
            [&context, &rooms, &engine](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              if (room->status != 1) return CommandResult::Fail("room " + args[0] + " is closed");
              const auto templet = NumberArg(args[3], rc::kTemplateDispatch, rc::kTemplateRadio);
              if (!templet) return CommandResult::Fail("TEMPLATE is 1..4");
              if (args[1].empty()) return CommandResult::Fail("TITLE is not empty");
              if (args[1] == room->title && args[2] == room->tag && *templet == room->templet) {
                return CommandResult{true, "unchanged"};
              }
              context.store.UpdateRoomInfo(room->room_id, args[1], args[2], *templet);
              const RoomRecord changed = *context.store.FindRoom(room->room_id);
              BroadcastRoomCommand(rooms, changed.chat_room_id, changed.owner_token,
                                   engine.InfoChanged(CommandRoomOf(changed), changed.owner_token));
              return CommandResult{true, "ok"};
            });
  table.Add("room-fake-members", "ROOM ADD|REMOVE N", 3, 3,
            "add N members on no link to the room's chat room (VIP levels, god icons and enter "
            "times vary; each announced with 301), or take out its N newest ones (302); prints "
            "the room's member count then",
            [&rooms](const std::vector<std::string>& args) {
              const auto count = NumberArg(args[2], 1, kMostFakeMembers);
              if (!count) return CommandResult::Fail("N is 1.." + std::to_string(kMostFakeMembers));
              if (args[1] != "ADD" && args[1] != "REMOVE") {
                return CommandResult::Fail("ADD or REMOVE, not " + args[1]);
              }
              std::string error;
              const std::optional<int> members =
                  args[1] == "ADD" ? rooms.AddFakeMembers(args[0], *count, &error)
                                   : rooms.RemoveFakeMembers(args[0], *count, &error);
              if (!members) return CommandResult::Fail(error);
              return CommandResult{true, std::to_string(*members)};
            });
  table.Add("room-burst", "ROOM SENDER COUNT [TEXT]", 3, 4,
            "send COUNT text messages (TEXT, then a space and the message's number from 1) as "
            "SENDER with a member's extension to every member of the room; prints how many "
            "members the last one reached",
            [&context, &rooms](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              auto sender = FindAccount(context, args[1]);
              if (!sender) return CommandResult::Fail("no account " + args[1]);
              const auto count = NumberArg(args[2], 1, kMostBurstMessages);
              if (!count) return CommandResult::Fail("COUNT is 1.." + std::to_string(kMostBurstMessages));
              const std::string text = args.size() > 3 ? args[3] : "burst";
              bool is_admin = false;
              for (const std::string& admin : room->admin_tokens) is_admin |= admin == sender->token;
              const std::string ext = TextExtension(*sender, is_admin);
              int reached = 0;
              for (int i = 1; i <= *count; ++i) {
                reached = rooms.SendTextToAll(room->chat_room_id, sender->token, sender->nickname,
                                              sender->avatar, text + " " + std::to_string(i), ext);
              }
              return CommandResult{true, std::to_string(reached)};
            });
}

}  // namespace talvo::service
