/*
 * Gathers everyone waiting for one download and, when it ends, tries to turn the downloaded file
 * into the cache file. OnComplete only reports the outcome; telling the requesters is left to its
 * caller.
 */
#include "ui/http/http_download_task.h"

#include <algorithm>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "platform/base/path_util.h"
#include "ui/http/http_cache_constants.h"
#include "ui/http/http_cache_file.h"

namespace nim_comp {

void HttpDownloadTask::AddRequester(HttpResourceType type, const std::string& id) {
  HttpDownloadRequester requester{type, id};
  // Type and id are compared together, so one id asked for under two types gives two entries.
  if (std::find(requesters.begin(), requesters.end(), requester) == requesters.end()) {
    requesters.push_back(std::move(requester));
  }
}

bool HttpDownloadTask::OnComplete(int code, const std::string& file_path) const {
  // Code 200 with an empty path is a failure too.
  if (code != kHttpDownloadOk || file_path.empty()) {
    if (!file_path.empty()) nbase::DeleteFilePath(file_path);
    QLOG_WAR(L"HttpService download of {0} failed with code {1}") << MaskSecretsInUrl(url)
                                                                   << code;
    return false;
  }
  if (!nbase::FilePathIsExist(file_path, false)) return false;
  if (!StoreDownloadedImage(file_path, cache_path)) {
    QLOG_WAR(L"HttpService download of {0} is not a readable image, not cached")
        << MaskSecretsInUrl(url);
    return false;
  }
  return true;
}

}  // namespace nim_comp
