#include "platform/sqlcodec/codec_file.h"

#include <algorithm>
#include <cstring>

namespace sqlcodec {
namespace {

int RealRead(CodecFile& file, void* data, int size, sqlite3_int64 offset) {
  return file.real->pMethods->xRead(file.real, data, size, offset);
}

int RealWrite(CodecFile& file, const void* data, int size, sqlite3_int64 offset) {
  return file.real->pMethods->xWrite(file.real, data, size, offset);
}

bool DecryptStoredPage(CodecFile& file, const DatabaseKey& key, sqlite3_int64 page,
                       uint8_t* data, int size) {
  if (page == 1) return file.cipher->DecryptFirstPage(key, data, data, size);
  return file.cipher->DecryptPage(key, static_cast<uint32_t>(page), data, data, size);
}

// Reads that are not one whole page (SQLite's header and change-counter checks) decrypt the
// pages around them, with the page size found in the encrypted header. Pages missing or cut
// short at the end of the file read as zeros, as SQLite expects.
int ReadPartial(CodecFile& file, const DatabaseKey& key, uint8_t* data, int size,
                sqlite3_int64 offset) {
  uint8_t start[kPageSizeProbeBytes];
  int rc = RealRead(file, start, sizeof(start), 0);
  if (rc != SQLITE_OK) {
    std::memset(data, 0, size);
    return rc;
  }
  const uint32_t page_size = file.cipher->DetectPageSize(key, start);
  if (page_size == 0) {
    // Not a database under this key: nothing of it is readable.
    std::memset(data, 0, size);
    return SQLITE_OK;
  }
  file.scratch.resize(page_size);
  int result = SQLITE_OK;
  const sqlite3_int64 end = offset + size;
  for (sqlite3_int64 pos = offset; pos < end;) {
    const sqlite3_int64 page_start = pos / page_size * page_size;
    const sqlite3_int64 take = std::min<sqlite3_int64>(end, page_start + page_size) - pos;
    rc = RealRead(file, file.scratch.data(), page_size, page_start);
    if (rc == SQLITE_IOERR_SHORT_READ) {
      std::memset(file.scratch.data(), 0, page_size);
      result = rc;
    } else if (rc != SQLITE_OK) {
      return rc;
    } else if (!DecryptStoredPage(file, key, page_start / page_size + 1, file.scratch.data(),
                                  page_size)) {
      return SQLITE_IOERR_READ;
    }
    std::memcpy(data + (pos - offset), file.scratch.data() + (pos - page_start), take);
    pos += take;
  }
  return result;
}

}  // namespace

int ReadDatabase(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset) {
  const std::optional<DatabaseKey>& key = file.keys->read_key;
  if (!key) return RealRead(file, data, size, offset);
  if (!IsValidPageSize(size) || offset % size != 0) {
    return ReadPartial(file, *key, data, size, offset);
  }
  const int rc = RealRead(file, data, size, offset);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // Past the end of the file, or a first read of page 1 sized by the header SQLite saw
    // before the key was set (encrypted bytes that may name a page size larger than the
    // file): decrypt what is there with the file's real page size.
    return ReadPartial(file, *key, data, size, offset);
  }
  if (rc != SQLITE_OK) return rc;
  return DecryptStoredPage(file, *key, offset / size + 1, data, size) ? SQLITE_OK
                                                                        : SQLITE_IOERR_READ;
}

int WriteDatabase(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset) {
  const std::optional<DatabaseKey>& key =
      file.keys->restoring ? file.keys->read_key : file.keys->write_key;
  if (!key) return RealWrite(file, data, size, offset);
  // SQLite writes a database file in whole pages; anything else would have to be merged into
  // pages it cannot see whole, so it is refused rather than written in clear.
  if (!IsValidPageSize(size) || offset % size != 0) return SQLITE_IOERR_WRITE;
  // A WAL would hold the pages in clear. SQLite only tries WAL on a keyed file in exclusive
  // locking mode; setting the header's WAL version (bytes 18 and 19) fails here, and the
  // switch is rolled back.
  if (offset == 0 && (data[18] == 2 || data[19] == 2)) return SQLITE_IOERR_WRITE;
  file.scratch.resize(size);
  // Page 1 is encrypted whole, header included (the original form).
  if (!file.cipher->EncryptPage(*key, static_cast<uint32_t>(offset / size + 1), data,
                                file.scratch.data(), size)) {
    return SQLITE_IOERR_WRITE;
  }
  return RealWrite(file, file.scratch.data(), size, offset);
}

int ReadJournal(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset) {
  if (!file.keys || !file.keys->read_key) {
    file.journal.Reset();
    return RealRead(file, data, size, offset);
  }
  const int rc = file.journal.Read(file.real, file.database, *file.cipher, *file.keys->read_key,
                                  data, size, offset);
  if (rc == SQLITE_OK && JournalCodec::IsImageRead(size, offset)) file.keys->restoring = true;
  return rc;
}

int WriteJournal(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset) {
  // A journal being written belongs to a new transaction, not to a rollback.
  if (file.keys) file.keys->restoring = false;
  if (!file.keys || !file.keys->read_key) {
    file.journal.Reset();
    return RealWrite(file, data, size, offset);
  }
  return file.journal.Write(file.real, *file.cipher, *file.keys->read_key, data, size, offset);
}

int ReadTemporary(CodecFile& file, uint8_t* data, int size, sqlite3_int64 offset) {
  int rc = RealRead(file, data, size, offset);
  sqlite3_int64 available = size;
  if (rc == SQLITE_IOERR_SHORT_READ) {
    // The part past the end of the file is zeros and must stay so.
    sqlite3_int64 file_size = 0;
    if (file.real->pMethods->xFileSize(file.real, &file_size) != SQLITE_OK) {
      return SQLITE_IOERR_READ;
    }
    available = std::clamp<sqlite3_int64>(file_size - offset, 0, size);
  } else if (rc != SQLITE_OK) {
    return rc;
  }
  if (!file.temp_cipher->Apply(data, data, available, offset)) return SQLITE_IOERR_READ;
  return rc;
}

int WriteTemporary(CodecFile& file, const uint8_t* data, int size, sqlite3_int64 offset) {
  file.scratch.resize(size);
  if (!file.temp_cipher->Apply(data, file.scratch.data(), size, offset)) {
    return SQLITE_IOERR_WRITE;
  }
  return RealWrite(file, file.scratch.data(), size, offset);
}

}  // namespace sqlcodec
