// Starts the real talvo-service for a test: a free loopback port (or a given one), a fresh data
// folder (or a given one, to test a restart), its certificate; stops it with SIGTERM. Header-only so every
// e2e test folder can use it.
//
//   talvo_test::ServiceFixture service;
//   ASSERT_TRUE(service.Start()) << service.error();
//   service.port(); service.cert_path(); service.ExportClientEnvironment();
//   std::string code = service.WaitForSmsCode("13800000001");
//   service.Ctl({"cut", "13800000001"});       // the operator's command (service/README.md)
//   EXPECT_EQ(service.Stop(), 0);
#pragma once

#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/nim/sdk/config/service_config.h"
#include "service/ctl/ctl_request.h"
#include "scoped_temp_dir.h"

namespace talvo_test {

class ServiceFixture {
 public:
  // Demo accounts of a fresh data folder (see service/README.md).
  static constexpr const char* kDemoMobile = "13800000001";
  static constexpr const char* kDemoPassword = "talvo123";

  // With an empty path the fixture makes a temporary data folder and removes it at the end;
  // port 0 lets the service take a free one.
  explicit ServiceFixture(std::filesystem::path data_dir = {}, std::uint16_t port = 0)
      : data_dir_(std::move(data_dir)), requested_port_(port) {}
  ~ServiceFixture() { Stop(); }
  ServiceFixture(const ServiceFixture&) = delete;
  ServiceFixture& operator=(const ServiceFixture&) = delete;

