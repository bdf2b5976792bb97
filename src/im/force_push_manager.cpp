#include "im/force_push_manager.h"

#include "app/log/log.h"

namespace nim_comp {

ForcePushManager* ForcePushManager::GetInstance() {
  static ForcePushManager instance;
  return &instance;
}

void ForcePushManager::Load() { QLOG_APP(L"ForcePushManager::Load"); }

void ForcePushManager::Save() { QLOG_APP(L"ForcePushManager::Save"); }

}  // namespace nim_comp
