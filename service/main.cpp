// talvo-service: the local stand-in for the chat-room service's HTTPS APIs and IM link; with
// "ctl" first, the operator's command to a running service.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/protocol/voice_control.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "service/answer_delays.h"
#include "service/answer_faults.h"
#include "service/certificate.h"
#include "service/ctl/command_socket.h"
#include "service/ctl/ctl_client.h"
#include "service/ctl/ctl_protocol.h"
#include "service/ctl/http_commands.h"
#include "service/ctl/im_commands.h"
#include "service/ctl/emoji_rank_commands.h"
#include "service/ctl/gift_commands.h"
#include "service/ctl/room_commands.h"
#include "service/ctl/voice_commands.h"
#include "service/data_dir_lock.h"
#include "service/endpoints/endpoints.h"
#include "service/http_server.h"
#include "service/im/bench_talk.h"
#include "service/im/im_gateway.h"
#include "service/line_writer.h"
#include "service/options.h"
#include "service/router.h"
#include "service/room/free_gift_wait.h"
#include "service/room/gift_combo.h"
#include "service/room/red_packets.h"
#include "service/store.h"
#include "service/voice/relay_core.h"
#include "service/voice/relay_thread.h"
#include "service/voice/voice_gateway.h"

namespace ts = talvo::service;

