// A peer process of the voice tests (voice_sdk_peer, voice_engine_peer, voice_peer): started
// directly with its own environment, commands written to its standard input, its JSON-line
// events read from its output file, and its play-out (a WAV file) examined for tones.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "goertzel.h"
#include "wait_until.h"

extern char** environ;

namespace talvo_test {

class PeerProcess {
 public:
  // `env` adds to (or replaces in) the test's environment.
  PeerProcess(const std::string& binary, const std::vector<std::string>& args, const std::string& dir,
              const std::string& name, const std::vector<std::string>& env)
      : output_path_(dir + name + ".out"), wav_path_(dir + name + ".wav") {
    // A command to a peer that has ended must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string key = text.substr(0, text.find('='));
      bool replaced = false;
      for (const std::string& set : env) replaced |= set.substr(0, set.find('=')) == key;
      if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // The play-out goes to a file unless the test chose another end.
    const bool output_chosen = std::any_of(env.begin(), env.end(), [](const std::string& set) {
      return set.starts_with("TALVO_VOICE_OUTPUT=");
    });
    if (!output_chosen) environment.push_back("TALVO_VOICE_OUTPUT=file:" + wav_path_);
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> arg_pointers, env_pointers;
    for (std::string& arg : argv) arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    for (std::string& entry : environment) env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    input_ = input[1];
  }
  ~PeerProcess() {
    Send("quit");
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !WaitUntil([this] { return !Running(); }, std::chrono::seconds(10))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ > 0;
  }
  int exit_code() const { return exit_code_; }
  void Send(const std::string& command) {
    if (input_ < 0) return;
    const std::string line = command + "\n";
    if (::write(input_, line.data(), line.size()) < 0) {
      ::close(input_);
      input_ = -1;
    }
  }

  std::vector<Json::Value> Events() const {
    std::vector<Json::Value> events;
    std::ifstream file(output_path_);
    std::string line;
    Json::CharReaderBuilder builder;
    while (std::getline(file, line)) {
      Json::Value value;
      std::string errors;
      std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
      if (reader->parse(line.data(), line.data() + line.size(), &value, &errors) && value.isObject()) {
        events.push_back(value);
      }
    }
    return events;
  }
  int Count(const std::function<bool(const Json::Value&)>& match) const {
    int count = 0;
    for (const Json::Value& event : Events()) count += match(event);
    return count;
  }
  // Waits for an event that `match` accepts; returns it (null when none came in time).
  Json::Value WaitFor(const std::function<bool(const Json::Value&)>& match,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15)) const {
    Json::Value found;
    WaitUntil([&] {
      for (const Json::Value& event : Events()) {
        if (match(event)) {
          found = event;
          return true;
        }
      }
      return false;
    }, timeout);
    return found;
  }
  Json::Value WaitForEvent(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const {
    return WaitFor([&name](const Json::Value& e) { return e["event"].asString() == name; }, timeout);
  }
  std::string OutputText() const {
    std::ifstream file(output_path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // How often `what` is in the output (log lines included).
  std::size_t OutputCount(const std::string& what) const {
    const std::string text = OutputText();
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
  }

  // Sends a command and waits for its "done" event (whose "command" is the command's first word).
  bool Do(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const std::string name = command.substr(0, command.find(' '));
    auto done = [&name](const Json::Value& e) {
      return e["event"].asString() == "done" && e["command"].asString() == name;
    };
    const int before = Count(done);
    Send(command);
    return WaitUntil([&] { return Count(done) > before; }, timeout);
  }

  // Sample frames played so far, and the amplitude of `hz` over the latest `window_ms` of them
  // (the first channel). Only the end of the file is read: the tests ask often.
  std::size_t Played() const { return Tail(0).frames; }
  double ToneNow(double hz, int window_ms = 100) const {
    const std::size_t window = static_cast<std::size_t>(window_ms) * 48;
    const TailSamples tail = Tail(window);
    if (tail.samples.size() < window) return 0;
    return ToneAmplitude(tail.samples, hz);
  }

 private:
  struct TailSamples {
    std::size_t frames = 0;              // in the file
    std::vector<std::int16_t> samples;   // the last ones asked for, first channel
  };
  // The play-out WAV (48 kHz 16-bit, header of 44 bytes kept valid by its writer).
  TailSamples Tail(std::size_t count) const {
    TailSamples tail;
    std::ifstream file(wav_path_, std::ios::binary);
    unsigned char header[44];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return tail;
    const int channels = std::max(1, header[22] | header[23] << 8);
    file.seekg(0, std::ios::end);
    const std::size_t bytes = static_cast<std::size_t>(file.tellg()) - sizeof header;
    tail.frames = bytes / (2 * channels);
    count = std::min(count, tail.frames);
    std::vector<std::int16_t> interleaved(count * channels);
    file.seekg(static_cast<std::streamoff>(sizeof header + (tail.frames - count) * 2 * channels));
    if (!file.read(reinterpret_cast<char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size() * 2))) {
      return tail;
    }
    tail.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) tail.samples[i] = interleaved[i * channels];
    return tail;
  }

  std::string output_path_;
  std::string wav_path_;
  pid_t pid_ = -1;
  int input_ = -1;
  int exit_code_ = -1;
};

}  // namespace talvo_test
