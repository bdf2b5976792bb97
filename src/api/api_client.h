// The one sender of the main JSON API and the room-command API.
#pragma once

#include <string>

#include "api/api_request.h"
#include "api/reply_callback.h"

class ApiClient {
 public:
  static ApiClient* GetInstance();

  // Sends `request` to `base_url` + its path: logs "{tag}: url=... body=..." (secret values
  // masked in the URL and the body; sent from the UI thread, the line is written on the misc
  // thread while it runs), signs the headers, sets the 60 s time-out and returns. A
  // POST carries the JSON body; a GET carries nothing. The base URL travels with the call, so calls from
  // different threads never see each other's host.
  void Send(const std::string& base_url, bool is_post, const ApiRequest& request,
            const ReplyCallback& callback, const char* tag);

 private:
  ApiClient() = default;
};
