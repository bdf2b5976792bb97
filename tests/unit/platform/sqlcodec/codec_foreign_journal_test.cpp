// Hot rollback journals that other implementations of the page cipher left behind, made by
// the independent generator in tests/data/sqlcodec_journals: whichever convention their
// record checksums follow (over the stored, encrypted image or over the plain page) and
// whichever form page 1 is stored in, opening the database rolls the cut-off transaction back.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "scoped_temp_dir.h"
#include "source_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kFixtureKey[] = "talvo-journal-fixture-key";
constexpr char kSelectAll[] = "SELECT a, b FROM t ORDER BY a";

struct JournalCase {
  const char* stem;
  // Journals whose checksums cover the encrypted image verify without the key, so even a
  // wrong key puts the old pages back byte for byte; the others cannot be checked without it.
  bool checksum_over_plain_page;

  friend void PrintTo(const JournalCase& c, std::ostream* out) { *out << c.stem; }
};

const JournalCase kCases[] = {
    {"encrypted-checksum-original-form", false},
    {"encrypted-checksum-later-form", false},
    {"plain-checksum-original-form", true},
    {"plain-checksum-later-form", true},
};

std::string FixtureDir() { return talvo_test::SourceDir() + "/tests/data/sqlcodec_journals/"; }

std::string CopyFixture(const std::string& name, const std::string& folder) {
  const std::string path = folder + name;
  WriteFile(path, ReadFile(FixtureDir() + name));
  return path;
}

// The rows before the cut-off transaction, as SQLite itself wrote them in the clear.
std::vector<Row> RowsBefore() {
  ScopedTempDir dir;
  DbPtr db = OpenWithKey(CopyFixture("before.db", dir.path()), "");
  std::vector<Row> rows;
  EXPECT_EQ(ReadRows(db.get(), kSelectAll, rows), SQLITE_DONE);
  EXPECT_EQ(rows.size(), 300u);
  return rows;
}

class ForeignJournalTest : public ::testing::TestWithParam<JournalCase> {
 protected:
  void SetUp() override {
    db_path_ = CopyFixture(std::string(GetParam().stem) + ".db", dir_.path());
    CopyFixture(std::string(GetParam().stem) + ".db-journal", dir_.path());
    ASSERT_FALSE(ReadFile(journal_path()).empty());
  }

  std::string journal_path() const { return db_path_ + "-journal"; }

  void ExpectRolledBack() {
    DbPtr db = OpenWithKey(db_path_, kFixtureKey);
    std::vector<Row> rows;
    ASSERT_EQ(ReadRows(db.get(), kSelectAll, rows), SQLITE_DONE);
    EXPECT_EQ(rows, RowsBefore());
    EXPECT_EQ(QueryText(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(journal_path())) << "the journal was played back whole";
  }

  ScopedTempDir dir_;
  std::string db_path_;
};

TEST_P(ForeignJournalTest, TheDatabaseWithoutItsJournalIsNotTheOldOne) {
  // Proves the fixture: changed pages reached the file, so only the journal gives the old rows.
  ScopedTempDir other;
  const std::string path = other.path() + "alone.db";
  WriteFile(path, ReadFile(db_path_));
  DbPtr db = OpenWithKey(path, kFixtureKey);
  std::vector<Row> rows;
  const int rc = ReadRows(db.get(), kSelectAll, rows);
  EXPECT_TRUE(rc != SQLITE_DONE || rows != RowsBefore());
}

TEST_P(ForeignJournalTest, OpeningRollsTheTransactionBack) { ExpectRolledBack(); }

TEST_P(ForeignJournalTest, AWrongKeyFirstLosesNothing) {
  const std::string database = ReadFile(db_path_);
  const std::string journal = ReadFile(journal_path());
  {
    DbPtr db = OpenWithKey(db_path_, "not the key");
    std::vector<Row> rows;
    EXPECT_EQ(ReadRows(db.get(), kSelectAll, rows), SQLITE_NOTADB);
  }
  if (GetParam().checksum_over_plain_page) {
    // No record verifies under that key, so none was put back and the journal stays. SQLite
    // only cut the file back to its size before the transaction, which needs no key.
    const size_t size_before = ReadFile(FixtureDir() + "before.db").size();
    EXPECT_TRUE(ReadFile(db_path_) == database.substr(0, size_before));
    EXPECT_TRUE(ReadFile(journal_path()) == journal);
  }
  ExpectRolledBack();
}

INSTANTIATE_TEST_SUITE_P(AllConventions, ForeignJournalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JournalCase>& info) {
                           std::string name = info.param.stem;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
