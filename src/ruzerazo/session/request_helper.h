// RequestHelper: owns the reply callbacks of requests that must not depend on a window, so
// their replies are handled even after the window that asked has closed. Process-wide.
#pragma once

#include <string>

#include "platform/base/callback.h"

class RequestHelper : public nbase::SupportWeakCallback {
 public:
  static RequestHelper* GetInstance();

  // Asks the service to remove a kicked user from the room `room_id` (the current room's
  // room_id): api::SeverKickOut with the user's seat index as decimal text ("-1" off seat) and
  // the room's template as decimal text. The reply is logged; a failure is toasted
  // ("服务器连接失败", "数据解析错误" or the service's "msg") and logged as an error.
  void SeverKickOut(const std::string& room_id, const std::string& user_token,
                    const std::string& seat_index, const std::string& templet);

  void OnSeverKickOut(bool ok, int response_code, const std::string& reply);

 private:
  RequestHelper() = default;
};
