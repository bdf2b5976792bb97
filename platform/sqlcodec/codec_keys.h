// How the key entry points reach a database file of the codec VFS: a file-control request
// on the connection's main database, which SQLite delivers under the connection's mutex.
#pragma once

#include <optional>

#include "platform/sqlcodec/key_derivation.h"

namespace sqlcodec {

// The keys of one open database file. The read key also encrypts the page images in the
// file's rollback journal: those are the file's pages as they were before the transaction.
// The two differ only while a rekey rewrites the file.
struct FileKeys {
  std::optional<DatabaseKey> read_key;
  std::optional<DatabaseKey> write_key;
  // Set while SQLite copies page images from the rollback journal back into the file (a
  // failed commit rolling back): they are pages as they were, so they go back under the
  // read key even mid-rekey. Cleared when the journal is written or closed.
  bool restoring = false;
};

// File-control opcodes, far above SQLite's own; the argument is a FileKeys*.
inline constexpr int kFcntlSetKeys = 0x54430001;
inline constexpr int kFcntlGetKeys = 0x54430002;

}  // namespace sqlcodec
