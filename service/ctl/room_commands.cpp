/*
 * Adds the operator commands on rooms: their data, hosts, guard seats, dispatch orders and
 * chat-room members. Handlers look up the room and the accounts they name, check numbers and
 * words, and only then change the store, the command engine, the gift combos or the chat rooms, so
 * a refused argument leaves nothing half done. Listing commands read records from the store and
 * print one line for each, or "none". A store change reaches the members' clients at once only
 * where the handler also sends something to the chat room, as room-info does.
 */
#include "service/ctl/room_commands.h"

#include <json/json.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "service/ctl/ctl_accounts.h"
#include "service/endpoints/endpoints.h"
#include "service/im/im_rooms.h"
#include "service/room/room_command_codes.h"
#include "service/seed.h"

namespace talvo::service {

namespace {

namespace rc = room_cmd;

// Both limits are put into the failure texts by code, so changing a number here keeps those texts
// right.
constexpr int kMostBurstMessages = 100000;
constexpr int kMostFakeMembers = 5000;

// The extension a member's client puts on his text messages (who sent it).
std::string TextExtension(const UserRecord& user, bool is_admin) {
  // The nickname goes out under two keys. The last three flags are the strings "0" and "1", not
  // JSON booleans, and of these only is_admin depends on the sender.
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

// The handlers capture these parameters by reference and run after this function has returned, so
// the store's context, rooms, engine and combos must live as long as the table may run them.
void RegisterRoomCtlCommands(CommandTable& table, ServiceContext& context, ImRooms& rooms,
                             RoomCommandEngine& engine, GiftCombos& combos) {
  table.Add("gift-combo-window", "MS", 1, 1,
            "a gift continues its run when it comes within MS milliseconds of the one before "
            "(10000 at start)",
            [&combos](const std::vector<std::string>& args) {
              const auto ms = NumberArg(args[0], 1, 3600000);
              if (!ms) return CommandResult::Fail("MS is 1..3600000");
              // The window counts from the previous gift, not from the first of the run: at 10000,
              // gifts at 0, 9 and 18 seconds form one run, and one at 29 seconds no longer
              // continues it.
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
              // The range comes from the first and last template constants, while the failure text
              // spells out 1..4; a new template needs both changed.
              const auto templet = NumberArg(args[3], rc::kTemplateDispatch, rc::kTemplateRadio);
              if (!templet) return CommandResult::Fail("TEMPLATE is 1..4");
              if (args[1].empty()) return CommandResult::Fail("TITLE is not empty");
              // With all three values the same, nothing is stored and no command is sent, so
              // repeating the command does not bother the members. An empty TAG is allowed; only
              // the title must have text.
              if (args[1] == room->title && args[2] == room->tag && *templet == room->templet) {
                return CommandResult{true, "unchanged"};
              }
              context.store.UpdateRoomInfo(room->room_id, args[1], args[2], *templet);
              // The record found above still holds the old values. The room is read again after
              // the update, so that the command built from it carries the new title, tag and
              // template; reading before the update would announce the old ones.
              const RoomRecord changed = *context.store.FindRoom(room->room_id);
              BroadcastRoomCommand(rooms, changed.chat_room_id, changed.owner_token,
                                   engine.InfoChanged(CommandRoomOf(changed), changed.owner_token));
              return CommandResult{true, "ok"};
            });
  table.Add("round-charm", "ROOM ACCOUNT CHARM", 3, 3,
            "set the blind-date round charm of an account (mobile or token) in the room; 0 "
            "takes him off the list. Members see it when they next load the room",
            [&context, &engine](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              auto user = FindAccount(context, args[1]);
              if (!user) return CommandResult::Fail("no account " + args[1]);
              // The upper end is the largest 32-bit signed number, 2147483647, as the failure text
              // says.
              const auto charm = NumberArg(args[2], 0, std::numeric_limits<std::int32_t>::max());
              if (!charm) return CommandResult::Fail("CHARM is 0..2147483647");
              // Unlike room-info this does not ask for the room to be open, and it sends nothing
              // to the members.
              engine.SetRoundCharm(room->room_id, user->token, *charm);
              return CommandResult{true, "ok"};
            });
  table.Add("host-apply", "ROOM ACCOUNT accept|decline", 3, 3,
            "answer the pending host application the room's owner made for ACCOUNT (a mobile or "
            "token): accept lists him as host, decline takes him off the host list",
            [&context](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              auto user = FindAccount(context, args[1]);
              if (!user) return CommandResult::Fail("no account " + args[1]);
              if (args[2] != "accept" && args[2] != "decline") {
                return CommandResult::Fail("accept or decline, not " + args[2]);
              }
              const auto pending = context.store.ListedHostPending(room->room_id, user->uid);
              // The answer has three states: no value when the account is not on the host list,
              // true while pending, false once confirmed. Only a pending entry can be answered, so
              // a second accept or a late decline fails here and leaves a confirmed host in place.
              if (!pending || !*pending) {
                return CommandResult::Fail(args[1] + " has no pending application in " + args[0]);
              }
              if (args[2] == "accept") {
                context.store.ConfirmListedHost(room->room_id, user->uid);
              } else {
                // Declining removes the entry itself, so the owner would have to add the account
                // again; accepting keeps the entry and ends its pending state.
                context.store.SetListedHost(room->room_id, user->uid, false);
              }
              context.log("room host application of " + user->mobile + " in " + room->room_id +  +
                          (args[2] == "accept" ? " accepted" : " declined"));
              return CommandResult{true, "ok"};
            });
  table.Add("room-busy", "ACCOUNT [COUNT]", 1, 2,
            "answer the next COUNT (1 by default; 0 ends it) chat-room member queries of ACCOUNT "
            "(a mobile or token) with 416, as a chat room asked too often does",
            [&context, &rooms](const std::vector<std::string>& args) {
              auto user = FindAccount(context, args[0]);
              if (!user) return CommandResult::Fail("no account " + args[0]);
              // The plain 1 turns into an optional like the parsed number, so 0, which ends the
              // busy answers, still passes the test below.
              const auto count = args.size() > 1 ? NumberArg(args[1], 0, 1000) : 1;
              if (!count) return CommandResult::Fail("COUNT is 0..1000");
              // Set by account with no room named, so the count is not tied to one chat room.
              rooms.SetBusyAnswers(user->uid, static_cast<int>(*count));
              return CommandResult{true, "ok"};
            });
  table.Add("host-confirm", "ROOM ACCOUNT", 2, 2,
            "confirm the host the room's owner added (ACCOUNT a mobile or token); until then the "
            "host list shows him pending (\"status\" \"1\")",
            [&context](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              auto user = FindAccount(context, args[1]);
              if (!user) return CommandResult::Fail("no account " + args[1]);
              const auto pending = context.store.ListedHostPending(room->room_id, user->uid);
              if (!pending) return CommandResult::Fail(args[1] + " is no listed host of " + args[0]);
              // A host confirmed before counts as success, so the command can be repeated, whereas
              // host-apply fails in that case. An account not on the list has failed one line
              // above.
              if (!*pending) return CommandResult{true, "confirmed already"};
              context.store.ConfirmListedHost(room->room_id, user->uid);
              context.log("room host list of " + room->room_id + " confirms " + user->mobile);
              return CommandResult{true, "ok"};
            });
  table.Add("guard-seat", "HOST ACCOUNT gold|silver|bronze DAYS", 4, 4,
            "give ACCOUNT the guard seat of that level of the radio host HOST (mobiles or tokens) "
            "with DAYS left; 0 expires it",
            [&context](const std::vector<std::string>& args) {
              auto host = FindAccount(context, args[0]);
              if (!host) return CommandResult::Fail("no account " + args[0]);
              auto user = FindAccount(context, args[1]);
              if (!user) return CommandResult::Fail("no account " + args[1]);
              // The level is stored as the typed word, so the spelling is checked here, in lower
              // case only.
              if (args[2] != "gold" && args[2] != "silver" && args[2] != "bronze") {
                return CommandResult::Fail("the level is gold, silver or bronze");
              }
              // 3650 is ten years of 365 days; 0 is a valid value that expires the seat.
              const auto days = NumberArg(args[3], 0, 3650);
              if (!days) return CommandResult::Fail("DAYS is 0..3650");
              context.store.SetGuardSeat(host->uid, user->uid, args[2], static_cast<int>(*days));
              context.log("guard seat " + args[2] + " of " + host->mobile + " for " + user->mobile + ": " +
                          std::to_string(*days) + " days");
              return CommandResult{true, "ok"};
            });
  table.Add("audition-records", "[DISPATCH_ID]", 0, 1,
            "list the audition records (\"dispatch_id token type\", 2 auditioned, 3 taken) of "
            "every order or of one",
            [&context](const std::vector<std::string>& args) {
              std::string lines;
              // Without an argument an empty id is passed, which asks for the records of every
              // order; the listings below do the same with their optional argument.
              for (const AuditionRecord& record : context.store.AuditionRecords(args.empty() ? "" : args[0])) {
                lines += record.dispatch_id + " " + record.token + " " + std::to_string(record.type) + "\n";
              }
              return CommandResult{true, lines.empty() ? "none" : lines};
            });
  table.Add("order-ratings", "[ROOM]", 0, 1,
            "list the bosses' ratings of the orders (\"dispatch_id room token score advise\", line breaks "
            "of the advice as \\n) of every room or of one",
            [&context](const std::vector<std::string>& args) {
              std::string lines;
              for (const OrderRatingRecord& rating : context.store.OrderRatings(args.empty() ? "" : args[0])) {
                std::string advise;
                // A line break inside the advice would split the record over two lines. Each \n
                // and each \r is replaced by a backslash and an n, so a Windows line break shows
                // up as two of them.
                for (char c : rating.advise) advise += c == '\n' || c == '\r' ? std::string("\\n") : std::string(1, c);
                // The advice comes last because it may contain spaces: a reader can split off the
                // first four fields and take the rest as one.
                lines += rating.dispatch_id + " " + rating.room_id + " " + rating.token + " " +
                         std::to_string(rating.score) + " " + advise + "\n";
              }
              return CommandResult{true, lines.empty() ? "none" : lines};
            });
  table.Add("dispatch-orders", "[ROOM]", 0, 1,
            "list the dispatch orders (\"dispatch_id room host_token running pages god_num "
            "reason\", pages pushed so far, reason \"-\" while none) of every room or of one",
            [&context](const std::vector<std::string>& args) {
              std::string lines;
              for (const DispatchOrderRecord& order : context.store.DispatchOrders(args.empty() ? "" : args[0])) {
                // The order holds the host's uid, but the listing prints tokens. If no user is
                // found, "?" fills the column so that the fields after it keep their places; "-"
                // does the same for an empty reason.
                auto host = context.store.FindUserByUid(order.host_uid);
                // A running order on its second page for 40 players reads "ID ROOM TOKEN 1 2 40
                // -".
                lines += order.id + " " + order.room_id + " " + (host ? host->token : "?") + " " +
                         (order.running ? "1" : "0") + " " + std::to_string(order.pages) + " " +
                         std::to_string(order.god_num) + " " +
                         (order.close_reason.empty() ? "-" : order.close_reason) + "\n";
              }
              return CommandResult{true, lines.empty() ? "none" : lines};
            });
  table.Add("dispatch-pushes", "[DISPATCH_ID]", 0, 1,
            "list the pushes of every dispatch order or of one (\"dispatch_id page keys\", the "
            "request's keys as a JSON object)",
            [&context](const std::vector<std::string>& args) {
              std::string lines;
              for (const DispatchPushRecord& push : context.store.DispatchPushes(args.empty() ? "" : args[0])) {
                // The keys go last, as JSON text may itself contain spaces.
                lines += push.dispatch_id + " " + std::to_string(push.page) + " " + push.keys + "\n";
              }
              return CommandResult{true, lines.empty() ? "none" : lines};
            });
  table.Add("dispatch-players", "[MALE FEMALE]", 0, 2,
            "print (\"male female\") or set how many players of each gender a new dispatch order "
            "reaches (its \"god_num\")",
            [&context](const std::vector<std::string>& args) {
              // The table's limits of 0 to 2 arguments let a single one through, so it is refused
              // here.
              if (args.size() == 1) return CommandResult::Fail("give both counts or none");
              if (args.size() == 2) {
                const auto male = NumberArg(args[0], 0, 1000000);
                const auto female = NumberArg(args[1], 0, 1000000);
                // Both numbers are checked before either is stored, so a bad FEMALE does not leave
                // a new MALE behind.
                if (!male || !female) return CommandResult::Fail("MALE and FEMALE are 0..1000000");
                // The store keys the counts by gender, "1" for male and "0" for female.
                context.store.SetDispatchPlayers("1", *male);
                context.store.SetDispatchPlayers("0", *female);
              }
              // Runs after a set as well as without one, so the answer shows the counts then in
              // force.
              return CommandResult{true, std::to_string(context.store.DispatchPlayers("1", kDispatchPlayersMale)) +
                                             " " +
                                             std::to_string(context.store.DispatchPlayers("0", kDispatchPlayersFemale))};
            });
  table.Add("room-fake-members", "ROOM ADD|REMOVE N", 3, 3,
            "add N members on no link to the room's chat room (VIP levels, god icons and enter "
            "times vary; each announced with 301), or take out its N newest ones (302); prints "
            "the room's member count then",
            [&rooms](const std::vector<std::string>& args) {
              const auto count = NumberArg(args[2], 1, kMostFakeMembers);
              if (!count) return CommandResult::Fail("N is 1.." + std::to_string(kMostFakeMembers));
              // The word must be in capitals. Without this test the choice below would take any
              // other word for REMOVE.
              if (args[1] != "ADD" && args[1] != "REMOVE") {
                return CommandResult::Fail("ADD or REMOVE, not " + args[1]);
              }
              std::string error;
              const std::optional<int> members =
                  args[1] == "ADD" ? rooms.AddFakeMembers(args[0], *count, &error)
                                   : rooms.RemoveFakeMembers(args[0], *count, &error);
              // No value means failure with the reason in error; otherwise the number is the
              // room's count after the change, not how many were added or removed.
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
              // Without TEXT the messages read "burst 1", "burst 2" and so on.
              const std::string text = args.size() > 3 ? args[3] : "burst";
              bool is_admin = false;
              // The sender is an admin if his token is among the room's admin tokens; a match,
              // once found, stays set for the rest of the loop.
              for (const std::string& admin : room->admin_tokens) is_admin |= admin == sender->token;
              // Built once before the loop, since the sender's data is the same for the whole
              // burst.
              const std::string ext = TextExtension(*sender, is_admin);
              int reached = 0;
              for (int i = 1; i <= *count; ++i) {
                // Each round overwrites the count, so the answer tells the reach of the last
                // message and not a sum: 3 messages to 10 members print 10, not 30. The messages
                // are sent within the handler, which answers after the last one.
                reached = rooms.SendTextToAll(room->chat_room_id, sender->token, sender->nickname,
                                              sender->avatar, text + " " + std::to_string(i), ext);
              }
              return CommandResult{true, std::to_string(reached)};
            });
}

}  // namespace talvo::service
