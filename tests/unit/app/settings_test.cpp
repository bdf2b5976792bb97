/*
 * Tests path text clean-up and the settings kept in ini files, one global and one per account. The
 * fixture points XDG_DATA_HOME at a temporary folder, so the global file lands there. The folder
 * has to exist before a write can be stored, and the account's file is used only after
 * SetUserConfigDir has named its folder. Failed writes are recognised by the log text on standard
 * output and by the old value still being read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/app_constants.h"
#include "app/config/path_text.h"
#include "app/config/settings.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "run_unprivileged.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

// The member order matters: the environment value and the global path are both built from dir_,
// which must therefore be constructed first and destroyed last.
class SettingsTest : public ::testing::Test {
 protected:
  // The account folder is process-wide state, so it is reset on both sides of a test; an empty one
  // means nobody is logged in.
  void SetUp() override { SetUserConfigDir(L""); }
  void TearDown() override { SetUserConfigDir(L""); }

  ScopedTempDir dir_;
  ScopedEnv data_home_{"XDG_DATA_HOME", dir_.path().c_str()};
  std::string global_dir_ = dir_.path() + "ZiDedaVevu/";
};

TEST(PathTextTest, TrimAndTrailingSeparators) {
  const struct {
    std::wstring in;
    std::wstring trimmed;
    std::wstring removed;  // RemoveTrailingBackslash
    std::wstring added;    // AddTrailingBackslash
  } cases[] = {
      {L" \t/home/a/b/\r\n", L"/home/a/b/", L"/home/a/b", L"/home/a/b/"},
      {L"/home/a/b", L"/home/a/b", L"/home/a/b", L"/home/a/b/"},
      {L"/home/a//", L"/home/a//", L"/home/a/", L"/home/a//"},  // one separator, not all
      {L"\x01/x y\x1f", L"/x y", L"/x y", L"/x y/"},             // controls go, inner blanks stay
      {L"\u00a0/x\u3000", L"\u00a0/x\u3000", L"\u00a0/x\u3000", L"\u00a0/x\u3000/"},
      {L"/", L"/", L"", L"/"},
      {L"   ", L"", L"", L""},
      {L"", L"", L"", L""},
  };
  // Each function gets the raw input, so the two separator functions are expected to trim as well.
  // Removing the separator from "/" leaves nothing, and adding one to empty text keeps it empty,
  // so a blank setting never turns into the root folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(nbase::WideToUTF8(c.in));
    EXPECT_EQ(TrimWString(c.in), c.trimmed);
    EXPECT_EQ(RemoveTrailingBackslash(c.in), c.removed);
    EXPECT_EQ(AddTrailingBackslash(c.in), c.added);
  }
}

TEST_F(SettingsTest, GlobalFolderIsTheAppDataFolderAndMissingFolderWritesNothing) {
  EXPECT_EQ(nbase::WideToUTF8(GetGlobalConfigDir()), global_dir_);
  EXPECT_EQ(WriteGlobalConfig(app_names::kUdid, L"dev-1"), 0);
  // Writing must not create the folder as a side effect.
  EXPECT_FALSE(nbase::FilePathIsExist(global_dir_, true));
  EXPECT_EQ(ReadGlobalConfig(app_names::kUdid), L"");

  ASSERT_TRUE(nbase::CreateDirectories(global_dir_));
  WriteGlobalConfig(app_names::kUdid, L"dev-1");
  EXPECT_EQ(ReadGlobalConfig(app_names::kUdid), L"dev-1");
  EXPECT_TRUE(nbase::FilePathIsExist(global_dir_ + "config.ini", false));
}

TEST_F(SettingsTest, UserAndGlobalFilesAreIndependent) {
  ASSERT_TRUE(nbase::CreateDirectories(global_dir_));
  std::string user_dir = global_dir_ + "acc1/";
  ASSERT_TRUE(nbase::CreateDirectories(user_dir));

  // Not logged in: the per-account file does not exist for the program.
  WriteUserConfig(app_names::kRoomTitle, L"ignored");
  EXPECT_EQ(ReadUserConfig(app_names::kRoomTitle), L"");

  SetUserConfigDir(nbase::UTF8ToWide(user_dir));
  WriteUserConfig(app_names::kRoomTitle, L"我的房间");
  WriteGlobalConfig(app_names::kRoomTitle, L"global");
  EXPECT_EQ(ReadUserConfig(app_names::kRoomTitle), L"我的房间");
  EXPECT_EQ(ReadGlobalConfig(app_names::kRoomTitle), L"global");
  EXPECT_EQ(ReadUserConfig(app_names::kMusicPlayerPath), L"");

  std::wstring long_value(300, L'x');
  WriteUserConfig(app_names::kMusicPlayerPath, long_value);
  // A read returns at most 255 characters, so the 300 written come back cut.
  EXPECT_EQ(ReadUserConfig(app_names::kMusicPlayerPath), long_value.substr(0, 255));
}

TEST_F(SettingsTest, ReadOnlyOrDamagedFileGivesDefaultsAndLoggedError) {
  ASSERT_TRUE(nbase::CreateDirectories(global_dir_));
  std::string path = global_dir_ + "config.ini";
  WriteGlobalConfig(app_names::kQuitType, L"exit");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  testing::internal::CaptureStdout();
  WriteGlobalConfig(app_names::kQuitType, L"leave");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("write setting quit_type"), std::string::npos) << out;
  EXPECT_EQ(ReadGlobalConfig(app_names::kQuitType), L"exit");
  // Writing is allowed again so that the next step can replace the content.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

  // The explicit length is needed because the content begins with a NUL, which would otherwise end
  // the string at once. Damaged content reads as unset, and the next write must still produce a
  // file that can be read back.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("\0\x01[General\n=\xFF", 12);
  EXPECT_EQ(ReadGlobalConfig(app_names::kQuitType), L"");
  WriteGlobalConfig(app_names::kQuitType, L"mini_size");
  EXPECT_EQ(ReadGlobalConfig(app_names::kQuitType), L"mini_size");
}

// Run as an ordinary user, since the superuser reads any file.
TEST_F(SettingsTest, UnreadableFileReadsEmptyAndIsNotReplaced) {
  ASSERT_TRUE(nbase::CreateDirectories(global_dir_));
  const std::string path = global_dir_ + "config.ini";
  WriteGlobalConfig(app_names::kMsgSwitch, L"1");
  talvo_test::RunUnprivileged(dir_.path(), [&] {
    // Mode 0200 lets the owner write but not read. A write that went ahead here could not know the
    // existing settings and would lose them, so it has to be refused and logged.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    EXPECT_EQ(ReadGlobalConfig(app_names::kMsgSwitch), L"");
    testing::internal::CaptureStdout();
    WriteGlobalConfig(app_names::kQuitType, L"exit");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("write setting quit_type"), std::string::npos) << out;
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // With reading allowed again, the earlier setting is still there and the refused one has left
    // no trace.
    EXPECT_EQ(ReadGlobalConfig(app_names::kMsgSwitch), L"1");
    EXPECT_EQ(ReadGlobalConfig(app_names::kQuitType), L"");
  });
}

}  // namespace
