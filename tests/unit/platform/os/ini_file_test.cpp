#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/os/ini_file.h"
#include "run_unprivileged.h"
#include "scoped_temp_dir.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& key) { return nos::ReadIniString(path_, "General", key); }
  bool Write(const std::string& key, const std::string& value) {
    return nos::WriteIniString(path_, "General", key, value);
  }
  std::string Contents() { return nbase::ReadFileToString(path_).value_or("<missing>"); }

  ScopedTempDir dir_;
  std::string path_ = dir_.path() + "config.ini";
};

TEST_F(IniFileTest, AbsentReadsEmptyAndWritesReadBack) {
  EXPECT_EQ(Read("UDID"), "");  // no file yet
  ASSERT_TRUE(Write("UDID", "abc"));
  EXPECT_EQ(Contents(), "[General]\nUDID=abc\n");
  EXPECT_EQ(Read("UDID"), "abc");
  EXPECT_EQ(Read("udid"), "abc");  // key names ignore ASCII case
  EXPECT_EQ(Read("Other"), "");
  EXPECT_EQ(nos::ReadIniString(path_, "Elsewhere", "UDID"), "");

  ASSERT_TRUE(Write("UDID", "def"));
  ASSERT_TRUE(Write("msg_switch", "1"));
  EXPECT_EQ(Contents(), "[General]\nUDID=def\nmsg_switch=1\n");
}

TEST_F(IniFileTest, KeepsOtherSectionsCommentsAndLineEnds) {
  std::ofstream(path_) << "; note\r\n[Other]\r\nUDID=other\r\n\r\n[general]\r\nA = 1\r\n\r\n[Tail]\r\nB=2\r\n";
  EXPECT_EQ(Read("A"), "1");
  EXPECT_EQ(Read("UDID"), "");
  ASSERT_TRUE(Write("A", "x"));
  ASSERT_TRUE(Write("C", "3"));
  EXPECT_EQ(Contents(),
            "; note\r\n[Other]\r\nUDID=other\r\n\r\n[general]\r\nA=x\r\nC=3\n\r\n[Tail]\r\nB=2\r\n");
  EXPECT_EQ(Read("C"), "3");
  EXPECT_EQ(nos::ReadIniString(path_, "Tail", "B"), "2");
}

// Editors on the program's home system save "config.ini" with a UTF-8 byte-order mark, which
// then stands before the first section's name.
TEST_F(IniFileTest, FileWithAByteOrderMarkKeepsItsFirstSection) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string contents;
    std::string after_write;  // the file once "A" is set to "x" and "N" to "new"
  } cases[] = {
      {"LF", bom + "[General]\nA=1\n", bom + "[General]\nA=x\nN=new\n"},
      {"CRLF", bom + "[General]\r\nA=1\r\n", bom + "[General]\r\nA=x\r\nN=new\n"},
      {"blank before the header", bom + " [General]\nA=1\n", bom + " [General]\nA=x\nN=new\n"},
      {"other section first", bom + "[Other]\nA=0\n[General]\nA=1\n",
       bom + "[Other]\nA=0\n[General]\nA=x\nN=new\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.contents;
    EXPECT_EQ(Read("A"), "1") << c.name;
    ASSERT_TRUE(Write("A", "x")) << c.name;
    ASSERT_TRUE(Write("N", "new")) << c.name;
    EXPECT_EQ(Contents(), c.after_write) << c.name;
    EXPECT_EQ(Read("A"), "x") << c.name;
  }
  // A mark anywhere but at the start is part of the text.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << "[Other]\n" + bom + "[General]\nA=1\n";
  EXPECT_EQ(Read("A"), "");
}

