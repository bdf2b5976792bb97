/*
 * Fills the operator's command table with three voice commands. The session list and the link cut
 * go through one helper, which posts a question to the voice control's thread and blocks the
 * calling thread on a future for the answer; the relay's counts are read directly on the calling
 * thread. The handlers keep references to the gateway, the relay and the accounts, so these must
 * outlive the table's use of them.
 */
#include "service/ctl/voice_commands.h"

#include <json/json.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace talvo::service {

namespace {

// The voice control answers at once unless a login is reading the store; past this the
// command says so rather than holding the listener.
constexpr auto kVoiceAnswerWait = std::chrono::seconds(10);

// `ask` run on the voice control's thread, bound weakly to the gateway; nothing when that
// thread is stopping or did not answer in time.
template <typename Ask>
auto AskVoice(voice::VoiceGateway& voice, const VoicePoster& post, Ask ask)
    -> std::optional<decltype(ask())> {
  using Result = decltype(ask());
  // Shared, because the task may run after the wait below has given up, and its set_value then
  // still needs a live promise; a bare promise could not be copied into the std::function either.
  auto answer = std::make_shared<std::promise<Result>>();
  std::future<Result> future = answer->get_future();
  if (!post(voice.ToWeakCallback([answer, ask = std::move(ask)] { answer->set_value(ask()); }))) {
    return std::nullopt;
  }
  // Giving up does not withdraw the posted task: a voice-cut reported as unanswered may still cut
  // the links later.
  if (future.wait_for(kVoiceAnswerWait) != std::future_status::ready) return std::nullopt;
  return future.get();
}

CommandResult NoAnswer() { return CommandResult::Fail("the voice control did not answer"); }

}  // namespace

void RegisterVoiceCommands(CommandTable& table, voice::VoiceGateway& voice, VoicePoster post,
                           const voice::RelayCore& relay, ImGateway& accounts) {
  table.Add("voice-sessions", "", 0, 0,
            "print the voice sessions (JSON): engine, room, user, published and played streams",
            [&voice, post](const std::vector<std::string>&) {
              const auto sessions = AskVoice(voice, post, [&voice] { return voice.Sessions(); });
              if (!sessions) return NoAnswer();
              Json::StreamWriterBuilder writer;
              writer["indentation"] = "";
              return CommandResult{true, Json::writeString(writer, *sessions)};
            });
  table.Add("voice-relay", "", 0, 0,
            "print the relay's counts (JSON): packets forwarded, and dropped by reason",
            [&relay](const std::vector<std::string>&) {
              Json::Value counts(Json::objectValue);
              counts["forwarded"] = Json::UInt64(relay.forwarded());
              Json::Value dropped(Json::objectValue);
              // A listed reason gets its key even at 0. The counters are read one after another,
              // so while packets flow the numbers may come from slightly different moments.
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
            [&voice, post, &accounts](const std::vector<std::string>& args) {
              const auto uid = accounts.FindAccount(args[0]);
              if (!uid) return CommandResult::Fail("no account " + args[0]);
              // The uid is captured by value, since after a timeout the task can outlive this
              // call's locals.
              const auto cut = AskVoice(voice, post, [&voice, uid = *uid] { return voice.CutLinks(uid); });
              if (!cut) return NoAnswer();
              return CommandResult{true, std::to_string(*cut)};
            });
}

}  // namespace talvo::service
