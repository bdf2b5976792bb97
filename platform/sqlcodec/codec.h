// The page codec of the program's encrypted SQLite databases.
//
// SQLite itself has no key API here, so the codec is a VFS layered over the default one and
// made the default: a database file whose connection has been given a key is encrypted
// page by page as it is written and decrypted as it is read, and so are the page images in
// its rollback journal. Temporary files (statement journals, sort spills, temporary tables)
// are encrypted under a throw-away key. Nothing is encrypted until a key is given, so plain
// databases work as before.
//
//   sqlcodec::RegisterCodecVfs();
//   sqlite3_open_v2(path, &db, flags, nullptr);
//   sqlcodec::Key(db, passphrase.data(), passphrase.size());
//
// A keyed database always keeps a rollback journal: it cannot be put in WAL mode (the WAL
// file would hold its pages in clear), and opening its WAL fails.
#pragma once

struct sqlite3;

namespace sqlcodec {

inline constexpr char kVfsName[] = "talvo-codec";

// Layers the codec over the current default VFS and makes it the default. Safe to call
// again and from several threads; false when SQLite has no VFS to layer on.
bool RegisterCodecVfs();

// Sets the key of the connection's main database; an empty key (size 0) makes it plain
// again. The key is not checked here: a wrong one shows as SQLITE_NOTADB ("file is not a
// database") on the first statement that reads the file, which leaves the file as it was.
// Returns an SQLite result code: SQLITE_MISUSE without a connection, SQLITE_ERROR when the
// database was not opened through the codec.
int Key(sqlite3* db, const void* key, int size);

// Rewrites the connection's main database under a new key (an empty key decrypts it). The
// current key, if any, must have been set with Key. The rewrite is one transaction that a
// crash rolls back to the old key; it needs no statement to be running on the connection.
int Rekey(sqlite3* db, const void* key, int size);

}  // namespace sqlcodec
