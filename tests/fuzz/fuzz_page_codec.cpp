// The page codec's readers on files of any content: an encrypted database and its rollback
// journal as the program opens them (the codec's file system, the key, a first read), so the
// first page's two forms, the page-size probe, every page read and the journal's playback with
// both checksum conventions see what a damaged or hostile file holds. The input is the
// database's length (4 bytes, little-endian, bounded by the input), the database, then the
// journal (none when empty).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/sqlcodec/codec.h"

namespace {

constexpr char kKey[] = "fuzz-key";
// A journal's header may claim any original size, and playing it back grows the file to
// that many pages (sparse); the check then allocates and clears a bit per page, up to 512 MiB,
// which on a busy machine outlasts the run's time limit. SQLite reports such an allocation as
// out of memory under this bound, so every run stays small.
constexpr sqlite3_int64 kSqliteHeapLimit = 16 << 20;

const std::string& DatabasePath() {
  static const std::string path = [] {
    const std::string dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_page_codec." + std::to_string(::getpid()) + ".db";
  }();
  return path;
}

void Write(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Ignore(void*, int, char**, char**) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const bool registered = [] {
    sqlite3_hard_heap_limit64(kSqliteHeapLimit);
    return sqlcodec::RegisterCodecVfs();
  }();
  if (!registered) std::abort();
  const std::uint32_t length = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24;
  const std::string_view rest = talvo_fuzz::Text(data + 4, size - 4);
  const std::string_view database = rest.substr(0, length);
  const std::string_view journal = rest.substr(database.size());
  const std::string& path = DatabasePath();
  const std::string journal_path = path + "-journal";
  Write(path, database);
  if (journal.empty()) {
    std::remove(journal_path.c_str());
  } else {
    Write(journal_path, journal);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) == SQLITE_OK &&
      sqlcodec::Key(db, kKey, sizeof kKey - 1) == SQLITE_OK) {
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", Ignore, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA quick_check", Ignore, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  std::remove(journal_path.c_str());
  std::remove(path.c_str());
  return 0;
}
