/*
 * Registers three operator commands that set a room's ranking totals, an account's emoji allowance
 * and its emoji purchases. Each handler checks its arguments in turn and returns at the first bad
 * one, before anything is changed. The ranking goes through the engine and is then told to the
 * room, while the emoji commands write to the store. The handlers capture the context, rooms and
 * engine by reference, so these must live as long as the table can run them.
 */
#include "service/ctl/emoji_rank_commands.h"

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace rc = room_cmd;

// Ten years of 365 days, at most 315,360,000 seconds added to the present time.
constexpr int kMostDays = 3650;

// The mobile number is tried first, so it wins if the same text is also another account's token.
std::optional<UserRecord> RankAccount(ServiceContext& context, const std::string& name) {
  if (auto user = context.store.FindUserByMobile(name)) return user;
  return context.store.FindUserByToken(name);
}

}  // namespace

void RegisterEmojiRankCtlCommands(CommandTable& table, ServiceContext& context, ImRooms& rooms,
                                  RoomCommandEngine& engine) {
  table.Add("room-rank", "ROOM charm|richer ACCOUNT TOTAL", 4, 4,
            "set what ACCOUNT received (charm) or gave (richer) in the room; a new first of "
            "that ranking is told to the room as 402 or 403",
            [&context, &rooms, &engine](const std::vector<std::string>& args) {
              auto room = context.store.FindRoom(args[0]);
              if (!room) return CommandResult::Fail("no room " + args[0]);
              // The code below takes whatever is not "charm" as richer, so other words must be
              // stopped here.
              if (args[1] != "charm" && args[1] != "richer") {
                return CommandResult::Fail("the ranking is charm or richer");
              }
              auto user = RankAccount(context, args[2]);
              if (!user) return CommandResult::Fail("no account " + args[2]);
              // NumberArg works in int, which sets the upper limit; 0 is accepted, a negative
              // number is not.
              const auto total = NumberArg(args[3], 0, std::numeric_limits<int>::max());
              if (!total) return CommandResult::Fail("TOTAL is a whole number from 0");
              const bool charm = args[1] == "charm";
              // The total must be set first, as the result names the new first that the room is
              // then told; an empty result means there is none.
              const std::string top = engine.SetRankTotal(
                  room->room_id,
                  charm ? RoomCommandEngine::Ranking::kCharm : RoomCommandEngine::Ranking::kRicher,
                  user->token, *total);
              TellRankingTop(rooms, *room, charm ? rc::kCustomCharmTop : rc::kCustomRicherTop, top);
              return CommandResult{true, top.empty() ? "ok" : "new first " + top};
            });
  table.Add("emoji-allowance", "ACCOUNT COUNT", 2, 2,
            "ACCOUNT has COUNT of the emojis to unlock unlocked today (0..100)",
            [&context](const std::vector<std::string>& args) {
              auto user = RankAccount(context, args[0]);
              if (!user) return CommandResult::Fail("no account " + args[0]);
              const auto count = NumberArg(args[1], 0, 100);
              if (!count) return CommandResult::Fail("COUNT is 0..100");
              // Emoji data is kept by uid, whereas the ranking above goes by token.
              context.store.SetEmojiAllowance(user->uid, *count);
              return CommandResult{true, "ok"};
            });
  table.Add("emoji-purchase", "ACCOUNT EMOJI DAYS|forever", 3, 3,
            "ACCOUNT holds the emoji for DAYS more days from now (0: it has run out) or for ever",
            [&context](const std::vector<std::string>& args) {
              auto user = RankAccount(context, args[0]);
              if (!user) return CommandResult::Fail("no account " + args[0]);
              if (!context.store.FindEmoji(args[1])) return CommandResult::Fail("no emoji " + args[1]);
              // Stays 0 for "forever"; otherwise it becomes a time in seconds since 1970.
              std::int64_t expires = 0;
              if (args[2] != "forever") {
                const auto days = NumberArg(args[2], 0, kMostDays);
                if (!days) return CommandResult::Fail("DAYS is 0.." + std::to_string(kMostDays));
                // With now at 1,000,000, DAYS 2 gives 1,172,800 and DAYS 0 gives 999,999. The
                // product is formed in 64 bits.
                const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
                // Run out: a second ago, so the account's next use is refused at once.
                expires = *days == 0 ? now - 1 : now + std::int64_t{*days} * 86400;
              }
              // The time counts from now, not from the end of an earlier purchase.
              context.store.SetEmojiPurchase(user->uid, args[1], expires);
              return CommandResult{true, "ok"};
            });
}

}  // namespace talvo::service
