// nim_ui::SessionListManager: forwards the account's multi-device notices to the recent-session
// list. The program attaches no such list, so the notices end here.
#pragma once

#include <list>
#include <string>

#include "platform/nim/wrapper/nim_client.h"

namespace nim_ui {

class SessionListManager {
 public:
  static SessionListManager* GetInstance();

  // Another client of the account came online (`online`) or went offline.
  void OnMultispotChange(bool online, const std::list<nim::OtherClientPres>& clients);
  // Clients of the account that this one logged out.
  void OnMultispotKickout(const std::list<std::string>& device_ids);

 private:
  SessionListManager() = default;
};

}  // namespace nim_ui
