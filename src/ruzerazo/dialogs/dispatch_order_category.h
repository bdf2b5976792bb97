// The order categories of the dispatch dialogs: a category as the service lists it (its price
// steps behind a first "不限"), the groups of the more-categories reply, the list the start dialog
// offers (at most one category added from the more-categories window, kept just before the
// "更多品类 >" option) and the height of a grid of category options. Plain state: no window.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/core/user_data.h"

namespace ui {
class Control;
}

struct DispatchPriceOption {
  std::string content;
  std::string id;
  bool operator==(const DispatchPriceOption&) const = default;
};

// One category; attachable to an option as its user data. Every key is read as text.
class DispatchOrderCategory : public ui::UserDataBase {
 public:
  DispatchOrderCategory() = default;
  // "不限" (no id) first, then each element of "price" in its order.
  explicit DispatchOrderCategory(const Json::Value& category);
  DispatchOrderCategory(const DispatchOrderCategory&) = default;
  DispatchOrderCategory& operator=(const DispatchOrderCategory&) = default;
  ~DispatchOrderCategory() override = default;

  std::string cat_icon;
  std::string cat_logo;
  std::string cat_name;
  std::string id;
  std::string is_dispatch;
  std::string status;
  std::vector<DispatchPriceOption> prices;
};

// The categories of a category reply's "result" (an array or an object; else none).
std::vector<DispatchOrderCategory> ReadDispatchCategories(const Json::Value& result);

// One group of the more-categories reply: its parent's name over its categories.
struct DispatchCategoryGroup {
  std::string parent_cat_name;
  std::vector<DispatchOrderCategory> categories;
};
// The groups of a more-categories reply's "result" (an array or an object; else none).
std::vector<DispatchCategoryGroup> ReadDispatchCategoryGroups(const Json::Value& result);

// The start dialog's categories and the one chosen. Option i (from 0) is category i; the last
// option, "更多品类 >", has none. The first category is chosen at first.
class DispatchCategoryList {
 public:
  explicit DispatchCategoryList(std::vector<DispatchOrderCategory> categories);

  const std::vector<DispatchOrderCategory>& categories() const { return categories_; }
  // The category of the last option chosen; an empty one (no name) while there is none.
  const DispatchOrderCategory& current() const { return current_; }
  // The option of the current category, -1 while there is none.
  int current_index() const { return current_index_; }
  // Option `index` was chosen: false (nothing changes) when it holds no category.
  bool Choose(long index);
  // A category chosen in the more-categories window joins the list as its last category and is
  // chosen; one added earlier is replaced (true: the option before "更多品类 >" goes first).
  bool AddMore(const DispatchOrderCategory& category);
  bool more_added() const { return more_added_; }
  // The options shown: the categories and "更多品类 >".
  int option_count() const { return static_cast<int>(categories_.size()) + 1; }

 private:
  std::vector<DispatchOrderCategory> categories_;
  DispatchOrderCategory current_;
  int current_index_ = -1;
  bool more_added_ = false;
};

// The height of a grid of `items` category options: three to a row, 40 pixels a row, scaled by
// `scale_percent` when `adapt` (the toolkit's DPI adaptation) is on and the scale is not 100.
int CategoryGridHeight(int items, unsigned scale_percent, bool adapt);
// Gives `box` the grid height of `items` options at the screen's scale; lays it out again only
// when the height changed.
void SetCategoryBoxHeight(ui::Control* box, int items);
