// The codec VFS: every call goes to the VFS that was the default before, with reads and
// writes passed through codec_file.cpp on the way.
#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/sqlcodec/codec.h"
#include "platform/sqlcodec/codec_file.h"

namespace sqlcodec {
namespace {

// What SQLite allocates for a file: this handle, then our CodecFile, then the real file.
struct FileHandle {
  sqlite3_file base;  // first, so SQLite's pointer is ours
  CodecFile* codec;
};

constexpr size_t AlignUp(size_t n) { return (n + 15) & ~static_cast<size_t>(15); }
constexpr size_t kCodecOffset = AlignUp(sizeof(FileHandle));
constexpr size_t kRealOffset = kCodecOffset + AlignUp(sizeof(CodecFile));

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

// Open database files by the name pointer SQLite gave their xOpen; a journal's name leads
// back to that same pointer (sqlite3_filename_database), so a journal finds the keys and the
// file of exactly the connection it belongs to.
struct OpenDatabase {
  std::weak_ptr<FileKeys> keys;
  sqlite3_file* real = nullptr;
};
std::mutex g_open_databases_mutex;
std::unordered_map<const char*, OpenDatabase> g_open_databases;

OpenDatabase FindDatabase(const char* journal_name) {
  const char* database = sqlite3_filename_database(journal_name);
  std::lock_guard<std::mutex> lock(g_open_databases_mutex);
  auto it = g_open_databases.find(database);
  return it == g_open_databases.end() ? OpenDatabase{} : it->second;
}

CodecFile& Codec(sqlite3_file* file) { return *reinterpret_cast<FileHandle*>(file)->codec; }
sqlite3_file* Real(sqlite3_file* file) { return Codec(file).real; }

// ---- io methods ----

int IoClose(sqlite3_file* file) {
  auto* handle = reinterpret_cast<FileHandle*>(file);
  CodecFile* codec = handle->codec;
  const int rc = codec->real->pMethods ? codec->real->pMethods->xClose(codec->real) : SQLITE_OK;
  if (codec->kind == FileKind::kDatabase) {
    std::lock_guard<std::mutex> lock(g_open_databases_mutex);
    g_open_databases.erase(codec->database_name);
  } else if (codec->kind == FileKind::kJournal && codec->keys) {
    codec->keys->restoring = false;
  }
  codec->~CodecFile();
  handle->codec = nullptr;
  handle->base.pMethods = nullptr;
  return rc;
}

int IoRead(sqlite3_file* file, void* data, int size, sqlite3_int64 offset) {
  CodecFile& codec = Codec(file);
  auto* bytes = static_cast<uint8_t*>(data);
  switch (codec.kind) {
    case FileKind::kDatabase: return ReadDatabase(codec, bytes, size, offset);
    case FileKind::kJournal: return ReadJournal(codec, bytes, size, offset);
    case FileKind::kTemporary: return ReadTemporary(codec, bytes, size, offset);
    default: return codec.real->pMethods->xRead(codec.real, data, size, offset);
  }
}

int IoWrite(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  CodecFile& codec = Codec(file);
  const auto* bytes = static_cast<const uint8_t*>(data);
  switch (codec.kind) {
    case FileKind::kDatabase: return WriteDatabase(codec, bytes, size, offset);
    case FileKind::kJournal: return WriteJournal(codec, bytes, size, offset);
    case FileKind::kTemporary: return WriteTemporary(codec, bytes, size, offset);
    default: return codec.real->pMethods->xWrite(codec.real, data, size, offset);
  }
}

int IoTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int IoSync(sqlite3_file* file, int flags) { return Real(file)->pMethods->xSync(Real(file), flags); }
int IoFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Real(file)->pMethods->xFileSize(Real(file), size);
}
int IoLock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int IoUnlock(sqlite3_file* file, int level) {
  return Real(file)->pMethods->xUnlock(Real(file), level);
}
int IoCheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

extern const sqlite3_io_methods kIoMethods;
extern const sqlite3_io_methods kKeyedIoMethods;

int IoFileControl(sqlite3_file* file, int op, void* arg) {
  CodecFile& codec = Codec(file);
  if (op == kFcntlSetKeys || op == kFcntlGetKeys) {
    if (codec.kind != FileKind::kDatabase) return SQLITE_NOTFOUND;
    auto* keys = static_cast<FileKeys*>(arg);
    if (op == kFcntlSetKeys) {
      *codec.keys = *keys;
      const bool keyed = keys->read_key || keys->write_key;
      file->pMethods = keyed ? &kKeyedIoMethods : &kIoMethods;
    } else {
      *keys = *codec.keys;
    }
    return SQLITE_OK;
  }
  return codec.real->pMethods->xFileControl(codec.real, op, arg);
}

int IoSectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int IoDeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

bool HasShm(sqlite3_file* file) {
  return Real(file)->pMethods->iVersion >= 2 && Real(file)->pMethods->xShmMap;
}
int IoShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  if (!HasShm(file)) return SQLITE_IOERR_SHMMAP;
  return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}
