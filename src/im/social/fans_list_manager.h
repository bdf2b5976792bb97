// FansListManager: the process-wide owner of the fans list, which the lobby attaches to its list
// box, and its pages of 10 from page 0. A page is read on the transport's thread and shown on
// the UI thread in the list attached then. A page that fails is asked for again by the next
// load-more; a refresh starts again at page 0 and drops the replies of the requests before it.
// UI thread, but for the pages' reading.
#pragma once

#include <memory>
#include <string>

#include "im/social/fans_list.h"
#include "platform/base/callback.h"

class FansListManager : public nbase::SupportWeakCallback {
 public:
  static FansListManager* GetInstance();

  // Makes a fans list on `list_box` in place of the one before; null drops it.
  void AttachListBox(ui::ListBox* list_box);
  FansList* GetFansList() const { return fans_list_.get(); }

  // Empties the list and asks for page 0.
  void RefreshFansList();
  // Asks for the page after the last one shown, unless a page is on its way.
  void LoadNextPage();
  // The last page shown (-1: none yet).
  int page() const { return page_; }

 private:
  FansListManager() = default;
  void RequestPage(int page);
  // Transport thread.
  void OnGetFansPage(int request, int page, bool ok, int response_code, const std::string& reply);

  std::unique_ptr<FansList> fans_list_;
  int page_ = -1;
  int request_ = 0;  // the latest request; earlier replies are dropped
  bool waiting_ = false;
};
