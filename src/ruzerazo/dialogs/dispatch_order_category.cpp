/*
 * Turns the service's category replies into plain records and keeps the start dialog's choice
 * among them. The readers build the records, DispatchCategoryList takes them over and keeps the
 * list, the current category and its index in step, and the height functions size the grid that
 * shows them. Positions in the list matter: the dialog uses them as option numbers.
 */
#include "ruzerazo/dialogs/dispatch_order_category.h"

#include "common/json/json_read.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/dpi.h"
#include "ruzerazo/dialogs/order_dialog_names.h"

namespace category_names = order_dialog_names;

DispatchOrderCategory::DispatchOrderCategory(const Json::Value& category)
    : cat_icon(JsonString(category, category_names::kCatIconKey)),
      cat_logo(JsonString(category, category_names::kCatLogoKey)),
      cat_name(JsonString(category, category_names::kCatNameKey)),
      id(JsonString(category, category_names::kCatIdKey)),
      is_dispatch(JsonString(category, category_names::kIsDispatchKey)),
      status(JsonString(category, category_names::kStatusKey)) {
  // Added before the object check, so even a category that is not an object has one price entry.
  // Element i of "price" therefore sits at prices[i + 1].
  prices.push_back({category_names::kAnyPriceText, ""});
  // JsonCpp's lookup by key on a const value is only valid for an object or null, so anything else
  // stops here.
  if (!category.isObject()) return;
  for (const Json::Value& price : JsonElements(category[category_names::kPriceKey])) {
    prices.push_back({JsonString(price, category_names::kPriceContentKey), JsonString(price, category_names::kCatIdKey)});
  }
}

std::vector<DispatchOrderCategory> ReadDispatchCategories(const Json::Value& result) {
  std::vector<DispatchOrderCategory> categories;
  // No element is skipped, so a category's index equals its place in the reply.
  for (const Json::Value& element : JsonElements(result)) categories.emplace_back(element);
  return categories;
}

std::vector<DispatchCategoryGroup> ReadDispatchCategoryGroups(const Json::Value& result) {
  std::vector<DispatchCategoryGroup> groups;
  for (const Json::Value& element : JsonElements(result)) {
    DispatchCategoryGroup group;
    group.parent_cat_name = JsonString(element, category_names::kParentNameKey);
    // An element that is not an object still gives a group, but one without categories; the check
    // keeps the key lookup off such a value.
    if (element.isObject()) group.categories = ReadDispatchCategories(element[category_names::kCatListKey]);
    groups.push_back(std::move(group));
  }
  return groups;
}

DispatchCategoryList::DispatchCategoryList(std::vector<DispatchOrderCategory> categories)
    : categories_(std::move(categories)) {
  // With no categories, current_ stays empty and the index -1; the dialog reads the empty name as
  // nothing to send.
  if (categories_.empty()) return;
  current_ = categories_.front();
  current_index_ = 0;
}

bool DispatchCategoryList::Choose(long index) {
  // With three categories, 0 to 2 are accepted and 3, the place of the option after them, is
  // refused.
  if (index < 0 || static_cast<size_t>(index) >= categories_.size()) return false;
  current_ = categories_[index];
  current_index_ = static_cast<int>(index);
  return true;
}

bool DispatchCategoryList::AddMore(const DispatchOrderCategory& category) {
  const bool replaced = more_added_;
  // The added category is last in the list, so dropping the last element removes exactly that one.
  // With 8 listed categories the first addition takes index 8; a second replaces it there and the
  // size stays 9.
  if (replaced) categories_.pop_back();
  more_added_ = true;
  categories_.push_back(category);
  current_ = category;
  current_index_ = static_cast<int>(categories_.size()) - 1;
  return replaced;
}

int CategoryGridHeight(int items, unsigned scale_percent, bool adapt) {
  // Rounds up to whole rows: 7 items give (7 + 2) / 3 = 3 rows. Zero or a negative count gives no
  // rows.
  const int rows = (std::max(items, 0) + category_names::kCategoriesPerRow - 1) / category_names::kCategoriesPerRow;
  const long long height = static_cast<long long>(rows) * category_names::kCategoryRowHeight;
  // A scale of 0 counts as unscaled, or the box would shrink to nothing. Otherwise one row at 144
  // percent is (40 * 144 + 50) / 100 = 58, where 57.6 is rounded up.
  if (!adapt || scale_percent == 100 || scale_percent == 0) return static_cast<int>(height);
  // Rounded as MulDiv rounds.
  return static_cast<int>((height * scale_percent + 50) / 100);
}

void SetCategoryBoxHeight(ui::Control* box, int items) {
  if (!box) return;
  const ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  const int height = CategoryGridHeight(items, dpi->GetScale(), dpi->IsAdaptDPI());
  if (box->GetFixedHeight() != height) box->SetFixedHeight(height, true, false);
}
