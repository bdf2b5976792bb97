// A VFS over "unix" that sees every file SQLite writes from below the codec: it notes which
// kinds of file received a marker text in clear, and can make one write to a main database
// file fail. It must be the default VFS before the codec layers itself over it, so the
// tests that use it have their own binary.
#pragma once

#include <string>

namespace spy_vfs {

inline constexpr char kName[] = "talvo-test-spy";

// Makes the spy the default VFS and then registers the codec over it; idempotent.
bool InstallUnderTheCodec();

// Forgets what was seen and watches for `marker` from now on.
void StartRecording(const std::string& marker);
// How many writes reached the spy since StartRecording.
int Writes();
// The SQLITE_OPEN_* kind flags of the files that received the marker since StartRecording.
int MarkedFileKinds();

// The `count`th write to a main database file from now on fails with SQLITE_IOERR_WRITE
// (and only that one); 0 lets every write through.
void FailMainDatabaseWrite(int count);

// From now on the process kills itself (SIGKILL) as SQLite is about to delete a rollback
// journal: a crash just after a commit point, for tests that run it in a child process.
void KillBeforeJournalDelete();

}  // namespace spy_vfs