  // Starts the service and waits (at most `timeout`) for its "listening" line.
  bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    if (pid_ > 0) return true;
    if (data_dir_.empty()) {
      own_data_dir_.emplace();
      if (own_data_dir_->path().empty()) return Fail("cannot make a data folder");
      data_dir_ = own_data_dir_->path();
    }
    const std::filesystem::path binary = ServiceBinary();
    if (!std::filesystem::exists(binary)) return Fail("no service binary at " + binary.string());

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return Fail("pipe failed");
    const std::string binary_text = binary.string();
    const std::string dir_text = data_dir_.string();
    const std::string log_text = (data_dir_ / "stderr.log").string();
    const std::string port_text = std::to_string(requested_port_);
    std::vector<char*> argv = {const_cast<char*>(binary_text.c_str()),
                               const_cast<char*>("--data-dir"),
                               const_cast<char*>(dir_text.c_str()),
                               const_cast<char*>("--port"), const_cast<char*>(port_text.c_str())};
    for (const std::string& arg : extra_args_) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(out[0]);
      ::close(out[1]);
      return Fail("fork failed");
    }
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int log = ::open(log_text.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (log >= 0) ::dup2(log, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    pid_ = pid;
    {
      std::lock_guard lock(mutex_);
      output_.clear();
      eof_ = false;
    }
    reader_ = std::thread([this, fd = out[0]] { ReadOutput(fd); });

    static const std::regex kListening(R"(talvo-service listening on 127\.0\.0\.1:(\d+)\n)");
    std::smatch match;
    std::unique_lock lock(mutex_);
    const bool seen = cv_.wait_for(lock, timeout, [&] {
      return std::regex_search(output_, match, kListening) || eof_;
    });
    if (!seen || match.empty()) {
      lock.unlock();
      Stop();
      return Fail(seen ? "service ended before listening" : "service did not start in time");
    }
    port_ = static_cast<std::uint16_t>(std::stoi(match[1].str()));
    return true;
  }

  // SIGTERM, then waits (at most `timeout`, then SIGKILL). Returns the exit code, or 128 plus
  // the signal that ended it, or -1 when it was not running.
  int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGCONT);  // a paused service could not act on the SIGTERM
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      // Its output closing is the first sign of the end; after that, poll for the exit without
      // spinning.
      std::unique_lock lock(mutex_);
      const bool closed = eof_;
      cv_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !closed && eof_; });
    }
    if (done == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    last_exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return last_exit_;
  }

  // The running service's process id, or -1.
  pid_t pid() const { return pid_; }
  // What the last Stop() returned (also after a Start() that failed), -1 before any.
  int last_exit() const { return last_exit_; }
  // Further command-line arguments of the next Start (e.g. {"--bench-rooms", "200"}).
  void set_extra_args(std::vector<std::string> args) { extra_args_ = std::move(args); }

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:<port>", as the SDK's service address takes it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::filesystem::path cert_path() const { return data_dir_ / "cert.pem"; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::string& error() const { return error_; }

  // Points the client's IM SDK layer at this service.
  void ExportClientEnvironment() const {
    ::setenv(nim_sdk::kServiceAddrEnv, address().c_str(), 1);
    ::setenv(nim_sdk::kServiceCaEnv, cert_path().c_str(), 1);
  }

  // Everything the service wrote to stdout so far.
  std::string Output() const {
    std::lock_guard lock(mutex_);
    return output_;
  }

  // Waits until the service's stdout holds `text` at least `times` times.
  bool WaitForOutput(const std::string& text, int times = 1,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, timeout, [&] { return CountLocked(text) >= times || eof_; });
    return CountLocked(text) >= times;
  }

  // The operator's command, as `talvo-service ctl --data-dir <this service's folder> <args...>`
  // sends it, answered as that command line answers: its exit code (0 done, 1 refused by the
  // service, 2 not reached) and in *output what it would print. Sent from this process, so a
  // test that polls the service starts no program per poll (under the sanitizers each took
  // 65 ms of CPU, a sixth of the suite's).
  int Ctl(const std::vector<std::string>& args, std::string* output = nullptr) const {
    namespace ctl = talvo::service::ctl;
    const ctl::Answer answer = ctl::Ask(data_dir_, args);
    if (output) *output = ctl::PrintedLine(answer) + "\n";
    return ctl::ExitCode(answer);
  }

  // The same through the real command line (`talvo-service ctl`): its exit code, and what it
  // printed (stdout, then stderr) in *output.
  int CtlProgram(const std::vector<std::string>& args, std::string* output = nullptr) const {
    std::vector<std::string> words = {ServiceBinary().string(), "ctl", "--data-dir",
                                      data_dir_.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(out[0]);
      ::close(out[1]);
      return -1;
    }
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(out[1], STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // How many IM clients the service has online for the account (a mobile number or a session
  // token), by `ctl clients`; -1 when the command fails.
  int OnlineImClients(const std::string& account) const {
    std::string output;
    if (Ctl({"clients", account}, &output) != 0) return -1;
    int clients = 0;
    for (auto at = output.find("\"device_id\""); at != std::string::npos;
         at = output.find("\"device_id\"", at + 1)) {
      ++clients;
    }
    return clients;
  }

  // Freezes and thaws the service (SIGSTOP, SIGCONT): a service that answers nothing at all.
  void Pause() const {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void Resume() const {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // Waits for the next SMS code the service logs for the mobile number after `skip` earlier
  // ones; "" when none comes within `timeout`.
  std::string WaitForSmsCode(const std::string& mobile, int skip = 0,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const std::regex line("sms code (\\d{4}) sent to " + mobile + "\n");
    std::string code;
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, timeout, [&] {
      int seen = 0;
      for (auto it = std::sregex_iterator(output_.begin(), output_.end(), line);
           it != std::sregex_iterator(); ++it) {
        if (seen++ == skip) {
          code = (*it)[1].str();
          return true;
        }
      }
      return eof_;
    });
    return code;
  }

 private:
  static std::filesystem::path ServiceBinary() {
    // Tests and the service are built into the same program folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "talvo-service";
  }

  int CountLocked(const std::string& text) const {
    int seen = 0;
    for (auto at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) {
      ++seen;
    }
    return seen;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  void ReadOutput(int fd) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      if (n <= 0) {
        eof_ = true;
        cv_.notify_all();
        break;
      }
      output_.append(buffer, static_cast<std::size_t>(n));
      cv_.notify_all();
    }
    ::close(fd);
  }

  std::filesystem::path data_dir_;
  // Removed after the service has stopped (the destructor stops it first).
  std::optional<ScopedTempDir> own_data_dir_;
  std::uint16_t requested_port_ = 0;
  std::vector<std::string> extra_args_;
  pid_t pid_ = -1;
  int last_exit_ = -1;
  std::uint16_t port_ = 0;
  std::string error_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::string output_;
  bool eof_ = false;
};

}  // namespace talvo_test
