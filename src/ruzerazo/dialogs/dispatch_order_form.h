// DispatchOrderForm: the host composes a dispatch order: one of the categories of the category
// reply or one picked in the more-categories window ("更多品类 >", at most one of those, kept
// just before it), the players' gender and kind, a price range and a remark. "start_dispatch"
// hands the request to the start callback and closes; any other close (its close button, the
// system's) calls the cancel callback once, so the room window's start button never stays
// disabled. Escape does not close it. A new window per category reply. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "api/dispatch_order_request.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "ruzerazo/dialogs/dispatch_order_category.h"
#include "ui/window/window_ex.h"

// What the dialog's controls hold when "start_dispatch" is pressed.
struct DispatchOrderChoice {
  DispatchOrderCategory category;
  int gender_index = 0;    // 0 all, 1 male, 2 female
  int god_type_index = 0;  // 0 all, 1 new players, 2 old ones
  std::string min_price;
  std::string max_price;
  std::string memo;
  std::string room_id;
};
// The request of a choice: "0" and "-1" for empty prices, the gender as the push words it, "page"
// "0". The player kind is kept in `godType` for the order box ("1" new, "2" old, else empty); the
// push itself always sends "godType" "0".
DispatchOrderRequest BuildDispatchOrderRequest(const DispatchOrderChoice& choice);

class DispatchOrderForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"DispatchOrderForm";
  using StartCallback = std::function<void(const DispatchOrderRequest&)>;
  using CancelCallback = std::function<void()>;

  DispatchOrderForm(const Json::Value& categories, StartCallback start, CancelCallback cancel);
  ~DispatchOrderForm() override;

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnEsc(bool& handled) override { handled = true; }

  // The more-categories window's choice: shown and chosen just before "更多品类 >", in place of
  // one chosen there before.
  void OnMoreCategorySelected(DispatchOrderCategory category);
  const DispatchOrderCategory& current_category() const { return list_.current(); }

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnSelect(ui::EventArgs* args);
  void LoadCategories();
  void ShowCurrentCategory(ui::Control* more_option);
  ui::Option* AddCategoryOption(size_t at, const std::wstring& text, const std::wstring& data_id);

  DispatchCategoryList list_;
  int gender_index_ = 0;
  int god_type_index_ = 0;
  StartCallback start_callback_;
  CancelCallback cancel_callback_;
  bool handed_over_ = false;
  ui::Box* category_box_ = nullptr;
  ui::Box* gender_box_ = nullptr;
  ui::Box* god_box_ = nullptr;
  ui::RichEdit* min_price_ = nullptr;
  ui::RichEdit* max_price_ = nullptr;
  ui::RichEdit* remark_ = nullptr;
};
