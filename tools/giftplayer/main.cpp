// vremo: the gift-animation player. Started by the client with its socket path and its
// process id; see README.md.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

#include "platform/os/gift_player_socket.h"
#include "tools/giftplayer/player_log.h"
#include "tools/giftplayer/player_window.h"

namespace {

int g_term_pipe[2] = {-1, -1};

void OnTerm(int) {
  char byte = 1;
  ssize_t ignored = ::write(g_term_pipe[1], &byte, 1);
  (void)ignored;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vremo SOCKET_PATH CLIENT_PID\n");
    return 2;
  }
  const std::string socket_path = argv[1];
  char* end = nullptr;
  long client_pid = std::strtol(argv[2], &end, 10);
  if (!end || *end != '\0' || client_pid <= 0) {
    std::fprintf(stderr, "vremo: bad client pid %s\n", argv[2]);
    return 2;
  }
  // SIGTERM ends the player through its event loop, so the socket is removed on the way out.
  if (::pipe2(g_term_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnTerm;
  ::sigaction(SIGTERM, &action, nullptr);

  // X11 (XWayland too) whenever there is a display: the window's hints and shape need it.
  if (qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication app(argc, argv);
  std::string error;
  auto listener = nos::GiftPlayerListener::Listen(socket_path, &error);
  if (!listener) {
    std::fprintf(stderr, "vremo: %s\n", error.c_str());
    vremo::LogEvent("rejected", {{"reason", QString::fromStdString("socket: " + error)}});
    return 1;
  }
  QSocketNotifier term(g_term_pipe[0], QSocketNotifier::Read);
  QObject::connect(&term, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
  int result = 0;
  {
    vremo::PlayerWindow window(std::move(listener), static_cast<pid_t>(client_pid));
    result = app.exec();
  }
  // Our socket is gone with the window; the folder goes too once nothing else is in it.
  size_t slash = socket_path.rfind('/');
  if (slash != std::string::npos) ::rmdir(socket_path.substr(0, slash).c_str());
  return result;
}