int IoShmLock(sqlite3_file* file, int offset, int n, int flags) {
  if (!HasShm(file)) return SQLITE_IOERR_SHMLOCK;
  return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void IoShmBarrier(sqlite3_file* file) {
  if (HasShm(file)) Real(file)->pMethods->xShmBarrier(Real(file));
}
int IoShmUnmap(sqlite3_file* file, int delete_flag) {
  if (!HasShm(file)) return SQLITE_OK;
  return Real(file)->pMethods->xShmUnmap(Real(file), delete_flag);
}

// Version 2: no memory-mapped reads, which would hand SQLite the encrypted bytes.
const sqlite3_io_methods kIoMethods = {
    2,           IoClose,         IoRead,      IoWrite,        IoTruncate,
    IoSync,      IoFileSize,      IoLock,      IoUnlock,       IoCheckReservedLock,
    IoFileControl, IoSectorSize,  IoDeviceCharacteristics,     IoShmMap,
    IoShmLock,   IoShmBarrier,    IoShmUnmap,  nullptr,        nullptr,
};
// A keyed database: version 1, without shared memory, so SQLite keeps it out of WAL mode
// (a WAL would hold its pages in clear) and "PRAGMA journal_mode=WAL" leaves it as it is.
const sqlite3_io_methods kKeyedIoMethods = {
    1,           IoClose,         IoRead,      IoWrite,        IoTruncate,
    IoSync,      IoFileSize,      IoLock,      IoUnlock,       IoCheckReservedLock,
    IoFileControl, IoSectorSize,  IoDeviceCharacteristics,     nullptr,
    nullptr,     nullptr,         nullptr,     nullptr,        nullptr,
};

// ---- vfs ----

FileKind KindOf(const char* name, int flags) {
  if (name == nullptr) return FileKind::kTemporary;
  if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
               SQLITE_OPEN_TRANSIENT_DB)) {
    return FileKind::kTemporary;
  }
  if (flags & SQLITE_OPEN_MAIN_DB) return FileKind::kDatabase;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return FileKind::kJournal;
  if (flags & SQLITE_OPEN_WAL) return FileKind::kWal;
  return FileKind::kPassThrough;
}

// Sets up the codec side of a file; SQLITE_OK or why the file must not be opened.
int PrepareCodec(CodecFile& codec, const char* name, int flags) {
  codec.kind = KindOf(name, flags);
  switch (codec.kind) {
    case FileKind::kDatabase:
      codec.keys = std::make_shared<FileKeys>();
      codec.cipher = std::make_unique<PageCipher>();
      return SQLITE_OK;
    case FileKind::kJournal: {
      // SQLite closes a journal before its database, so the database file outlives it.
      const OpenDatabase database = FindDatabase(name);
      codec.keys = database.keys.lock();
      codec.database = database.real;
      codec.cipher = std::make_unique<PageCipher>();
      return SQLITE_OK;
    }
    case FileKind::kWal: {
      std::shared_ptr<FileKeys> keys = FindDatabase(name).keys.lock();
      return keys && (keys->read_key || keys->write_key) ? SQLITE_CANTOPEN : SQLITE_OK;
    }
    case FileKind::kTemporary:
      codec.temp_cipher = std::make_unique<TempFileCipher>();
      return SQLITE_OK;
    case FileKind::kPassThrough:
      return SQLITE_OK;
  }
  return SQLITE_OK;
}

int VfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* handle = reinterpret_cast<FileHandle*>(file);
  handle->base.pMethods = nullptr;
  auto* bytes = reinterpret_cast<char*>(file);
  auto* codec = new (bytes + kCodecOffset) CodecFile();
  codec->real = reinterpret_cast<sqlite3_file*>(bytes + kRealOffset);
  std::memset(codec->real, 0, g_base->szOsFile);
  int rc;
  try {
    rc = PrepareCodec(*codec, name, flags);
  } catch (const std::bad_alloc&) {
    rc = SQLITE_NOMEM;
  }
  if (rc == SQLITE_OK) rc = g_base->xOpen(g_base, name, codec->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    // SQLite does not close a file whose open failed.
    if (codec->real->pMethods) codec->real->pMethods->xClose(codec->real);
    codec->~CodecFile();
    return rc;
  }
  if (codec->kind == FileKind::kDatabase) {
    codec->database_name = name;
    std::lock_guard<std::mutex> lock(g_open_databases_mutex);
    g_open_databases[name] = OpenDatabase{codec->keys, codec->real};
  }
  handle->codec = codec;
  handle->base.pMethods = &kIoMethods;
  return SQLITE_OK;
}

int VfsDelete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_base->xDelete(g_base, name, sync_dir);
}
int VfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base->xFullPathname(g_base, name, size, out);
}
void* VfsDlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void VfsDlError(sqlite3_vfs*, int size, char* out) { g_base->xDlError(g_base, size, out); }
void (*VfsDlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) {
  return g_base->xDlSym(g_base, lib, symbol);
}
void VfsDlClose(sqlite3_vfs*, void* lib) { g_base->xDlClose(g_base, lib); }
int VfsRandomness(sqlite3_vfs*, int size, char* out) {
  return g_base->xRandomness(g_base, size, out);
}
int VfsSleep(sqlite3_vfs*, int microseconds) { return g_base->xSleep(g_base, microseconds); }
int VfsCurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int VfsGetLastError(sqlite3_vfs*, int size, char* out) {
  return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}
int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_base->xCurrentTimeInt64(g_base, out);
}

bool Register() {
  if (sqlite3_initialize() != SQLITE_OK) return false;
  sqlite3_vfs* current = sqlite3_vfs_find(nullptr);
  if (current == nullptr) return false;
  if (std::strcmp(current->zName, kVfsName) == 0) return true;
  g_base = current;
  g_vfs = sqlite3_vfs{};
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = static_cast<int>(kRealOffset) + current->szOsFile;
  g_vfs.mxPathname = current->mxPathname;
  g_vfs.zName = kVfsName;
  g_vfs.xOpen = VfsOpen;
  g_vfs.xDelete = VfsDelete;
  g_vfs.xAccess = VfsAccess;
  g_vfs.xFullPathname = VfsFullPathname;
  g_vfs.xDlOpen = VfsDlOpen;
  g_vfs.xDlError = VfsDlError;
  g_vfs.xDlSym = VfsDlSym;
  g_vfs.xDlClose = VfsDlClose;
  g_vfs.xRandomness = VfsRandomness;
  g_vfs.xSleep = VfsSleep;
  g_vfs.xCurrentTime = VfsCurrentTime;
  g_vfs.xGetLastError = VfsGetLastError;
  if (current->iVersion >= 2 && current->xCurrentTimeInt64) {
    g_vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
  } else {
    g_vfs.iVersion = 1;
  }
  return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

}  // namespace

bool RegisterCodecVfs() {
  static const bool registered = Register();
  return registered;
}

}  // namespace sqlcodec
