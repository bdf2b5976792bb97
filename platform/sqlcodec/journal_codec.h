// The rollback journal of an encrypted database. SQLite writes and reads each journal
// record as three calls: the page number (4 bytes), the page image, the checksum (4 bytes).
// The page number and checksum stay in clear; the image is encrypted with that page's key
// and IV, and the checksum is made to cover the encrypted image, as journals written by
// other implementations of this scheme do. Journal headers pass through unchanged.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "platform/sqlcodec/key_derivation.h"
#include "platform/sqlcodec/page_cipher.h"

namespace sqlcodec {

class JournalCodec {
 public:
  // `real` is the journal file below the codec.
  int Write(sqlite3_file* real, PageCipher& cipher, const DatabaseKey& key, const uint8_t* data,
            int size, sqlite3_int64 offset);
  int Read(sqlite3_file* real, PageCipher& cipher, const DatabaseKey& key, uint8_t* data,
           int size, sqlite3_int64 offset);
  // Forgets a half-seen record (the journal is being used without a key).
  void Reset();
  // Whether a read of `size` bytes at `offset` is the page image of a record. Headers are
  // read in small fields, so a page-sized read past the first field always is.
  static bool IsImageRead(int size, sqlite3_int64 offset);

 private:
  // Writing: where the last page number ended and what it was; where the last image ended
  // and how much encrypting it changed the checksum.
  sqlite3_int64 page_number_end_ = -1;
  uint32_t page_number_ = 0;
  sqlite3_int64 write_image_end_ = -1;
  uint32_t write_checksum_delta_ = 0;
  // Reading: the same for the last image read back.
  sqlite3_int64 read_image_end_ = -1;
  uint32_t read_checksum_delta_ = 0;

  std::vector<uint8_t> scratch_;
};

}  // namespace sqlcodec
