#include "platform/sqlcodec/journal_codec.h"

#include <cstring>

namespace sqlcodec {
namespace {

constexpr int kFieldSize = 4;
// A journal header starts with this magic; its checksum nonce follows at byte 12.
constexpr uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr sqlite3_int64 kHeaderNonceOffset = 12;

uint32_t GetBigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void PutBigEndian32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// The image bytes SQLite's journal checksum adds up (every 200th byte from the end); the
// checksum is a start value plus this sum.
uint32_t ChecksumSum(const uint8_t* image, int size) {
  uint32_t sum = 0;
  for (int i = size - 200; i > 0; i -= 200) sum += image[i];
  return sum;
}

// At the end of the journal of a transaction across several databases SQLite writes the
// super-journal's name as a record numbered with the page that holds its lock bytes, a page
// that never holds data. The name stays in clear, whatever its length, so it reads back as
// SQLite wrote it; the page size that decides that number is in the journal's header.
bool IsSuperJournalRecord(sqlite3_file* real, uint32_t page_number) {
  constexpr uint32_t kLockByteOffset = 0x40000000;  // SQLite's PENDING_BYTE
  constexpr sqlite3_int64 kHeaderPageSizeOffset = 24;
  const uint32_t quotient = page_number - 1;
  const bool possible = quotient >= kLockByteOffset / kMaxPageSize &&
                        quotient <= kLockByteOffset / kMinPageSize &&
                        (quotient & (quotient - 1)) == 0;
  if (!possible) return false;  // the usual case: no header read
  uint8_t field[kFieldSize];
  if (real->pMethods->xRead(real, field, kFieldSize, kHeaderPageSizeOffset) != SQLITE_OK) {
    return false;
  }
  const uint32_t page_size = GetBigEndian32(field);
  return IsValidPageSize(page_size) && quotient == kLockByteOffset / page_size;
}

}  // namespace

bool JournalCodec::IsImageRead(int size, sqlite3_int64 offset) {
  return IsValidPageSize(size) && offset >= kFieldSize;
}

void JournalCodec::Reset() {
  page_number_end_ = -1;
  write_image_end_ = -1;
  read_image_end_ = -1;
  nonce_.reset();
  verified_ = false;
}

void JournalCodec::NoteHeader(sqlite3_file* real, sqlite3_int64 offset) {
  // The first header starts a playback from the beginning.
  if (offset == 0) verified_ = false;
  uint8_t field[kFieldSize];
  if (real->pMethods->xRead(real, field, kFieldSize, offset + kHeaderNonceOffset) == SQLITE_OK) {
    nonce_ = GetBigEndian32(field);
  } else {
    nonce_.reset();  // the super-journal name's trailer, which ends with the magic too
  }
}

int JournalCodec::CheckChecksum(sqlite3_file* database, PageCipher& cipher,
                                const DatabaseKey& key, uint8_t* field) {
  const uint32_t stored = GetBigEndian32(field);
  if (nonce_ && stored == *nonce_ + read_plain_sum_) {
    // Over the plain page: SQLite checks it as it is.
    verified_ = true;
    return SQLITE_OK;
  }
  const bool over_stored_image = nonce_ && stored == *nonce_ + read_stored_sum_;
  if (over_stored_image) {
    verified_ = true;
  } else if (nonce_ && !verified_ && database != nullptr) {
    uint8_t start[kPageSizeProbeBytes];
    const int rc = database->pMethods->xRead(database, start, sizeof(start), 0);
    if (rc == SQLITE_OK && cipher.DetectPageSize(key, start) == 0) return SQLITE_NOTADB;
  }
  // Over the stored image, or unknown: made to cover the plain page, so SQLite accepts what
  // verified and rejects what did not.
  PutBigEndian32(field, stored - read_stored_sum_ + read_plain_sum_);
  return SQLITE_OK;
}

int JournalCodec::Write(sqlite3_file* real, PageCipher& cipher, const DatabaseKey& key,
                        const uint8_t* data, int size, sqlite3_int64 offset) {
  const sqlite3_io_methods* io = real->pMethods;
  if (size == kFieldSize && offset == write_image_end_) {
    // The checksum of the record whose image was just written.
    write_image_end_ = -1;
    uint8_t checksum[kFieldSize];
    PutBigEndian32(checksum, GetBigEndian32(data) + write_checksum_delta_);
    return io->xWrite(real, checksum, kFieldSize, offset);
  }
  if (size == kFieldSize) {
    page_number_ = GetBigEndian32(data);
    page_number_end_ = offset + kFieldSize;
    write_image_end_ = -1;
    return io->xWrite(real, data, size, offset);
  }
  if (IsValidPageSize(size) && offset == page_number_end_ &&
      !IsSuperJournalRecord(real, page_number_)) {
    page_number_end_ = -1;
    scratch_.resize(size);
    if (!cipher.EncryptPage(key, page_number_, data, scratch_.data(), size)) {
      return SQLITE_IOERR_WRITE;
    }
    write_checksum_delta_ = ChecksumSum(scratch_.data(), size) - ChecksumSum(data, size);
    write_image_end_ = offset + size;
    return io->xWrite(real, scratch_.data(), size, offset);
  }
  Reset();
  return io->xWrite(real, data, size, offset);
}

int JournalCodec::Read(sqlite3_file* real, sqlite3_file* database, PageCipher& cipher,
                       const DatabaseKey& key, uint8_t* data, int size, sqlite3_int64 offset) {
  const sqlite3_io_methods* io = real->pMethods;
  if (size == kFieldSize && offset == read_image_end_) {
    read_image_end_ = -1;
    const int rc = io->xRead(real, data, size, offset);
    return rc == SQLITE_OK ? CheckChecksum(database, cipher, key, data) : rc;
  }
  if (size == sizeof(kJournalMagic)) {
    // SQLite reads a header's magic first, then its fields.
    const int rc = io->xRead(real, data, size, offset);
    if (rc == SQLITE_OK && std::memcmp(data, kJournalMagic, sizeof(kJournalMagic)) == 0) {
      NoteHeader(real, offset);
    }
    return rc;
  }
  if (IsImageRead(size, offset)) {
    read_image_end_ = -1;
    int rc = io->xRead(real, data, size, offset);
    if (rc != SQLITE_OK) return rc;
    uint8_t field[kFieldSize];
    rc = io->xRead(real, field, kFieldSize, offset - kFieldSize);
    if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
    const uint32_t page_number = GetBigEndian32(field);
    if (IsSuperJournalRecord(real, page_number)) return SQLITE_OK;
    read_stored_sum_ = ChecksumSum(data, size);
    // Other tools store page 1 in either form, in the journal as in the database.
    const bool decrypted = page_number == 1
                               ? cipher.DecryptFirstPage(key, data, data, size)
                               : cipher.DecryptPage(key, page_number, data, data, size);
    if (!decrypted) return SQLITE_IOERR_READ;
    read_plain_sum_ = ChecksumSum(data, size);
    read_image_end_ = offset + size;
    return SQLITE_OK;
  }
  return io->xRead(real, data, size, offset);
}

}  // namespace sqlcodec
