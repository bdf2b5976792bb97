// The real program with skins it cannot read: it says what is missing, ends with code 1 and
// leaves the single-instance lock free, so the next start is not turned away.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/app/talvo_launcher.h"
#include "e2e/app/virtual_x_server.h"

namespace fs = std::filesystem;

namespace {

using talvo_test::TalvoLauncher;

// A copy of the program in its own folder, with everything the program finds next to itself
// and a copy of the theme that a case then spoils.
std::string MakeProgramCopy(const TalvoLauncher& talvo) {
  const fs::path from = TalvoLauncher::ProgramDir();
  const fs::path dir = fs::path(talvo.root()) / "bin";
  fs::create_directories(dir);
  // The program's folder is where its own file lies, so it is copied, not linked.
  fs::copy_file(from / "talvo", dir / "talvo");
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (name == "cef" || name == "res" || name == "translation.bin" ||
        (name.starts_with("lib") && name.ends_with(".so"))) {
      fs::create_symlink(fs::canonical(entry.path()), dir / name);
    }
  }
  fs::copy(fs::canonical(from / "themes"), dir / "themes", fs::copy_options::recursive);
  return dir.string();
}

bool ExitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

// The program as it is built starts now, shows its login window (which the preloaded library
// closes as a user would) and ends cleanly: nothing holds the lock any more.
void ExpectTheNextStartShowsTheLoginWindow(TalvoLauncher& talvo, const std::string& label) {
  const size_t before = talvo.Output().size();
  talvo.Preload("libtalvo_close_login_window.so");
  const pid_t pid = talvo.Start();
  EXPECT_TRUE(ExitedWith(talvo.WaitExit(pid), 0)) << label;
  const std::string out = talvo.Output().substr(before);
  EXPECT_NE(out.find("LoginForm::InitWindow"), std::string::npos) << label << "\n" << out;
}

struct Case {
  const char* label;
  std::function<void(const fs::path& theme)> spoil;
  std::string what;  // the message, after the theme folder's path
};

TEST(TalvoSkinsTest, UnreadableSkinsAreNamedAndTheProgramEndsWithCodeOne) {
  std::vector<Case> cases = {
      {"no skin folder", [](const fs::path& theme) { fs::remove_all(theme); },
       "the skin folder {theme}/ is missing"},
      {"a file for the skin folder",
       [](const fs::path& theme) {
         fs::remove_all(theme);
         std::ofstream(theme) << "not a folder";
       },
       "the skin folder {theme}/ is not a folder"},
      {"no global skin file", [](const fs::path& theme) { fs::remove(theme / "global.xml"); },
       "the global skin file {theme}/global.xml is missing"},
      {"a global skin file that is not XML",
       [](const fs::path& theme) { std::ofstream(theme / "global.xml") << "<Global><Font id="; },
       "the global skin file {theme}/global.xml is not valid ("},
      {"no string table", [](const fs::path& theme) { fs::remove_all(theme / "lang"); },
       "the string table {theme}/lang/zh_CN/gdstrings.ini is missing"},
      {"no login skin folder", [](const fs::path& theme) { fs::remove_all(theme / "login"); },
       "the skin file {theme}/login/login.xml is missing"},
  };
  // Only an ordinary user can be refused a file; root reads it anyway.
  if (geteuid() != 0) {
    cases.push_back({"an unreadable global skin file",
                     [](const fs::path& theme) { fs::permissions(theme / "global.xml", fs::perms::none); },
                     "the global skin file {theme}/global.xml cannot be read"});
  }
  for (const Case& c : cases) {
    TalvoLauncher talvo;
    const std::string dir = MakeProgramCopy(talvo);
    const fs::path theme = fs::path(dir) / "themes" / "default";
    c.spoil(theme);
    std::string what = c.what;
    what.replace(what.find("{theme}"), 7, theme.string());

    const pid_t pid = talvo.Start({}, dir + "/talvo");
    const int status = talvo.WaitExit(pid);
    EXPECT_TRUE(ExitedWith(status, 1)) << c.label << " " << status << "\n" << talvo.Output();
    EXPECT_NE(talvo.Output().find("talvo: cannot start: " + what), std::string::npos)
        << c.label << "\n" << talvo.Output();
    EXPECT_TRUE(talvo.Dumps().empty()) << c.label;
    EXPECT_EQ(talvo.ReapAll(), 0) << c.label;
    ExpectTheNextStartShowsTheLoginWindow(talvo, c.label);
  }
}

// Where a person can see a window, the plain box says it too and the program ends once it is
// answered.
TEST(TalvoSkinsTest, OnADisplayThePlainBoxSaysWhatIsMissing) {
  TalvoLauncher talvo;
  talvo_test::VirtualXServer x;  // ends before the launcher, which ends whatever the test started
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (set-up installs it)";
  const std::string dir = MakeProgramCopy(talvo);
  const fs::path global = fs::path(dir) / "themes" / "default" / "global.xml";
  fs::remove(global);
  talvo.SetEnv("DISPLAY", x.display());
  talvo.SetEnv("QT_QPA_PLATFORM", "xcb");
  talvo.Preload("libtalvo_answer_plain_box.so");

  const pid_t pid = talvo.Start({}, dir + "/talvo");
  EXPECT_TRUE(ExitedWith(talvo.WaitExit(pid), 1)) << talvo.Output();
  const std::string box = "plain box: 提示: 程序的界面文件缺失或无法读取，请重新安装程序。\nthe global skin file " +
                          global.string() + " is missing";
  EXPECT_NE(talvo.Output().find(box), std::string::npos) << talvo.Output();
  // (The X server is a child of the test too, so nothing is reaped here; the case above checks
  // that no copy is started again.)
  ExpectTheNextStartShowsTheLoginWindow(talvo, "after the box");
}

}  // namespace
