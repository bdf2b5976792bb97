// The settings store: section "General" of two "config.ini" files, the global one in
// GetGlobalConfigDir() and the logged-in account's one in GetUserConfigDir(). No cache: every
// call goes to the file. Reads give at most 255 characters and "" for an absent key or an
// unreadable file. A write into a missing folder does nothing; a write that fails (read-only
// or unreadable file) is logged and changes nothing.
#pragma once

#include <string>

// GetAppDataDir(): ~/.local/share/ZiDedaVevu/.
std::wstring GetGlobalConfigDir();

// The logged-in account's data folder; "" until the IM login sets it (to UserDataDir()).
void SetUserConfigDir(const std::wstring& dir);
std::wstring GetUserConfigDir();

// Both return 0, as the callers expect.
int WriteUserConfig(const std::wstring& key, const std::wstring& value);
int WriteGlobalConfig(const std::wstring& key, const std::wstring& value);
std::wstring ReadUserConfig(const std::wstring& key);
std::wstring ReadGlobalConfig(const std::wstring& key);
