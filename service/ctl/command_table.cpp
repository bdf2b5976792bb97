/*
 * Keeps the operator's commands by name and runs them. RunLine turns a JSON line into words and
 * hands them to Run, which checks the name and the number of arguments before it calls the
 * handler. Refusals come back as failed results, not exceptions.
 */
#include "service/ctl/command_table.h"

#include <json/json.h>

#include <charconv>
#include <exception>
#include <utility>

#include "service/json_params.h"

namespace talvo::service {

std::optional<int> NumberArg(const std::string& text, int min, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" is caught by the end test;
  // a number too large for int sets the error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

void CommandTable::Add(const std::string& name, const std::string& usage, std::size_t min_args,
                       std::size_t max_args, const std::string& help, Handler handler) {
  // Adding a name a second time replaces the earlier command.
  commands_[name] = Command{usage, min_args, max_args, help, std::move(handler)};
}

std::string CommandTable::Usage() const {
  std::string text = "commands:\n";
  for (const auto& [name, command] : commands_) {
    text += "  " + name + (command.usage.empty() ? "" : " " + command.usage) + "\n      " +
            command.help + "\n";
  }
  return text;
}

CommandResult CommandTable::Run(const std::vector<std::string>& words) const {
  // Tested before the lookup, so a command registered as "help" would not be reached.
  if (words.empty() || words[0] == "help") return {true, Usage()};
  auto found = commands_.find(words[0]);
  if (found == commands_.end())
    return CommandResult::Fail("unknown command " + words[0] + "\n" + Usage());
  const Command& command = found->second;
  // The handler's arguments start after the name: args[0] is words[1].
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (args.size() < command.min_args || args.size() > command.max_args) {
    return CommandResult::Fail("usage: " + words[0] + " " + command.usage);
  }
  try {
    // An exception from a handler becomes a failed answer here, so it does not reach the socket's
    // event loop.
    return command.handler(args);
  } catch (const std::exception& e) {
    return CommandResult::Fail(words[0] + " failed: " + e.what());
  }
}

CommandResult CommandTable::RunLine(const std::string& line) const {
  const std::optional<Json::Value> request = ParseJson(line);
  if (!request || !request->isArray()) return CommandResult::Fail("the request is no JSON array");
  std::vector<std::string> words;
  for (const Json::Value& word : *request) {
    if (!word.isString()) return CommandResult::Fail("the request holds something else than texts");
    words.push_back(word.asString());
  }
  return Run(words);
}

}  // namespace talvo::service
