// FansListManager: the process-wide holder of the fans list, which the lobby attaches to its
// list box. UI thread only.
#pragma once

#include <memory>

#include "im/social/fans_list.h"

class FansListManager {
 public:
  static FansListManager* GetInstance();

  // Makes a fans list on `list_box` in place of the one before; null drops it.
  void AttachListBox(ui::ListBox* list_box);
  FansList* GetFansList() const { return fans_list_.get(); }

  // Starts again at page 0. The pages are not requested yet, so the list stays empty.
  void RefreshFansList();

 private:
  FansListManager() = default;

  std::unique_ptr<FansList> fans_list_;
};
