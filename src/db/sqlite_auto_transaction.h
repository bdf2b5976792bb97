// A transaction on the stack of a writing function: begun by the constructor, ended by
// Commit or Rollback, and rolled back when the function leaves without either, so half-done
// work is never committed.
#pragma once

namespace ndb {

class SQLiteDB;

class SQLiteAutoTransaction {
 public:
  // A null database, or one where "BEGIN" fails (no connection, a transaction already
  // open), gives an object that does nothing.
  explicit SQLiteAutoTransaction(SQLiteDB* db);
  virtual ~SQLiteAutoTransaction();
  SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
  SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

  // "END". When it fails and the transaction is still open (the database was busy, say),
  // the object keeps it, to be committed again or rolled back.
  bool Commit();
  // "ROLLBACK".
  bool Rollback();
  bool IsOpen() const { return open_; }

 private:
  SQLiteDB* db_;
  bool open_ = false;
};

}  // namespace ndb