namespace {

std::int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Allocations below this come from the threads' heaps, whose freed memory is reused.
constexpr int kKeptAllocationBytes = 16 << 20;
// Free memory a heap keeps before it gives the rest back.
constexpr int kKeptFreeBytes = 64 << 20;

// The exit code of a start refused because another service holds the data folder.
constexpr int kExitDataDirInUse = 3;

// "talvo-service: METHOD HOST/TARGET -> STATUS", built in one allocation.
std::string RequestLine(const ts::HttpRequest& request, int status) {
  constexpr std::string_view kPrefix = "talvo-service: ";
  constexpr std::string_view kArrow = " -> ";
  const std::string code = std::to_string(status);
  std::string line;
  line.reserve(kPrefix.size() + request.method.size() + 1 + request.host.size() + request.target.size() +
               kArrow.size() + code.size() + 1);
  line.append(kPrefix).append(request.method).append(1, ' ').append(request.host).append(request.target);
  line.append(kArrow).append(code).append(1, '\n');
  return line;
}

int Run(const ts::ServiceOptions& options) {
  std::filesystem::create_directories(options.data_dir);
  // Before anything in the folder is touched: a second service must not disturb the first.
  ts::DataDirLock lock;
  std::string holder;
  std::string lock_error;
  if (!lock.Take(options.data_dir, &holder, &lock_error)) {
    if (!lock_error.empty()) throw std::runtime_error(lock_error);
    std::cerr << "talvo-service: another talvo-service"
                     + (holder.empty() ? std::string() : " (pid " + holder + ")")
                     + " is running on the data folder " + options.data_dir.string()
                     + "; stop it first or give another --data-dir\n"
              << std::flush;
    return kExitDataDirInUse;
  }
  const ts::CertificateFiles certificate = ts::EnsureCertificate(options.data_dir);
  const std::filesystem::path static_dir = options.data_dir / "static";
  ts::Store store(options.data_dir / "service.db", static_dir);
  store.ReplaceBenchRooms(static_dir, options.bench_rooms);
  store.ReplaceBenchGifts(static_dir, options.bench_gifts);

  // The relay's thread logs too: whole lines, one at a time.
  std::mutex log_mutex;
  ts::ServiceContext context{store, UnixSeconds, [&log_mutex](const std::string& line) {
                               std::lock_guard<std::mutex> lock(log_mutex);
                               std::cout << "talvo-service: " << line << std::endl;
                             }};
  ts::Router router;
  ts::RegisterAllEndpoints(router, context, static_dir);
  ts::AnswerDelays delays;
  ts::AnswerFaults faults;

  // Request lines are written by a thread of their own, off the requests' threads; before the
  // server, so that it writes the last of them after the server's threads are gone.
  ts::LineWriter request_log(STDERR_FILENO);
  ts::HttpsServer server(
      ts::ListenerConfig{options.host, options.port, certificate.cert_pem.string(),
                         certificate.key_pem.string()},
      [&router, &delays, &faults, &request_log](const ts::HttpRequest& request) {
        const std::string path = request.Path();
        ts::HttpResponse response = faults.TakeNext(path) ? ts::FailedAnswer(path) : router.Handle(request);
        response.delay = delays.For(path);
        request_log.Write(RequestLine(request, response.status));
        return response;
      },
      [&router](const ts::HttpRequest& request) {
        return router.WhereRuns(request) == ts::Router::Runs::kAnyThread;
      });
  // Called from the service's and the relay's threads: one write a line.
  auto diagnostics = [](const std::string& line) { std::cerr << "talvo-service: " + line + '\n'; };
  // Before the gateway: its chat rooms tell the engine of members who leave, to the end.
  ts::RoomCommandEngine room_commands(ts::CommandUsers(context));
  ts::ImGateway gateway(
      context,
      [&server](std::chrono::milliseconds delay, std::function<void()> task) {
        server.PostDelayed(delay, std::move(task));
      },
      diagnostics, options.data_dir / "im.db");
  ts::RegisterRoomEndpoints(router, context, gateway.rooms(), room_commands);
  ts::RegisterRoomCommandEndpoints(router, context, gateway.rooms(), room_commands);
  ts::GiftCombos gift_combos;
  ts::FreeGiftWaits free_gift_waits;
  ts::RedPackets red_packets(ts::RandomBelow);
  gateway.rooms().AddCloseListener(
      [&gift_combos](const std::string& room_id) { gift_combos.EndRoom(room_id); });
  ts::RegisterRoomGiftEndpoints(router, context, gateway.rooms(), room_commands, gift_combos,
                                free_gift_waits);
  ts::RegisterRedPacketEndpoints(router, context, gateway.rooms(), red_packets);
  ts::RegisterRoundCharmEndpoints(router, context, room_commands);
  ts::RegisterRoomRankEndpoints(router, context, room_commands);
  ts::SeedBenchTalk(store, gateway.talk(), static_dir, options.bench_history, options.bench_sessions);
  ts::RegisterRoomEmojiEndpoints(router, context, gateway.rooms());
  ts::RegisterRoomSettingEndpoints(router, context, gateway.rooms());
  ts::RegisterRoomEditEndpoints(router, context);
  ts::RegisterRoomPeopleEndpoints(router, context, gateway.rooms());
  ts::RegisterRoomOrderEndpoints(router, context, gateway.rooms());
  ts::RegisterOrderRatingEndpoints(router, context);
  room_commands.SetGuardCheck([&context](const std::string& host, const std::string& token, int level) {
    return ts::HoldsGuardSeat(context, host, token, level);
  });
  ts::RegisterRoomBlacklistEndpoints(router, context, gateway.rooms());
  ts::RegisterFollowEndpoints(router, context, gateway.users(), gateway.talk().store());
  server.AddWebSocketRoute(
      {im_link::kLinkHost, im_link::kLinkPath, &gateway, im_link::kMaxFrameBytes});

  ts::CommandTable commands;
  ts::RegisterImCommands(commands, gateway);
  ts::RegisterHttpCommands(commands, delays, faults);
  ts::RegisterRoomCtlCommands(commands, context, gateway.rooms(), room_commands, gift_combos);
  ts::RegisterEmojiRankCtlCommands(commands, context, gateway.rooms(), room_commands);
  ts::RegisterGiftCtlCommands(commands, context, free_gift_waits, gateway.rooms(), red_packets);
  ts::CommandSocket command_socket(server.io_context(), options.data_dir / ts::ctl::kSocketName,
                                   commands);
  server.AddStopHook([&command_socket] { command_socket.Close(); });

  // The voice relay and the voice control on the relay's own thread, its loop and UDP socket:
  // neither waits behind HTTP requests or IM frames. What the rest of the service tells the
  // voice control (an account's session or a room ended) is posted there, bound weakly.
  ts::voice::RelayCore relay(context.log);
  ts::voice::RelayThread relay_thread(options.host, 0, relay);
  ts::voice::VoiceGateway voice_gateway(context, relay, relay_thread.port(), diagnostics);
  // Before the gateway goes, whatever ends the run: its thread must not be running its tasks.
  struct StopRelayFirst {
    ts::voice::RelayThread& thread;
    ~StopRelayFirst() { thread.Stop(); }
  } stop_relay_first{relay_thread};
  const auto on_voice_thread = [&relay_thread, &voice_gateway](auto task) {
    return relay_thread.Post(voice_gateway.ToWeakCallback(std::move(task)));
  };
  relay_thread.SetSessionEnded(voice_gateway.ToWeakCallback(
      [&voice_gateway](const ts::voice::EndedSession& ended) { voice_gateway.OnRelayEnded(ended); }));
  server.AddWebSocketRoute({voice_control::kLinkHost, voice_control::kLinkPath, &voice_gateway,
                            voice_control::kMaxFrameBytes,
                            [&relay_thread](std::function<void()> task) { relay_thread.Post(std::move(task)); }});
  gateway.SetSessionEndListener([on_voice_thread, &voice_gateway](std::int64_t uid) {
    on_voice_thread([&voice_gateway, uid] { voice_gateway.EndAccount(uid); });
  });
  gateway.rooms().AddCloseListener([on_voice_thread, &voice_gateway](const std::string& room_id) {
    on_voice_thread([&voice_gateway, room_id] { voice_gateway.EndRoom(room_id); });
  });
  ts::RegisterVoiceCommands(
      commands, voice_gateway,
      [&relay_thread](std::function<void()> task) { return relay_thread.Post(std::move(task)); }, relay,
      gateway);
  {
    std::ofstream port_file(options.data_dir / "port", std::ios::trunc);
    port_file << server.port() << '\n';
    std::ofstream voice_port_file(options.data_dir / "voice_port", std::ios::trunc);
    voice_port_file << relay_thread.port() << '\n';
  }
  std::cout << "talvo-service voice relay on " << options.host << ':' << relay_thread.port() << std::endl;
  std::cout << "talvo-service listening on " << options.host << ':' << server.port() << std::endl;
  server.RunUntilStopped();
  // After the links' closing: their voice sessions end on the relay's thread first.
  relay_thread.Stop();
  request_log.Flush();
  std::cout << "talvo-service: stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A client that goes away mid-answer is a write error, not the end of the service.
  std::signal(SIGPIPE, SIG_IGN);
  // The pool's threads build answers of hundreds of kilobytes (room list pages) one after
  // another: memory freed by one is kept for the next, not handed back to the system and
  // faulted in again page by page on every request.
  mallopt(M_MMAP_THRESHOLD, kKeptAllocationBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "ctl") {
    return ts::RunCtl(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  std::string error;
  auto options = ts::ParseOptions(args, &error);
  if (!options) {
    std::cerr << "talvo-service: " << error << '\n' << ts::kUsage << std::endl;
    return 2;
  }
  try {
    return Run(*options);
  } catch (const std::exception& e) {
    std::cerr << "talvo-service: " << e.what() << std::endl;
    return 1;
  }
}
