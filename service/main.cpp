// talvo-service: the local stand-in for the chat-room service's HTTPS APIs and IM link; with
// "ctl" first, the operator's command to a running service.
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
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
#include "service/ctl/room_commands.h"
#include "service/ctl/voice_commands.h"
#include "service/data_dir_lock.h"
#include "service/endpoints/endpoints.h"
#include "service/http_server.h"
#include "service/im/im_gateway.h"
#include "service/options.h"
#include "service/router.h"
#include "service/room/gift_combo.h"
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

// The exit code of a start refused because another service holds the data folder.
constexpr int kExitDataDirInUse = 3;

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

  ts::HttpsServer server(
      ts::ListenerConfig{options.host, options.port, certificate.cert_pem.string(),
                         certificate.key_pem.string()},
      [&router, &delays, &faults](const ts::HttpRequest& request) {
        const std::string path = request.Path();
        ts::HttpResponse response = faults.TakeNext(path) ? ts::FailedAnswer(path) : router.Handle(request);
        response.delay = delays.For(path);
        std::cerr << "talvo-service: " << request.method << ' ' << request.host << request.target
                  << " -> " << response.status << '\n';
        return response;
      });
  auto diagnostics = [](const std::string& line) {
    std::cerr << "talvo-service: " << line << std::endl;
  };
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
  gateway.rooms().AddCloseListener(
      [&gift_combos](const std::string& room_id) { gift_combos.EndRoom(room_id); });
  ts::RegisterRoomGiftEndpoints(router, context, gateway.rooms(), room_commands, gift_combos);
  ts::RegisterRoomSettingEndpoints(router, context, gateway.rooms());
  ts::RegisterRoomPeopleEndpoints(router, context, gateway.rooms());
  ts::RegisterRoomBlacklistEndpoints(router, context, gateway.rooms());
  ts::RegisterFollowEndpoints(router, context, gateway.users(), gateway.talk().store());
  server.AddWebSocketRoute(
      {im_link::kLinkHost, im_link::kLinkPath, &gateway, im_link::kMaxFrameBytes});

  ts::CommandTable commands;
  ts::RegisterImCommands(commands, gateway);
  ts::RegisterHttpCommands(commands, delays, faults);
  ts::RegisterRoomCtlCommands(commands, context, gateway.rooms(), room_commands, gift_combos);
  ts::CommandSocket command_socket(server.io_context(), options.data_dir / ts::ctl::kSocketName,
                                   commands);
  server.AddStopHook([&command_socket] { command_socket.Close(); });

  // The voice relay on its own thread and UDP socket; the voice control links on the
  // listener's. A session the relay's sweep ends is handed to the control on the listener's
  // thread.
  ts::voice::RelayCore relay(context.log);
  ts::voice::VoiceGateway* voice_rooms = nullptr;
  ts::voice::RelayThread relay_thread(options.host, 0, relay,
                                      [&server, &voice_rooms](const ts::voice::EndedSession& ended) {
                                        server.Post([&voice_rooms, ended] {
                                          if (voice_rooms) voice_rooms->OnRelayEnded(ended);
                                        });
                                      });
  server.AddStopHook([&relay_thread] { relay_thread.Stop(); });
  ts::voice::VoiceGateway voice_gateway(context, relay, relay_thread.port(), diagnostics);
  voice_rooms = &voice_gateway;
  server.AddWebSocketRoute({voice_control::kLinkHost, voice_control::kLinkPath, &voice_gateway,
                            voice_control::kMaxFrameBytes});
  gateway.SetSessionEndListener([&voice_gateway](std::int64_t uid) { voice_gateway.EndAccount(uid); });
  gateway.rooms().AddCloseListener(
      [&voice_gateway](const std::string& room_id) { voice_gateway.EndRoom(room_id); });
  ts::RegisterVoiceCommands(commands, voice_gateway, relay, gateway);
  {
    std::ofstream port_file(options.data_dir / "port", std::ios::trunc);
    port_file << server.port() << '\n';
    std::ofstream voice_port_file(options.data_dir / "voice_port", std::ios::trunc);
    voice_port_file << relay_thread.port() << '\n';
  }
  std::cout << "talvo-service voice relay on " << options.host << ':' << relay_thread.port() << std::endl;
  std::cout << "talvo-service listening on " << options.host << ':' << server.port() << std::endl;
  server.RunUntilStopped();
  std::cout << "talvo-service: stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A client that goes away mid-answer is a write error, not the end of the service.
  std::signal(SIGPIPE, SIG_IGN);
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