TEST_F(IniFileTest, ReadsAreCappedAt255Utf16Units) {
  struct Case {
    std::wstring value;
    std::wstring expected;
  } cases[] = {
      {std::wstring(300, L'a'), std::wstring(255, L'a')},
      {std::wstring(300, L'中'), std::wstring(255, L'中')},
      {std::wstring(255, L'b'), std::wstring(255, L'b')},
      // 254 units, then an astral character (two units) that would not fit whole.
      {std::wstring(254, L'c') + static_cast<wchar_t>(0x1F600), std::wstring(254, L'c')},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write("k", nbase::WideToUTF8(c.value)));
    EXPECT_EQ(nbase::UTF8ToWide(Read("k")), c.expected);
    // The whole value is stored.
    EXPECT_NE(Contents().find(nbase::WideToUTF8(c.value)), std::string::npos);
  }
}

TEST_F(IniFileTest, ValuesCannotInjectLinesAndBadKeysAreRefused) {
  ASSERT_TRUE(Write("room_title", "x\n[General]\nUDID=evil"));
  EXPECT_EQ(Read("UDID"), "");
  EXPECT_EQ(Read("room_title"), "x [General] UDID=evil");
  for (const char* key : {"", "  ", "a=b", "a\nb", "[x"}) EXPECT_FALSE(Write(key, "v")) << key;
}

TEST_F(IniFileTest, MissingFolderReadOnlyAndUnreadableFilesChangeNothing) {
  std::string missing = dir_.path() + "nope/config.ini";
  EXPECT_FALSE(nos::WriteIniString(missing, "General", "k", "v"));
  EXPECT_FALSE(nbase::FilePathIsExist(dir_.path() + "nope", true));

  ASSERT_TRUE(Write("k", "v"));
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  EXPECT_FALSE(Write("k", "w"));
  EXPECT_EQ(Read("k"), "v");
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);

  // A folder where the file should be: neither a read nor a write can use it.
  std::string folder = dir_.path() + "dir.ini";
  ASSERT_TRUE(nbase::CreateDirectories(folder));
  EXPECT_EQ(nos::ReadIniString(folder, "General", "k"), "");
  EXPECT_FALSE(nos::WriteIniString(folder, "General", "k", "v"));
}

// Run as an ordinary user, since the superuser reads and writes any file.
TEST_F(IniFileTest, UnreadableFileAndReadOnlyFolderChangeNothing) {
  ASSERT_TRUE(Write("k", "v"));
  const std::string locked_dir = dir_.path() + "locked/";
  ASSERT_TRUE(nbase::CreateDirectories(locked_dir));
  const std::string locked = locked_dir + "config.ini";
  ASSERT_TRUE(nos::WriteIniString(locked, "General", "k", "v"));
  talvo_test::RunUnprivileged(dir_.path(), [&] {
    // Write-only: a write must not replace what it could not read.
    ASSERT_EQ(::chmod(path_.c_str(), 0200), 0);
    EXPECT_EQ(Read("k"), "");
    EXPECT_FALSE(Write("k", "w"));
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(Read("k"), "v");

    // No temporary file can be made beside the file: the write fails and leaves it whole.
    ASSERT_EQ(::chmod(locked_dir.c_str(), 0500), 0);
    EXPECT_FALSE(nos::WriteIniString(locked, "General", "k", "w"));
    EXPECT_FALSE(nos::WriteIniString(locked_dir + "new.ini", "General", "k", "w"));
    EXPECT_EQ(nos::ReadIniString(locked, "General", "k"), "v");
    EXPECT_FALSE(nbase::FilePathIsExist(locked_dir + "new.ini", false));
  });
}

TEST_F(IniFileTest, BinaryGarbageReadsEmptyAndCanBeWrittenOver) {
  std::ofstream(path_, std::ios::binary) << std::string("\x00\xFF\xFE[Gen\x01=\n=\n", 13);
  EXPECT_EQ(Read("k"), "");
  ASSERT_TRUE(Write("k", "v"));
  EXPECT_EQ(Read("k"), "v");
}

TEST_F(IniFileTest, ConcurrentWritersLoseNothingAndLeaveNoTemporaryFiles) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) Write("k" + std::to_string(t) + "_" + std::to_string(i), "v");
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Read("k" + std::to_string(t) + "_" + std::to_string(i)), "v");
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
