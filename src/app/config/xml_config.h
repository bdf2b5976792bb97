// The XML configuration files next to the program ("server_conf.txt", "global_conf.txt").
#pragma once

#include <optional>
#include <string>

class TiXmlDocument;

// Loads and parses the file (binary read, the library's encoding detection). False when it
// cannot be opened or does not parse.
bool LoadXmlFile(TiXmlDocument& document, const std::wstring& path);

// The root element's attribute; nothing when the file is missing or broken, has no root, or
// lacks the attribute. The file is read anew on every call.
std::optional<std::string> ReadXmlRootAttribute(const std::wstring& path, const char* name);

// The log level limit of "server_conf.txt" (root attribute "kNIMSDKLogLevel"); 2 when the file
// or the attribute is missing or the file is broken.
int ReadServerConfLogLevel(const std::wstring& path);
// The same for GetModuleDir() + "server_conf.txt".
int ReadServerConfLogLevel();
