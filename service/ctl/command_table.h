// The operator's commands (`talvo-service ctl ...`): each has a name, its arguments and a handler
// that runs on the listener's thread. Areas of the service register their own commands, so a
// later one (rooms, paths) adds to the table without touching the socket or the client.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvo::service {

struct CommandResult {
  bool ok = true;
  std::string output;  // printed by `ctl` (on stderr when not ok)

  static CommandResult Fail(std::string why) { return {false, std::move(why)}; }
};

// An argument that must be a whole decimal number from min to max; nullopt otherwise.
std::optional<int> NumberArg(const std::string& text, int min, int max);

class CommandTable {
 public:
  using Handler = std::function<CommandResult(const std::vector<std::string>& args)>;

  // usage: the arguments, as "ACCOUNT CODE [COUNT]"; min_args..max_args of them are accepted.
  void Add(const std::string& name, const std::string& usage, std::size_t min_args,
           std::size_t max_args, const std::string& help, Handler handler);

  // words: the command's name, then its arguments. An unknown command or a wrong number of
  // arguments is refused with the usage; "help" lists every command.
  CommandResult Run(const std::vector<std::string>& words) const;
  // A request line as the socket reads it: a JSON array of texts, run as those words.
  CommandResult RunLine(const std::string& line) const;

 private:
  struct Command {
    std::string usage;
    std::size_t min_args = 0;
    std::size_t max_args = 0;
    std::string help;
    Handler handler;
  };
  std::string Usage() const;

  std::map<std::string, Command> commands_;
};

}  // namespace talvo::service
