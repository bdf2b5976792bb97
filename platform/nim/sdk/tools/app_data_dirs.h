// The SDK's data folders.
#pragma once

#include <string>

namespace nim_sdk {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; ends in "/".
std::string LocalAppDataDir();

// True when the text can be one folder name: not empty, not "." or "..", without "/" or NUL.
bool IsSafeFolderName(const std::string& name);

// LocalAppDataDir() + the client's app data folder + account + "/", created when missing;
// "" for an account that cannot name a folder (it comes from the server).
std::string UserAppDataDir(const std::string& account);

}  // namespace nim_sdk
