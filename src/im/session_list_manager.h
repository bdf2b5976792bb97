// nim_ui::SessionListManager: the IM layer's link to a session list of its own, to which the
// account's multi-device notices would go. This program has no such list (its recent sessions
// are session::SessionList's), so the link stays null and the notices end here, logged.
#pragma once

#include <list>
#include <string>

#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_client.h"

namespace nim_comp {
class SessionList;
}

namespace nim_ui {

class SessionListManager : public nbase::SupportWeakCallback {
 public:
  static SessionListManager* GetInstance();

  // Always null here: nothing attaches a list.
  nim_comp::SessionList* GetSessionList() const { return nullptr; }

  // Another client of the account came online (`online`) or went offline.
  void OnMultispotChange(bool online, const std::list<nim::OtherClientPres>& clients);
  // Clients of the account that this one logged out.
  void OnMultispotKickout(const std::list<std::string>& device_ids);

 private:
  SessionListManager() = default;
};

}  // namespace nim_ui
