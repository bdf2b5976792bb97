#include "service/ctl/voice_commands.h"

#include <json/json.h>

namespace talvo::service {

void RegisterVoiceCommands(CommandTable& table, voice::VoiceGateway& voice, const voice::RelayCore& relay,
                           ImGateway& accounts) {
  table.Add("voice-sessions", "", 0, 0,
            "print the voice sessions (JSON): engine, room, user, published and played streams",
            [&voice](const std::vector<std::string>&) {
              Json::StreamWriterBuilder writer;
              writer["indentation"] = "";
              return CommandResult{true, Json::writeString(writer, voice.Sessions())};
            });
  table.Add("voice-relay", "", 0, 0,
            "print the relay's counts (JSON): packets forwarded, and dropped by reason",
            [&relay](const std::vector<std::string>&) {
              Json::Value counts(Json::objectValue);
              counts["forwarded"] = Json::UInt64(relay.forwarded());
              Json::Value dropped(Json::objectValue);
              for (voice::DropReason reason : voice::kDropReasons) {
                dropped[voice::DropReasonText(reason)] = Json::UInt64(relay.dropped(reason));
              }
              counts["dropped"] = dropped;
              Json::StreamWriterBuilder writer;
              writer["indentation"] = "";
              return CommandResult{true, Json::writeString(writer, counts)};
            });
  table.Add("voice-cut", "ACCOUNT", 1, 1,
            "drop the account's voice control links as a failing network would; prints how many",
            [&voice, &accounts](const std::vector<std::string>& args) {
              const auto uid = accounts.FindAccount(args[0]);
              if (!uid) return CommandResult::Fail("no account " + args[0]);
              return CommandResult{true, std::to_string(voice.CutLinks(*uid))};
            });
}

}  // namespace talvo::service
