// One running download of the cache: where the file goes and who asked for it.
#pragma once

#include <string>
#include <vector>

#include "ui/http/http_resource_type.h"

namespace nim_comp {

struct HttpDownloadRequester {
  HttpResourceType type;
  std::string id;

  bool operator==(const HttpDownloadRequester&) const = default;
};

struct HttpDownloadTask {
  std::string url;
  std::wstring cache_path;
  // Every (type, id) asked for while the download ran, each once, in the order of asking.
  std::vector<HttpDownloadRequester> requesters;

  void AddRequester(HttpResourceType type, const std::string& id);

  // Takes the finished download over: with code 200 and a file that decodes as an image, that
  // file becomes the cache file. The downloaded file is deleted in every case. True when the
  // cache file now holds the download, so the listeners can be told.
  bool OnComplete(int code, const std::string& file_path) const;
};

}  // namespace nim_comp
