// The program's folders. Each ends with "/".
#pragma once

#include <string>

// The folder of the program's executable.
std::wstring GetModuleDir();
// The user's local application-data folder ($XDG_DATA_HOME or ~/.local/share/), the same
// folder the IM SDK's tool call "nim_tool_get_local_appdata_dir" reports.
std::wstring GetLocalAppDataDir();
// GetLocalAppDataDir() + "ZiDedaVevu/": crash dumps, the log folder, the login records.
std::wstring GetAppDataDir();
// True when the text can be one folder or file name: not empty, not "." or "..", and without
// "/" or NUL (account ids come from the server and end up in paths).
bool IsSafePathComponent(const std::string& name);
// The IM data folder of an account: GetAppDataDir() + account + "/". "" for an account that
// cannot name a folder (empty, ".", "..", or containing "/" or a NUL).
std::wstring GetUserAppDataDir(const std::string& account);
