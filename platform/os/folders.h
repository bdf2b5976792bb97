// Well-known folders. Every folder is returned with a trailing "/".
#pragma once

#include <string>

namespace nos {

// The full path of the running executable ("/opt/talvo/bin/talvo").
std::string GetExecutablePath();
// The folder of the running executable.
std::string GetProgramDir();
// $HOME, else the password database's home folder; "" when neither is known.
std::string GetHomeDir();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share/. Read anew on each call.
std::string GetLocalAppDataDir();
// $XDG_RUNTIME_DIR when it is an absolute path, else $TMPDIR (or /tmp) + "talvo-<uid>/"
// (created, mode 0700); when that entry is not a private folder of this user, ~/.cache/talvo-runtime/.
// "" when no private folder can be had.
std::string GetRuntimeDir();
// True when `path` is a folder (not a link) of this user that no one else may enter or write.
bool IsPrivateFolder(const std::string& path);

}  // namespace nos
