/*
 * Ends the account's multi-device notices in the log: the handlers write how many clients or
 * devices were named, and for a presence change the online flag, and alter no state.
 */
#include "im/session_list_manager.h"

#include "app/log/log.h"

namespace nim_ui {

SessionListManager* SessionListManager::GetInstance() {
  static SessionListManager instance;
  return &instance;
}

void SessionListManager::OnMultispotChange(bool online,
                                           const std::list<nim::OtherClientPres>& clients) {
  QLOG_APP(L"SessionListManager::OnMultispotChange: {0} - {1}") << online << clients.size();
}

void SessionListManager::OnMultispotKickout(const std::list<std::string>& device_ids) {
  QLOG_APP(L"SessionListManager::OnMultispotKickout: {0}") << device_ids.size();
}

}  // namespace nim_ui
