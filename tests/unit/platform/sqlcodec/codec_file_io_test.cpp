// A database file of the codec VFS driven directly, the way SQLite drives it: whole pages at
// page offsets, and small reads of the header. Writing the plain vector file's pages must
// give the original-form vector byte for byte; reading either stored form must give the
// plain file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/sqlcodec/codec.h"
#include "platform/sqlcodec/codec_keys.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr int kPageSize = 4096;

// One open main-database file of the codec VFS, keyed with the vectors' key.
class CodecDatabaseFile {
 public:
  explicit CodecDatabaseFile(const std::string& path) {
    sqlcodec::RegisterCodecVfs();
    vfs_ = sqlite3_vfs_find(sqlcodec::kVfsName);
    if (!vfs_) return;
    // The VFS below reads URI parameters after the name, so it must be a name SQLite made.
    name_ = sqlite3_create_filename(path.c_str(), "", "", 0, nullptr);
    storage_ = std::make_unique<std::max_align_t[]>(vfs_->szOsFile / sizeof(std::max_align_t) + 1);
    file_ = reinterpret_cast<sqlite3_file*>(storage_.get());
    const int flags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (vfs_->xOpen(vfs_, name_, file_, flags, nullptr) != SQLITE_OK) {
      file_ = nullptr;
      return;
    }
    sqlcodec::FileKeys keys;
    keys.read_key = keys.write_key = sqlcodec::DeriveDatabaseKey(kVectorKey);
    if (file_->pMethods->xFileControl(file_, sqlcodec::kFcntlSetKeys, &keys) != SQLITE_OK) {
      Close();
    }
  }
  ~CodecDatabaseFile() {
    Close();
    sqlite3_free_filename(name_);
  }
  CodecDatabaseFile(const CodecDatabaseFile&) = delete;
  CodecDatabaseFile& operator=(const CodecDatabaseFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  int Write(const std::string& bytes, sqlite3_int64 offset) {
    return file_->pMethods->xWrite(file_, bytes.data(), static_cast<int>(bytes.size()), offset);
  }
  int Read(std::string& bytes, sqlite3_int64 offset) {
    return file_->pMethods->xRead(file_, bytes.data(), static_cast<int>(bytes.size()), offset);
  }

 private:
  void Close() {
    if (file_) file_->pMethods->xClose(file_);
    file_ = nullptr;
  }

  sqlite3_vfs* vfs_ = nullptr;
  sqlite3_filename name_ = nullptr;
  std::unique_ptr<std::max_align_t[]> storage_;
  sqlite3_file* file_ = nullptr;
};

TEST(CodecFileIoTest, WritingThePlainPagesGivesTheOriginalFormFileByteForByte) {
  const std::string plain = ReadFile(VectorsDir() + kPlainDb);
  ASSERT_FALSE(plain.empty());
  ASSERT_EQ(plain.size() % kPageSize, 0u);
  ScopedTempDir dir;
  const std::string path = dir.path() + "written.db";
  {
    CodecDatabaseFile file(path);
    ASSERT_TRUE(file.is_open());
    for (size_t offset = 0; offset < plain.size(); offset += kPageSize) {
      ASSERT_EQ(file.Write(plain.substr(offset, kPageSize), offset), SQLITE_OK) << offset;
    }
  }
  EXPECT_TRUE(ReadFile(path) == ReadFile(VectorsDir() + kOriginalFormDb));
}

TEST(CodecFileIoTest, ReadingEitherStoredFormGivesThePlainFile) {
  const std::string plain = ReadFile(VectorsDir() + kPlainDb);
  ASSERT_FALSE(plain.empty());
  for (const char* name : {kOriginalFormDb, kLaterFormDb}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    CodecDatabaseFile file(CopyVector(name, dir.path()));
    ASSERT_TRUE(file.is_open());
    std::string pages(plain.size(), '\0');
    for (size_t offset = 0; offset < plain.size(); offset += kPageSize) {
      std::string page(kPageSize, '\0');
      ASSERT_EQ(file.Read(page, offset), SQLITE_OK) << offset;
      pages.replace(offset, kPageSize, page);
    }
    EXPECT_TRUE(pages == plain);
    // SQLite's own small reads: the 100-byte header, and the change counter.
    std::string header(100, '\0');
    ASSERT_EQ(file.Read(header, 0), SQLITE_OK);
    EXPECT_EQ(header, plain.substr(0, 100));
    std::string counter(16, '\0');
    ASSERT_EQ(file.Read(counter, 24), SQLITE_OK);
    EXPECT_EQ(counter, plain.substr(24, 16));
  }
}

}  // namespace
