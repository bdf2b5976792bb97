// The rollback journal of an encrypted database. SQLite writes and reads each journal
// record as three calls: the page number (4 bytes), the page image, the checksum (4 bytes).
// The page number and checksum stay in clear; the image is encrypted with that page's key
// and IV. Journal headers pass through unchanged.
//
// Record checksums come in two conventions. Ours, like the older implementations of this
// scheme, covers the encrypted image, so a journal verifies without the key. Newer ones
// leave SQLite's checksum of the plain page. Both are read: each record is checked against
// the checksum nonce of its journal header under either convention.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sqlcodec/key_derivation.h"
#include "platform/sqlcodec/page_cipher.h"

namespace sqlcodec {

class JournalCodec {
 public:
  // `real` is the journal file below the codec.
  int Write(sqlite3_file* real, PageCipher& cipher, const DatabaseKey& key, const uint8_t* data,
            int size, sqlite3_int64 offset);
  // `database` is the database file below the codec (null when unknown): a record that
  // verifies under neither convention is either torn, which ends the playback as SQLite
  // expects, or of the plain-page convention read under a wrong key. When nothing of the
  // journal has verified yet and the key does not read the database's header either, the read
  // fails with SQLITE_NOTADB, so the journal stays for the right key to play back.
  int Read(sqlite3_file* real, sqlite3_file* database, PageCipher& cipher,
           const DatabaseKey& key, uint8_t* data, int size, sqlite3_int64 offset);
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
  // Reading: the checksum nonce of the journal header read last, whether a record has
  // verified since the first header was read, where the last image read back ended and the
  // checksum sums of its stored and its plain form.
  std::optional<uint32_t> nonce_;
  bool verified_ = false;
  sqlite3_int64 read_image_end_ = -1;
  uint32_t read_stored_sum_ = 0;
  uint32_t read_plain_sum_ = 0;

  void NoteHeader(sqlite3_file* real, sqlite3_int64 offset);
  int CheckChecksum(sqlite3_file* database, PageCipher& cipher, const DatabaseKey& key,
                    uint8_t* field);

  std::vector<uint8_t> scratch_;
};

}  // namespace sqlcodec
