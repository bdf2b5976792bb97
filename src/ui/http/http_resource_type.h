// What the download cache hands back to the callers with each arrived file.
#pragma once

#include <functional>
#include <string>

// Chosen by the callers to tell their requests apart (avatars, gift pictures, emoji...); the
// cache never interprets it and passes it back unchanged. Callers use the values 2 to 6, e.g.
// HttpResourceType(2).
enum HttpResourceType : int {};

// (type and id given with the request, the cached file's path).
using HttpDownloadCallback =
    std::function<void(HttpResourceType type, const std::string& id, const std::wstring& path)>;
