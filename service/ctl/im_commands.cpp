#include "service/ctl/im_commands.h"

#include <json/json.h>

#include <charconv>
#include <optional>

namespace talvo::service {

namespace {

std::optional<int> Number(const std::string& text, int min, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

// Runs `action` on the account named by args[0] (a mobile number or a session token).
CommandResult OnAccount(ImGateway& gateway, const std::vector<std::string>& args,
                        const std::function<CommandResult(std::int64_t uid)>& action) {
  const std::optional<std::int64_t> uid = gateway.FindAccount(args[0]);
  if (!uid) return CommandResult::Fail("no account " + args[0]);
  return action(*uid);
}

CommandResult Count(int links) { return {true, std::to_string(links)}; }

}  // namespace

void RegisterImCommands(CommandTable& table, ImGateway& gateway) {
  table.Add("refuse", "ACCOUNT CODE [COUNT]", 2, 3,
            "answer the account's next COUNT (1) IM logins or relogins with CODE",
            [&gateway](const std::vector<std::string>& args) {
              const auto code = Number(args[1], 1, 99999);
              const auto count = args.size() > 2 ? Number(args[2], 1, 1000) : std::optional<int>(1);
              if (!code || !count)
                return CommandResult::Fail("CODE and COUNT are positive numbers");
              return OnAccount(gateway, args, [&](std::int64_t uid) {
                gateway.RefuseLogins(uid, *code, *count);
                return CommandResult{true, "ok"};
              });
            });
  table.Add("delay", "ACCOUNT MS", 2, 2, "answer the account's next IM login after MS milliseconds",
            [&gateway](const std::vector<std::string>& args) {
              const auto ms = Number(args[1], 1, 600000);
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
                Json::StreamWriterBuilder writer;
                writer["indentation"] = "";
                return CommandResult{true, Json::writeString(writer, gateway.OnlineClients(uid))};
              });
            });
}

}  // namespace talvo::service
