// A test peer in a process of its own (room_peer, im_peer): its own home and data folder, Qt
// offscreen, the service's address from the environment; commands go to its stdin, its events
// come back as JSON lines ({"event": name, ...}) that the test waits for.
#pragma once

#include <fcntl.h>
#include <json/reader.h>
#include <json/value.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scoped_temp_dir.h"

namespace talvo_test {

class PeerProcess {
 public:
  using Predicate = std::function<bool(const Json::Value&)>;

  // `program`: the file's name beside the test. `home`: the peer's home folder (its data folder
  // inside); "" gives it a fresh one of its own, removed with this object.
  explicit PeerProcess(std::string program, std::string home = "")
      : program_(std::move(program)), home_(home.empty() ? own_home_.path() : std::move(home)) {}
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // A variable the next Start gives the peer.
  void SetEnv(const std::string& name, const std::string& value) { env_.emplace_back(name, value); }
  const std::string& home() const { return home_; }
  pid_t pid() const { return pid_; }

  static std::string ProgramDir() {
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
  }

  // Starts the peer and waits for its "ready".
  bool Start() {
    // A command to a peer that has ended must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
    const std::string program = ProgramDir() + "/" + program_;
    const std::string data = home_ + "/data";
    const std::string run = home_ + "/run";
    ::mkdir(data.c_str(), 0700);
    ::mkdir((data + "/ZiDedaVevu").c_str(), 0700);
    ::mkdir(run.c_str(), 0700);
    // Everything the child needs is made here: tests start peers from several threads at once,
    // and a child forked while another thread held a lock (the allocator's, the environment's)
    // would wait for it for ever in setenv or malloc. Between fork and exec it only calls
    // what is safe there.
    std::vector<std::pair<std::string, std::string>> set = {
        {"HOME", home_}, {"XDG_DATA_HOME", data}, {"XDG_RUNTIME_DIR", run}, {"QT_QPA_PLATFORM", "offscreen"}};
    set.insert(set.end(), env_.begin(), env_.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& [n, v] : set) replaced = replaced || n == name;
      if (!replaced) env.push_back(entry);
    }
    for (std::size_t i = 0; i < set.size(); ++i) {  // the last of one name counts, as with setenv
      bool later = false;
      for (std::size_t j = i + 1; j < set.size(); ++j) later = later || set[j].first == set[i].first;
      if (!later) env.push_back(set[i].first + "=" + set[i].second);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_peer_ = in[1];
    reader_ = std::thread([this, fd = out[0]] { Read(fd); });
    // Peers start beside the program and each other: in the sanitizer suite on a busy machine
    // such starts have run past 20 s.
    return !WaitFor("ready", std::chrono::seconds(60)).isNull();
  }

  void Stop() {
    if (pid_ <= 0) return;
    Send("quit");
    if (to_peer_ >= 0) ::close(to_peer_);
    to_peer_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::milliseconds(10));
    }
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
  }

  void Send(const std::string& line) {
    if (to_peer_ < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(to_peer_, text.data(), text.size());
  }

  // The first event not taken yet that is named `name` and satisfies `wanted`; it is taken.
  // Null when none comes within `timeout`.
  Json::Value WaitFor(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(15),
                      const Predicate& wanted = nullptr) {
    std::unique_lock lock(mutex_);
    Json::Value found;
    cv_.wait_for(lock, timeout, [&] {
      for (auto& event : events_) {
        if (event.taken || event.value["event"].asString() != name) continue;
        if (wanted && !wanted(event.value)) continue;
        event.taken = true;
        found = event.value;
        return true;
      }
      return ended_;
    });
    return found;
  }
  Json::Value WaitFor(const std::string& name, const Predicate& wanted,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return WaitFor(name, timeout, wanted);
  }
  // Whether an event of that name (and condition) came, taken or not, without waiting.
  bool Saw(const std::string& name, const Predicate& wanted = nullptr) {
    std::lock_guard lock(mutex_);
    for (const auto& event : events_) {
      if (event.value["event"].asString() == name && (!wanted || wanted(event.value))) return true;
    }
    return false;
  }
  // Every event so far named one of `names`, in the order they came, taken or not.
  std::vector<Json::Value> EventsNamed(const std::vector<std::string>& names) {
    std::lock_guard lock(mutex_);
    std::vector<Json::Value> found;
    for (const auto& event : events_) {
      for (const std::string& name : names) {
        if (event.value["event"].asString() == name) found.push_back(event.value);
      }
    }
    return found;
  }
  // How many events came so far: whether the peer is still at work.
  std::size_t EventCount() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  // The peer's state now.
  Json::Value State() {
    Send("state");
    return WaitFor("state");
  }
  // Until the state satisfies `wanted`; the last state seen.
  Json::Value WaitForState(const Predicate& wanted,
                           std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Json::Value state;
    do {
      state = State();
      if (!state.isNull() && wanted(state)) return state;
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return state;
  }
  std::string Transcript() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& event : events_) text += event.line + "\n";
    return text;
  }

 private:
  struct Event {
    std::string line;
    Json::Value value;
    bool taken = false;
  };

  void Read(int fd) {
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) {
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        Event event;
        event.line = pending.substr(0, end);
        pending.erase(0, end + 1);
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(event.line.data(), event.line.data() + event.line.size(), &event.value, &errors))
          continue;
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        cv_.notify_all();
      }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    ended_ = true;
    cv_.notify_all();
  }

  std::string program_;
  ScopedTempDir own_home_;
  std::string home_;
  std::vector<std::pair<std::string, std::string>> env_;
  pid_t pid_ = -1;
  int to_peer_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Event> events_;
  bool ended_ = false;
};

}  // namespace talvo_test
