#include "im/social/fans_list.h"

#include "platform/ui/controls/list_box.h"

FansList::FansList(ui::ListBox* list_box) : list_box_(list_box) {}

void FansList::Restart() {
  next_page_ = 0;
  if (list_box_) list_box_->RemoveAll();
}
