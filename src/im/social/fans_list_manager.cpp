#include "im/social/fans_list_manager.h"

#include "app/log/log.h"

FansListManager* FansListManager::GetInstance() {
  static FansListManager instance;
  return &instance;
}

void FansListManager::AttachListBox(ui::ListBox* list_box) {
  fans_list_.reset();
  if (list_box) fans_list_ = std::make_unique<FansList>(list_box);
}

void FansListManager::RefreshFansList() {
  if (!fans_list_) return;
  fans_list_->Restart();
  QLOG_APP(L"FansListManager::RefreshFansList: the fans list is not requested yet");
}
