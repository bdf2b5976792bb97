// The real program on a real X server (a virtual one, as on a machine without a display): the
// login window is mapped as an X11 window, and the program still ends in the shut-down order.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/app/talvo_launcher.h"
#include "e2e/app/virtual_x_server.h"
#include "wait_until.h"

namespace {

using talvo_test::TalvoLauncher;
using talvo_test::RunCommand;
using talvo_test::VirtualXServer;

TEST(TalvoOnXServerTest, TheLoginWindowIsMappedAndClosingTheProgramTakesTheShutDownOrder) {
  TalvoLauncher talvo;
  VirtualXServer x;  // ends before the launcher, which ends whatever the test started
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (set-up installs it)";
  talvo.SetEnv("DISPLAY", x.display());
  talvo.SetEnv("QT_QPA_PLATFORM", "xcb");
  const pid_t pid = talvo.Start();
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();

  // The window system's own view: a viewable top-level window with the login caption.
  const std::string query = "xwininfo -display " + x.display() + " -name '登录' 2>&1";
  std::string info;
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    info = RunCommand(query);
    return info.find("Map State: IsViewable") != std::string::npos;
  })) << info;

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int status = talvo.WaitExit(pid);
  const std::string out = talvo.Output();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << "\n" << out;
  const size_t misc = out.find("MiscThread Cleanup");
  const size_t db = out.find("DBThread Cleanup");
  const size_t exit_line = out.find("app exit");
  EXPECT_TRUE(misc != std::string::npos && misc < db && db != std::string::npos && db < exit_line &&
              exit_line != std::string::npos)
      << out;
  EXPECT_TRUE(talvo.Dumps().empty());
}

}  // namespace
