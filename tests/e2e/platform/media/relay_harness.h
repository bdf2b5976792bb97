// The service's real voice relay (its rules and its UDP socket) on a loopback port, run on a
// thread of the test; sessions, streams and plays are set up as the control link will.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/relay_link.h"
#include "service/voice/relay_core.h"
#include "service/voice/relay_socket.h"

namespace talvo_test {

class RelayHarness {
 public:
  RelayHarness()
      : core_([this](const std::string& line) {
          std::lock_guard<std::mutex> lock(log_mutex_);
          log_.push_back(line);
        }),
        socket_(io_, "127.0.0.1", 0, core_),
        thread_([this] { io_.run(); }) {}

  ~RelayHarness() {
    Run([this] { socket_.Close(); });
    work_.reset();
    io_.stop();
    thread_.join();
  }

  // Runs `task` on the relay's thread and returns its result.
  template <typename F>
  auto Run(F task) -> decltype(task()) {
    std::packaged_task<decltype(task())()> packaged(std::move(task));
    auto result = packaged.get_future();
    boost::asio::post(io_, [&packaged] { packaged(); });
    return result.get();
  }

  // A new session in `room`, as the login reply would describe it.
  media::SessionParams NewSession(const std::string& room) {
    media::SessionParams params;
    params.key = media_protocol::NewSessionKey();
    params.relay_port = socket_.port();
    params.session_id = Run([&] { return core_.AddSession(params.key, room, Clock::now()); });
    return params;
  }
  // Two sessions of one room: the listener plays the speaker's new stream.
  struct Pair {
    media::SessionParams speaker, listener;
    std::uint32_t stream = 0;
  };
  Pair SpeakerAndListener(const std::string& room) {
    Pair pair{NewSession(room), NewSession(room)};
    pair.stream = AddStream(pair.speaker.session_id);
    Play(pair.listener.session_id, pair.stream);
    return pair;
  }

  std::uint32_t AddStream(std::uint32_t session) { return Run([&] { return *core_.AddStream(session); }); }
  bool Play(std::uint32_t session, std::uint32_t stream) { return Run([&] { return core_.Play(session, stream); }); }
  std::uint64_t Dropped(talvo::service::voice::DropReason reason) {
    return Run([&] { return core_.dropped(reason); });
  }
  std::uint64_t Forwarded() { return Run([&] { return core_.forwarded(); }); }
  std::uint16_t port() const { return socket_.port(); }

  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(log_mutex_);
    return log_;
  }

 private:
  using Clock = talvo::service::voice::RelayCore::Clock;
  boost::asio::io_context io_;
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_ =
      std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(io_.get_executor());
  std::mutex log_mutex_;
  std::vector<std::string> log_;
  talvo::service::voice::RelayCore core_;
  talvo::service::voice::RelaySocket socket_;
  std::thread thread_;
};

}  // namespace talvo_test
