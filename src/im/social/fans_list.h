// FansList: the user's fans, shown in a list box a page at a time from page 0. The social side
// does not request the pages yet, so the list stays empty. UI thread only.
#pragma once

namespace ui {
class ListBox;
}

class FansList {
 public:
  explicit FansList(ui::ListBox* list_box);
  FansList(const FansList&) = delete;
  FansList& operator=(const FansList&) = delete;

  ui::ListBox* list_box() const { return list_box_; }
  int next_page() const { return next_page_; }
  // Starts again at page 0: the rows go.
  void Restart();

 private:
  ui::ListBox* const list_box_;  // owned by its window
  int next_page_ = 0;
};
