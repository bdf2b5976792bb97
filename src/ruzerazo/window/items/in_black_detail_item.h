// InBlackDetailItem: one reason of the blacklist reason window. A click on it goes to
// `click_callback_` with the row in the event's wParam; the window reads the reason back.
//
// Creation: construct; fill from "ruzerazo/in_black_detail_item.xml"; add to the list;
// InitControl; SetReason; set the callback. UI thread only.
#pragma once

#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"

namespace in_black_item_names {
inline constexpr wchar_t kSkin[] = L"ruzerazo/in_black_detail_item.xml";
inline constexpr wchar_t kReason[] = L"reason";
inline constexpr wchar_t kChoice[] = L"reason_item";
}  // namespace in_black_item_names

class InBlackDetailItem : public ui::ListContainerElement {
 public:
  virtual void InitControl();
  virtual void SetReason(const std::string& reason);
  // Hands the click to `click_callback_` with the row in wParam; false.
  virtual bool OnClick(ui::EventArgs* args);
  std::string GetReason() const { return reason_text_; }

  ui::EventCallback click_callback_;

 private:
  ui::Label* reason_ = nullptr;
  std::string reason_text_;
};
