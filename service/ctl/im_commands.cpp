#include "service/ctl/im_commands.h"

#include <json/json.h>

#include <optional>

namespace talvo::service {

namespace {

// Runs `action` on the account named by args[0] (a mobile number or a session token).
CommandResult OnAccount(ImGateway& gateway, const std::vector<std::string>& args,
                        const std::function<CommandResult(std::int64_t uid)>& action) {
  const std::optional<std::int64_t> uid = gateway.FindAccount(args[0]);
  if (!uid) return CommandResult::Fail("no account " + args[0]);
  return action(*uid);
}

CommandResult Count(int links) { return {true, std::to_string(links)}; }

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace

void RegisterImCommands(CommandTable& table, ImGateway& gateway) {
  table.Add("refuse", "ACCOUNT CODE [COUNT]", 2, 3,
            "answer the account's next COUNT (1) IM logins or relogins with CODE",
            [&gateway](const std::vector<std::string>& args) {
              const auto code = NumberArg(args[1], 1, 99999);
              const auto count = args.size() > 2 ? NumberArg(args[2], 1, 1000) : std::optional<int>(1);
              if (!code || !count)
                return CommandResult::Fail("CODE and COUNT are positive numbers");
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                gateway.RefuseLogins(uid, *code, *count);
                return CommandResult{true, "ok"};
              });
            });
  table.Add("delay", "ACCOUNT MS", 2, 2, "answer the account's next IM login after MS milliseconds",
            [&gateway](const std::vector<std::string>& args) {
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
        return OnAccount(gateway, args,
                         [&](std::int64_t uid) { return Count(gateway.SendRaw(uid, args[1])); });
      });
  table.Add("clients", "ACCOUNT", 1, 1, "print the account's online IM clients (JSON)",
            [&gateway](const std::vector<std::string>& args) {
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                return CommandResult{true, Compact(gateway.OnlineClients(uid))};
              });
            });
  table.Add("room-close", "ROOM", 1, 1,
            "close the room (room id or chat-room id): every member of its chat room exits",
            [&gateway](const std::vector<std::string>& args) {
              if (!gateway.rooms().CloseRoom(args[0])) return CommandResult::Fail("no room " + args[0]);
              return CommandResult{true, "ok"};
            });
  table.Add("room-members", "ROOM", 1, 1,
            "print the members of the room's chat room (JSON), by enter time",
            [&gateway](const std::vector<std::string>& args) {
              const auto members = gateway.rooms().Members(args[0]);
              if (!members) return CommandResult::Fail("no room " + args[0]);
              return CommandResult{true, Compact(*members)};
            });
  table.Add("room-token-ttl", "MS", 1, 1,
            "chat-room entry tokens issued from now on are valid for MS milliseconds (60000)",
            [&gateway](const std::vector<std::string>& args) {
              const auto ms = NumberArg(args[0], 1, 3600000);
              if (!ms) return CommandResult::Fail("MS is a number of milliseconds up to 3600000");
              gateway.rooms().SetTokenLifetime(std::chrono::milliseconds(*ms));
              return CommandResult{true, "ok"};
            });
}

}  // namespace talvo::service
