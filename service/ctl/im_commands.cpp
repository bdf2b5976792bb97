/*
 * Turns operator commands into calls on the IM gateway, its rooms, its users and its one-to-one
 * talk. Handlers check the form of their arguments first, then resolve accounts to uids or pass
 * the room's name on, and report a failure as text. Commands on a single account mostly go through
 * OnAccount, those that set a flag between two accounts through SetPairFlag, and the two message
 * commands through SendMessageAs. The handlers keep a reference to the gateway, which must outlive
 * the table's use of them.
 */
#include "service/ctl/im_commands.h"

#include <json/json.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>

#include "service/json_params.h"

namespace talvo::service {

namespace {

// Runs `action` on the account named by args[0] (a mobile number or a session token).
CommandResult OnAccount(ImGateway& gateway, const std::vector<std::string>& args,
                        const std::function<CommandResult(std::int64_t uid)>& action) {
  const std::optional<std::int64_t> uid = gateway.FindAccount(args[0]);
  if (!uid) return CommandResult::Fail("no account " + args[0]);
  // The action runs before this returns, which is why callers may capture their own locals, such
  // as a parsed code or count, by reference.
  return action(*uid);
}

// Zero is a success as well: a command that found no link or reached no member prints 0 and does
// not fail.
CommandResult Count(int links) { return {true, std::to_string(links)}; }

// A one-to-one message as the account sends it, stamped `at` (0: the service's clock).
CommandResult SendMessageAs(ImGateway& gateway, const std::string& account, const std::string& json, std::int64_t at) {
  // The whole user is fetched here, not just the uid as in OnAccount, because SendAs takes the
  // session token too.
  const auto user = gateway.FindUser(account);
  if (!user) return CommandResult::Fail("no account " + account);
  const std::optional<Json::Value> msg = ParseJson(json);
  if (!msg) return CommandResult::Fail("JSON is not JSON");
  std::string error;
  const int code = gateway.talk().SendAs(user->uid, user->token, *msg, &error, at);
  // Only 200 counts as success, but the code is printed either way, followed by a space and the
  // reason when SendAs gave one.
  return CommandResult{code == 200, std::to_string(code) + (error.empty() ? "" : " " + error)};
}

// A time in milliseconds since 1970: digits only, more than 0.
std::optional<std::int64_t> MillisArg(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12x" fails; an empty text or a number too large for 64
  // bits sets error. A minus sign would parse, and the test of the value refuses it. Zero must be
  // refused as well, since SendMessageAs takes 0 to mean the service's clock.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  // With no indentation the writer puts the whole value on one line, which keeps the command's
  // answer to a single line.
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

// OWNER PEER 0|1: the flag OWNER keeps on PEER.
CommandResult SetPairFlag(ImGateway& gateway, const std::vector<std::string>& args,
                          TalkStore::Flag flag) {
  const auto owner = gateway.FindAccount(args[0]);
  const auto peer = gateway.FindAccount(args[1]);
  if (!owner) return CommandResult::Fail("no account " + args[0]);
  if (!peer) return CommandResult::Fail("no account " + args[1]);
  // Anything but the two digits is refused, so that a word such as "true" does not silently clear
  // the flag in the comparison below.
  if (args[2] != "0" && args[2] != "1") return CommandResult::Fail("the flag is 0 or 1");
  // The flag has a direction: `black A B 1` concerns what B sends to A, and this call sets nothing
  // for what A sends to B.
  gateway.users().SetFlag(*owner, *peer, flag, args[2] == "1");
  return CommandResult{true, "ok"};
}

}  // namespace

void RegisterImCommands(CommandTable& table, ImGateway& gateway) {
  table.Add("room-custom", "ROOM TYPE DATA [SENDER]", 3, 4,
            "send custom message TYPE with DATA (a JSON object) to every member of the room, from "
            "the service's account or SENDER; prints how many members it reached",
            [&gateway](const std::vector<std::string>& args) {
              const auto type = NumberArg(args[1], 1, 99999);
              if (!type) return CommandResult::Fail("TYPE is a positive number");
              const std::optional<Json::Value> parsed = ParseJson(args[2]);
              // The optional is tested before it is dereferenced. Valid JSON that is an array or a
              // plain value is refused too.
              if (!parsed || !parsed->isObject()) return CommandResult::Fail("DATA is a JSON object");
              const Json::Value& data = *parsed;
              std::string error;
              // An empty sender stands for the service's own account. The result is an optional:
              // no value means failure with the reason in error, while a value of 0 is a success
              // that reached nobody.
              const auto reached = gateway.rooms().SendCustomAs(
                  args[0], *type, data, args.size() > 3 ? args[3] : std::string(), &error);
              if (!reached) return CommandResult::Fail(error);
              return Count(*reached);
            });
  table.Add("room-raw", "ROOM TEXT [SENDER]", 2, 3,
            "send TEXT as it is as the attachment of a custom message to every member of the "
            "room, from the service's account or SENDER (faulty input for tests); prints how many "
            "members it reached",
            [&gateway](const std::vector<std::string>& args) {
              std::string error;
              // TEXT is not parsed or checked here, unlike DATA of room-custom, so that malformed
              // attachments can be sent on purpose.
              const auto reached = gateway.rooms().SendRawCustomAs(
                  args[0], args[1], args.size() > 2 ? args[2] : std::string(), &error);
              if (!reached) return CommandResult::Fail(error);
              return Count(*reached);
            });
  table.Add("room-command-raw", "ROOM EXT", 2, 2,
            "send EXT as it is as the extension of a room command (312) to every member of the "
            "room (faulty input for tests); prints how many members it reached",
            [&gateway](const std::vector<std::string>& args) {
              std::string error;
              // As with room-raw the text goes out unchecked; there is no sender argument to pass
              // on.
              const auto reached = gateway.rooms().NotifyRawCommand(args[0], args[1], &error);
              if (!reached) return CommandResult::Fail(error);
              return Count(*reached);
            });
  table.Add("refuse", "ACCOUNT CODE [COUNT]", 2, 3,
            "answer the account's next COUNT (1) IM logins or relogins with CODE",
            [&gateway](const std::vector<std::string>& args) {
              const auto code = NumberArg(args[1], 1, 99999);
              // The default is written as an optional so that a missing COUNT and a parsed one
              // pass the same test. COUNT starts at 1, so this command cannot take back a refusal
              // by giving 0.
              const auto count = args.size() > 2 ? NumberArg(args[2], 1, 1000) : std::optional<int>(1);
              if (!code || !count)
                return CommandResult::Fail("CODE and COUNT are positive numbers");
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                // With `refuse ACCOUNT 500 2` the account's next two logins or relogins are
                // answered with 500.
                gateway.RefuseLogins(uid, *code, *count);
                return CommandResult{true, "ok"};
              });
            });
  table.Add("delay", "ACCOUNT MS", 2, 2, "answer the account's next IM login after MS milliseconds",
            [&gateway](const std::vector<std::string>& args) {
              // From 1 millisecond to ten minutes; 0 is refused.
              const auto ms = NumberArg(args[1], 1, 600000);
              if (!ms) return CommandResult::Fail("MS is a number of milliseconds up to 600000");
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                gateway.DelayNextLogin(uid, std::chrono::milliseconds(*ms));
                return CommandResult{true, "ok"};
              });
            });
  table.Add("cut", "ACCOUNT", 1, 1,
            "drop the account's IM links as a failing network would; prints how many",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args,
                               [&](std::int64_t uid) { return Count(gateway.CutLinks(uid)); });
            });
  table.Add("silence", "ACCOUNT", 1, 1,
            "stop answering the heartbeats of the account's IM links; prints how many",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                return Count(gateway.SilenceHeartbeats(uid));
              });
            });
  table.Add(
      "send", "ACCOUNT TEXT", 2, 2, "send TEXT as it is to the account's IM links; prints how many",
      [&gateway](const std::vector<std::string>& args) {
        // The text is handed over as typed, with no check that it is a well-formed frame.
        return OnAccount(gateway, args,
                         [&](std::int64_t uid) { return Count(gateway.SendRaw(uid, args[1])); });
      });
  table.Add("clients", "ACCOUNT", 1, 1, "print the account's online IM clients (JSON)",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                return CommandResult{true, CompactJson(gateway.OnlineClients(uid))};
              });
            });
  table.Add("black", "OWNER PEER 0|1", 3, 3,
            "set (1) or clear (0) OWNER's black flag on PEER: PEER's messages to OWNER are refused",
            [&gateway](const std::vector<std::string>& args) {
              // The same helper serves mute below; the two commands differ only in the flag they
              // name.
              return SetPairFlag(gateway, args, TalkStore::Flag::kBlack);
            });
  table.Add("mute", "OWNER PEER 0|1", 3, 3, "set (1) or clear (0) OWNER's mute flag on PEER",
            [&gateway](const std::vector<std::string>& args) {
              return SetPairFlag(gateway, args, TalkStore::Flag::kMute);
            });
  table.Add("message", "ACCOUNT JSON", 2, 2,
            "send a one-to-one message (JSON object, the SDK's keys) as ACCOUNT; prints the code",
            [&gateway](const std::vector<std::string>& args) { return SendMessageAs(gateway, args[0], args[1], 0); });
  table.Add("message-at", "ACCOUNT TIME JSON", 3, 3,
            "send a one-to-one message as `message` does, stamped TIME (ms since 1970) instead of the clock",
            [&gateway](const std::vector<std::string>& args) {
              const std::optional<std::int64_t> at = MillisArg(args[1]);
              if (!at) return CommandResult::Fail("TIME is a positive number of milliseconds");
              // The JSON is the third argument here, after the time, while `message` has it
              // second. MillisArg has ruled out 0, so the stamp cannot turn into the clock by
              // mistake.
              return SendMessageAs(gateway, args[0], args[2], *at);
            });
  table.Add("follow", "FOLLOWER FOLLOWEE 0|1", 3, 3,
            "start (1) or end (0) a follow; two who follow each other are IM friends",
            [&gateway](const std::vector<std::string>& args) {
              const auto follower = gateway.FindAccount(args[0]);
              const auto followee = gateway.FindAccount(args[1]);
              if (!follower) return CommandResult::Fail("no account " + args[0]);
              if (!followee) return CommandResult::Fail("no account " + args[1]);
              if (args[2] != "0" && args[2] != "1") return CommandResult::Fail("the flag is 0 or 1");
              // One call sets one direction. To make A and B friends takes both `follow A B 1` and
              // `follow B A 1`.
              gateway.users().SetFollow(*follower, *followee, args[2] == "1");
              return CommandResult{true, "ok"};
            });
  table.Add("alias", "ACCOUNT FRIEND TEXT", 3, 3, "set the account's alias of a friend",
            [&gateway](const std::vector<std::string>& args) {
              const auto owner = gateway.FindAccount(args[0]);
              const auto other = gateway.FindAccount(args[1]);
              if (!owner) return CommandResult::Fail("no account " + args[0]);
              if (!other) return CommandResult::Fail("no account " + args[1]);
              // False means the two are not friends, so both follows have to be in place before an
              // alias can be set.
              if (!gateway.users().SetAlias(*owner, *other, args[2]))
                return CommandResult::Fail(args[1] + " is not a friend of " + args[0]);
              return CommandResult{true, "ok"};
            });
  table.Add("nickname", "ACCOUNT TEXT", 2, 2,
            "change the account's nickname; its card goes to its clients and message peers",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                // ChangeCard takes nickname and avatar as optionals; nullopt marks the one this
                // command does not change. An empty TEXT is still a value and is passed on as one.
                gateway.users().ChangeCard(uid, args[1], std::nullopt);
                return CommandResult{true, "ok"};
              });
            });
  table.Add("avatar", "ACCOUNT URL", 2, 2,
            "change the account's avatar URL; its card goes to its clients and message peers",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                // The mirror of nickname: here the nickname is the part left out.
                gateway.users().ChangeCard(uid, std::nullopt, args[1]);
                return CommandResult{true, "ok"};
              });
            });
  table.Add("room-close", "ROOM", 1, 1,
            "close the room (room id or chat-room id): every member of its chat room exits",
            [&gateway](const std::vector<std::string>& args) {
              // The id goes to the rooms as typed, since either kind of id is accepted; false
              // means that neither matched.
              if (!gateway.rooms().CloseRoom(args[0])) return CommandResult::Fail("no room " + args[0]);
              return CommandResult{true, "ok"};
            });
  table.Add("room-members", "ROOM", 1, 1,
            "print the members of the room's chat room (JSON), by enter time",
            [&gateway](const std::vector<std::string>& args) {
              const auto members = gateway.rooms().Members(args[0]);
              // No value means an unknown room. A known room without members is not a failure and
              // prints its list as it is.
              if (!members) return CommandResult::Fail("no room " + args[0]);
              return CommandResult{true, CompactJson(*members)};
            });
  table.Add("room-token-ttl", "MS", 1, 1,
            "chat-room entry tokens issued from now on are valid for MS milliseconds (60000)",
            [&gateway](const std::vector<std::string>& args) {
              // One hour at most, and at least 1 millisecond, so a lifetime of 0 cannot be set.
              const auto ms = NumberArg(args[0], 1, 3600000);
              if (!ms) return CommandResult::Fail("MS is a number of milliseconds up to 3600000");
              gateway.rooms().SetTokenLifetime(std::chrono::milliseconds(*ms));
              return CommandResult{true, "ok"};
            });
}

}  // namespace talvo::service
