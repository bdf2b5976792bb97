// One file opened through the codec VFS, and what reading and writing it does by its kind.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <vector>

#include "platform/sqlcodec/codec_keys.h"
#include "platform/sqlcodec/journal_codec.h"
#include "platform/sqlcodec/page_cipher.h"
#include "platform/sqlcodec/temp_file_cipher.h"

namespace sqlcodec {

enum class FileKind {
  kPassThrough,  // super-journals and anything else without pages of a database
  kDatabase,     // a named main database: encrypted once its connection has a key
  kJournal,      // the rollback journal of a database: follows that database's keys
  kWal,          // the WAL of a database: refused for a keyed one
  kTemporary,    // nameless or temporary files: encrypted under a throw-away key
};

struct CodecFile {
  FileKind kind = FileKind::kPassThrough;
  sqlite3_file* real = nullptr;  // the file of the VFS below
  const char* database_name = nullptr;  // a database's name as SQLite handed it to xOpen
  // The database's keys, shared by the database file and its journal.
  std::shared_ptr<FileKeys> keys;
  // A journal's database file below the codec, when it is open.
  sqlite3_file* database = nullptr;
  std::unique_ptr<PageCipher> cipher;
  std::unique_ptr<TempFileCipher> temp_cipher;
  JournalCodec journal;
  std::vector<uint8_t> scratch;
};

int ReadDatabase(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset);
int WriteDatabase(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset);
int ReadJournal(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset);
int WriteJournal(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset);
int ReadTemporary(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset);
int WriteTemporary(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset);

}  // namespace sqlcodec
