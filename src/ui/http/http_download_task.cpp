#include "ui/http/http_download_task.h"

#include <algorithm>

namespace nim_comp {

void HttpDownloadTask::AddRequester(HttpResourceType type, const std::string& id) {
  HttpDownloadRequester requester{type, id};
  if (std::find(requesters.begin(), requesters.end(), requester) == requesters.end()) {
    requesters.push_back(std::move(requester));
  }
}

}  // namespace nim_comp
