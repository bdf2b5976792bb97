/*
 * Adds four operator commands to the table, each a handler that checks its text arguments, acts on
 * the store, the free-gift waits or the red packets, and answers with text or a failure. The two
 * numbers given to Add are the least and most arguments; handlers index args in reliance on them
 * and test the size only for an optional last one. The handlers keep references to the objects
 * passed in, so these must outlive the table's use of them.
 */
#include "service/ctl/gift_commands.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/ctl/ctl_accounts.h"
#include "service/endpoints/endpoints.h"
#include "service/json_params.h"

namespace talvo::service {

void RegisterGiftCtlCommands(CommandTable& table, ServiceContext& context, FreeGiftWaits& free_waits,
                             ImRooms& rooms, RedPackets& packets) {
  table.Add("diamonds", "ACCOUNT [N]", 1, 2,
            "print the diamond balance of ACCOUNT (mobile or token), or set it to N first",
            [&context](const std::vector<std::string>& args) {
              auto user = FindAccount(context, args[0]);
              if (!user) return CommandResult::Fail("no account " + args[0]);
              if (args.size() == 2) {
                const auto diamonds = DigitsNumber(args[1]);
                if (!diamonds) return CommandResult::Fail("N is a whole number from 0");
                context.store.SetBalance(user->uid, *diamonds);
                context.log("diamonds of " + user->mobile + " set to " + args[1]);
              }
              // The account was looked up before the set, so the balance is read from the store
              // again; the answer shows what is stored, not the text typed.
              return CommandResult{true, std::to_string(context.store.FindUserByToken(user->token)->balance)};
            });
  table.Add("free-gift-wait", "S", 1, 1,
            "a giver sends each free gift again S seconds after the last one (300 at start); "
            "running waits are measured against S at once",
            [&free_waits](const std::vector<std::string>& args) {
              const auto seconds = NumberArg(args[0], 0, 86400);
              // Tests whether a number was read, not its value, so 0 passes; 86400 is one day.
              if (!seconds) return CommandResult::Fail("S is 0..86400");
              free_waits.SetWait(std::chrono::seconds(*seconds));
              return CommandResult{true, "ok"};
            });
  table.Add("red-packet", "ROOM FROM TOTAL SHARES COUNTDOWN [MEMO]", 5, 6,
            "put TOTAL of FROM's diamonds (mobile or token) into a red packet of SHARES random "
            "shares (1..999, at most TOTAL) in the open room, grabbed from COUNTDOWN seconds on; "
            "told to its members as 409; prints the packet's id",
            [&context, &rooms, &packets](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room || room->status != 1) return CommandResult::Fail("no open room " + args[0]);
              auto from = FindAccount(context, args[1]);
              if (!from) return CommandResult::Fail("no account " + args[1]);
              const auto total = NumberArg(args[2], 1, 1000000000);
              if (!total) return CommandResult::Fail("TOTAL is 1..1000000000");
              const auto shares = NumberArg(args[3], 1, 999);
              // More shares than diamonds would leave some share below one whole diamond: 5
              // diamonds cannot fill 6 shares.
              if (!shares || *shares > *total) return CommandResult::Fail("SHARES is 1..999, at most TOTAL");
              const auto countdown = NumberArg(args[4], 0, 86400);
              if (!countdown) return CommandResult::Fail("COUNTDOWN is 0..86400");
              std::string error;
              // Whether the giver can pay is not compared here; a refusal comes back as an empty
              // id with its reason in error.
              const std::string id = PutRedPacket(context, rooms, packets, *room, *from, *total, *shares,
                                                  std::chrono::seconds(*countdown), args.size() > 5 ? args[5] : "",
                                                  &error);
              if (id.empty()) return CommandResult::Fail(error);
              return CommandResult{true, id};
            });
  table.Add("red-packets", "ROOM", 1, 1,
            "list the room's red packets, oldest first: \"ID FROM TOTAL left=N TOKEN:DIAMONDS...\"",
            [&packets](const std::vector<std::string>& args) {
              std::string lines;
              for (const RedPackets::Packet& packet : packets.InRoom(args[0])) {
                // A packet of 100 with two shares left and one grab of 40 reads "ID FROM 100
                // left=2 TOKEN:40".
                lines += packet.id + " " + packet.from_token + " " + std::to_string(packet.total) +
                         " left=" + std::to_string(packet.shares.size());
                for (const auto& [token, diamonds] : packet.grabbed) {
                  lines += " " + token + ":" + std::to_string(diamonds);
                }
                lines += "\n";
              }
              // An empty list is a success too, answered with a word instead of a blank.
              return CommandResult{true, lines.empty() ? "none" : lines};
            });
}

}  // namespace talvo::service
