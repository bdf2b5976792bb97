// A transaction across an encrypted database and an attached one, cut off right after its
// commit point: the encrypted database's journal names the super-journal, which is gone, so
// the commit stands in both databases. The super-journal's name is written into the journal
// as a record of its own, which must not be taken for a page image even when the name is
// exactly as long as one. Uses the spy VFS below the codec, so it lives in the disk-writes
// binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/sqlcodec/page_cipher.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/spy_vfs.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kKey[] = "super journal key";
// SQLite names the super-journal after the main database's full path plus 12 characters.
constexpr size_t kSuperJournalSuffix = 12;

// A path to a new file in `root` exactly `length` characters long, through padding folders.
std::string PathOfLength(const std::string& root, size_t length) {
  std::string folder = root;
  constexpr size_t kSegment = 100;
  while (length - folder.size() > kSegment + 8) {
    folder += std::string(kSegment, 'd') + "/";
    mkdir(folder.c_str(), 0700);
  }
  return folder + std::string(length - folder.size() - 3, 'm') + ".db";
}

void CreateTable(const std::string& path, const std::string& key, const char* table) {
  DbPtr db = OpenWithKey(path, key);
  ASSERT_EQ(Exec(db.get(), std::string("CREATE TABLE ") + table + "(a INTEGER)"), SQLITE_OK);
  ASSERT_EQ(Exec(db.get(), std::string("INSERT INTO ") + table + " VALUES (1)"), SQLITE_OK);
}

DbPtr OpenBoth(const std::string& main, const std::string& attached) {
  DbPtr db = OpenWithKey(main, kKey);
  EXPECT_EQ(Exec(db.get(), "ATTACH DATABASE '" + attached + "' AS other"), SQLITE_OK);
  return db;
}

// In a child process: commits one row to each database and is killed as SQLite deletes the
// first journal, after the super-journal is gone.
[[noreturn]] void CommitAndDieAfterTheCommitPoint(const std::string& main,
                                                  const std::string& attached) {
  DbPtr db = OpenBoth(main, attached);
  spy_vfs::KillBeforeJournalDelete();
  Exec(db.get(), "BEGIN; INSERT INTO t VALUES (2); INSERT INTO other.u VALUES (2); COMMIT");
  _exit(1);  // reaching here means the commit deleted no journal
}

TEST(CodecSuperJournalTest, ACommitAcrossDatabasesStandsAfterACrashPastItsCommitPoint) {
  ASSERT_TRUE(spy_vfs::InstallUnderTheCodec());
  // Super-journal names of an ordinary length and of exactly a page image's length.
  for (const size_t name_length : {size_t{200}, size_t{sqlcodec::kMinPageSize}}) {
    SCOPED_TRACE(name_length);
    ScopedTempDir dir;
    const std::string root = std::filesystem::canonical(dir.path()).string() + "/";
    const std::string main = PathOfLength(root, name_length - kSuperJournalSuffix);
    const std::string attached = root + "attached.db";
    CreateTable(main, kKey, "t");
    CreateTable(attached, "", "u");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) CommitAndDieAfterTheCommitPoint(main, attached);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not cut off mid-commit";
    ASSERT_TRUE(std::filesystem::exists(main + "-journal"));

    DbPtr db = OpenBoth(main, attached);
    EXPECT_EQ(QueryText(db.get(), "SELECT group_concat(a) FROM t"), "1,2");
    EXPECT_EQ(QueryText(db.get(), "SELECT group_concat(a) FROM other.u"), "1,2");
    EXPECT_EQ(QueryText(db.get(), "PRAGMA integrity_check"), "ok");
  }
}

}  // namespace
