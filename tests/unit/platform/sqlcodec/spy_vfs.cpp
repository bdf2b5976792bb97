/*
 * Passes SQLite's file calls on to the "unix" VFS while counting writes, searching them for a
 * marker and, on request, failing one write or killing the process. SpyOpen pairs each SpyFile
 * with the real file behind it, and the other file methods reach that one through Real. Recording
 * state and the failure countdown are shared by all files and guarded by g_mutex. Only files
 * opened through the spy are seen, so InstallUnderTheCodec has to come before the first database
 * is opened.
 */
#include "unit/platform/sqlcodec/spy_vfs.h"

#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <string_view>

#include "platform/sqlcodec/codec.h"

namespace spy_vfs {
namespace {

// Null until MakeSpyVfs has run; the open and delete hooks rely on it.
sqlite3_vfs* g_unix = nullptr;
std::mutex g_mutex;
std::string g_marker;
int g_writes = 0;
int g_marked_flags = 0;
int g_main_writes_until_failure = 0;
// Atomic because SpyDelete reads it without taking g_mutex.
std::atomic<bool> g_kill_before_journal_delete{false};

// `base` must stay the first member: SQLite only knows the sqlite3_file pointer, and the methods
// cast it back to SpyFile.
struct SpyFile {
  sqlite3_file base;
  int kind_flags;
  sqlite3_file* real;
};

// Masks out access flags such as read-write and create, leaving only what kind of file it is.
constexpr int kKindFlags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB |
                           SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_TEMP_JOURNAL |
                           SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<SpyFile*>(file)->real; }

// A write that is made to fail is still counted and searched first. The marker is found only when
// it lies whole within one write.
int SpyWrite(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  const int kind = reinterpret_cast<SpyFile*>(file)->kind_flags;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_writes;
    // An empty marker would be found in every write and flag every file.
    if (!g_marker.empty() &&
        std::string_view(static_cast<const char*>(data), size).find(g_marker) !=
            std::string_view::npos) {
      g_marked_flags |= kind;
    }
    // The kind is tested first, so journal writes do not use up the countdown. With a count of 2,
    // the first database write takes it to 1 and goes through, the second takes it to 0 and fails,
    // and later ones stop at the > 0 test.
    if ((kind & SQLITE_OPEN_MAIN_DB) && g_main_writes_until_failure > 0 &&
        --g_main_writes_until_failure == 0) {
      return SQLITE_IOERR_WRITE;
    }
  }
  return Real(file)->pMethods->xWrite(Real(file), data, size, offset);
}

int SpyClose(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
int SpyRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xRead(Real(f), d, n, o);
}
int SpyTruncate(sqlite3_file* f, sqlite3_int64 n) {
  return Real(f)->pMethods->xTruncate(Real(f), n);
}
int SpySync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int SpyFileSize(sqlite3_file* f, sqlite3_int64* n) {
  return Real(f)->pMethods->xFileSize(Real(f), n);
}
int SpyLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int SpyUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int SpyCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int SpyFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SpySectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int SpyDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1: no shared memory and no memory mapping, neither of which the codec uses.
const sqlite3_io_methods kSpyMethods = {
    1,           SpyClose,       SpyRead,          SpyWrite,
    SpyTruncate, SpySync,        SpyFileSize,      SpyLock,
    SpyUnlock,   SpyCheckReservedLock, SpyFileControl, SpySectorSize,
    SpyDeviceCharacteristics,
};

int SpyOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* spy = reinterpret_cast<SpyFile*>(file);
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
  // file is open.
  spy->base.pMethods = nullptr;
  spy->kind_flags = flags & kKindFlags;
  // The real file lies directly behind the SpyFile in the same allocation; MakeSpyVfs asks for the
  // room through szOsFile.
  spy->real = reinterpret_cast<sqlite3_file*>(spy + 1);
  const int rc = g_unix->xOpen(g_unix, name, spy->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    // SQLite will not call SpyClose for this file, so a real file that did set its methods has to
    // be closed here.
    if (spy->real->pMethods) spy->real->pMethods->xClose(spy->real);
    return rc;
  }
  spy->base.pMethods = &kSpyMethods;
  return SQLITE_OK;
}

int SpyDelete(sqlite3_vfs*, const char* name, int sync_dir) {
  constexpr std::string_view kJournalSuffix = "-journal";
  if (g_kill_before_journal_delete && std::string_view(name).ends_with(kJournalSuffix)) {
    // SIGKILL cannot be caught, so no destructor or SQLite cleanup runs and the journal stays on
    // disk.
    raise(SIGKILL);
  }
  return g_unix->xDelete(g_unix, name, sync_dir);
}

sqlite3_vfs MakeSpyVfs() {
  g_unix = sqlite3_vfs_find("unix");
  sqlite3_vfs vfs = *g_unix;  // all but opening and deleting files goes straight to "unix"
  vfs.pNext = nullptr;
  vfs.zName = kName;
  vfs.szOsFile = static_cast<int>(sizeof(SpyFile)) + g_unix->szOsFile;
  vfs.xOpen = SpyOpen;
  vfs.xDelete = SpyDelete;
  vfs.iVersion = 1;
  return vfs;
}

}  // namespace

bool InstallUnderTheCodec() {
  // Static because SQLite keeps the pointer to a registered VFS, so the object has to outlive
  // every connection.
  static sqlite3_vfs spy = MakeSpyVfs();
  static const bool installed =
      sqlite3_vfs_register(&spy, 1) == SQLITE_OK && sqlcodec::RegisterCodecVfs();
  return installed;
}

// Leaves the failure countdown and the kill switch as they are.
void StartRecording(const std::string& marker) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_marker = marker;
  g_writes = 0;
  g_marked_flags = 0;
}

int Writes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_writes;
}

int MarkedFileKinds() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_marked_flags;
}

void FailMainDatabaseWrite(int count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_main_writes_until_failure = count;
}

void KillBeforeJournalDelete() { g_kill_before_journal_delete = true; }

}  // namespace spy_vfs
