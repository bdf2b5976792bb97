/*
 * Fills the dispatch dialog with options, follows what is selected and turns the final state into
 * a request. Select events keep the category in list_ and the gender and player kind as indices,
 * while prices and remark are read from their edits only when the start button is clicked. The
 * options in category_box_ mirror list_: option i carries i as its data id, and the last one has
 * an empty id and opens the more-categories window. Code that changes one side has to change the
 * other in the same step.
 */
#include "ruzerazo/dialogs/dispatch_order_form.h"

#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/order_dialog_names.h"
#include "ruzerazo/dialogs/select_more_category_form.h"
#include "ruzerazo/session/ruzerazo_manager.h"

namespace order_names = order_dialog_names;

DispatchOrderRequest BuildDispatchOrderRequest(const DispatchOrderChoice& choice) {
  DispatchOrderRequest request;
  request.catName = choice.category.cat_name;
  request.playCategory = choice.category.id;
  request.ruzeRazoId = choice.room_id;
  // Index 1 and 2 pick a gender; any other value, 0 included, falls back to any gender.
  request.godGender = choice.gender_index == 1   ? order_names::kGenderMale
                      : choice.gender_index == 2 ? order_names::kGenderFemale
                                                 : order_names::kGenderAny;
  request.memo = choice.memo;
  // Index 0 and anything past the table give an empty kind, so the table is never read out of
  // bounds.
  const bool known_kind = choice.god_type_index > 0 &&
                          choice.god_type_index < static_cast<int>(std::size(order_names::kGodTypes));
  request.godType = known_kind ? order_names::kGodTypes[choice.god_type_index] : "";
  request.page = order_names::kFirstPage;
  request.priceStart = choice.min_price.empty() ? order_names::kNoMinPrice : choice.min_price;
  request.priceEnd = choice.max_price.empty() ? order_names::kNoMaxPrice : choice.max_price;
  return request;
}

// The categories are parsed here, so list_ already has its first category chosen before the window
// and its controls exist.
DispatchOrderForm::DispatchOrderForm(const Json::Value& categories, StartCallback start, CancelCallback cancel)
    : list_(ReadDispatchCategories(categories)), start_callback_(std::move(start)), cancel_callback_(std::move(cancel)) {}

// Cancelling from the destructor covers each way the form can end without a handover, including
// one whose window was never created. The callback runs while the form is going away, so it must
// not use the form.
DispatchOrderForm::~DispatchOrderForm() {
  if (!handed_over_ && cancel_callback_) cancel_callback_();
}

std::wstring DispatchOrderForm::GetWindowClassName() const { return order_names::kDispatchFormClass; }
std::wstring DispatchOrderForm::GetWindowId() const { return order_names::kDispatchFormClass; }
std::wstring DispatchOrderForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring DispatchOrderForm::GetSkinFile() { return order_names::kDispatchFormSkin; }

void DispatchOrderForm::InitWindow() {
  // Attached to the root, where events of child controls bubble up. Options created later, by
  // LoadCategories or OnMoreCategorySelected, are therefore handled without a hookup of their own.
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  // A missing control or one of another type leaves a null pointer here; the later uses, or their
  // callers, test for it.
  category_box_ = dynamic_cast<ui::Box*>(FindControl(order_names::kCategoryBox));
  gender_box_ = dynamic_cast<ui::Box*>(FindControl(order_names::kGenderBox));
  god_box_ = dynamic_cast<ui::Box*>(FindControl(order_names::kGodBox));
  min_price_ = dynamic_cast<ui::RichEdit*>(FindControl(order_names::kMinPrice));
  max_price_ = dynamic_cast<ui::RichEdit*>(FindControl(order_names::kMaxPrice));
  remark_ = dynamic_cast<ui::RichEdit*>(FindControl(order_names::kRemarkEdit));
  // A first height for the categories alone. LoadCategories sets it again with the "更多品类 >" option
  // counted: 6 categories need 2 rows, the 7 options 3.
  SetCategoryBoxHeight(category_box_, static_cast<int>(list_.categories().size()));
  // The price steps stay in the categories; the range is typed.
  if (ui::Control* tiles = FindControl(order_names::kPriceTileList)) tiles->SetVisible(false);
  if (ui::Control* box = FindControl(order_names::kPriceBox)) box->SetVisible(true);
  if (ui::Control* tip = FindControl(order_names::kPriceTip)) tip->SetVisible(true);
  if (min_price_) min_price_->SetLimitText(order_names::kPriceLength);
  if (max_price_) max_price_->SetLimitText(order_names::kPriceLength);
  // Runs last because it fills the boxes looked up above.
  LoadCategories();
}

// Needs a non-null category_box_, which its callers check. The item is added before its option is
// looked up, so even when null comes back the item takes its place and later positions still agree
// with list_.
ui::Option* DispatchOrderForm::AddCategoryOption(size_t at, const std::wstring& text, const std::wstring& data_id) {
  auto* item = new ui::Box();
  ui::GlobalManager::FillBox(item, order_names::kCategoryItemSkin);
  category_box_->AddAt(item, at);
  auto* option = dynamic_cast<ui::Option*>(item->FindSubControl(order_names::kCategoryOption));
  if (!option) return nullptr;
  option->SetText(text);
  option->SetDataID(data_id);
  return option;
}

void DispatchOrderForm::LoadCategories() {
  if (category_box_) {
    const auto& categories = list_.categories();
    for (size_t i = 0; i < categories.size(); ++i) {
      // The index goes in as the data id, which OnSelect passes to list_.Choose.
      ui::Option* option = AddCategoryOption(category_box_->GetCount(), nbase::UTF8ToWide(categories[i].cat_name),
                                             std::to_wstring(i));
      // Only the look has to be set: list_ chose its first category when it was built.
      if (option && i == 0) option->Selected(true, false);
    }
    // The empty data id is what marks this option in OnSelect, so it must not be given a number.
    AddCategoryOption(category_box_->GetCount(), order_names::kMoreCategoryText, L"");
    SetCategoryBoxHeight(category_box_, list_.option_count());
  }
  // The position of a text becomes its data id and later the stored index. The order of
  // kGenderTexts must therefore follow the 1 and 2 tested in BuildDispatchOrderRequest, and
  // kGodTexts the order of kGodTypes.
  auto add_choices = [](ui::Box* box, const wchar_t* skin, const wchar_t* name, const auto& texts) {
    if (!box) return;
    for (size_t i = 0; i < std::size(texts); ++i) {
      auto* item = new ui::Box();
      ui::GlobalManager::FillBox(item, skin);
      box->Add(item);
      auto* option = dynamic_cast<ui::Option*>(item->FindSubControl(name));
      if (!option) continue;
      option->SetText(texts[i]);
      option->SetDataID(std::to_wstring(i));
      // Matches gender_index_ and god_type_index_, which both start at 0.
      if (i == 0) option->Selected(true, false);
    }
  };
  add_choices(gender_box_, order_names::kGenderItemSkin, order_names::kGenderOption, order_names::kGenderTexts);
  add_choices(god_box_, order_names::kGodItemSkin, order_names::kGodOption, order_names::kGodTexts);
}

void DispatchOrderForm::OnMoreCategorySelected(DispatchOrderCategory category) {
  if (!category_box_) return;
  // AddMore has already replaced the category in list_; now its old option goes, which stands just
  // before the last one. With 8 listed categories, one added and "更多品类 >" there are 10 options,
  // and index 8 is removed.
  if (list_.AddMore(category) && category_box_->GetCount() >= 2) {
    category_box_->RemoveAt(category_box_->GetCount() - 2);
  }
  const size_t index = list_.categories().size() - 1;
  // Inserting at the last option's position pushes "更多品类 >" back to the end. In the same example 9
  // options remain, so the new one lands at 8 with data id 8, its index in list_.
  ui::Option* option = AddCategoryOption(category_box_->GetCount() - 1, nbase::UTF8ToWide(category.cat_name),
                                         std::to_wstring(index));
  if (option) option->Selected(true, false);
  SetCategoryBoxHeight(category_box_, list_.option_count());
}

// Clicking "更多品类 >" selects that option, though it holds no category. This moves the mark back to
// the current category's option or, when there is none to mark, clears it from the clicked one.
void DispatchOrderForm::ShowCurrentCategory(ui::Control* more_option) {
  const int index = list_.current_index();
  auto* item = index >= 0 && category_box_ ? dynamic_cast<ui::Box*>(category_box_->GetItemAt(index)) : nullptr;
  auto* option = item ? dynamic_cast<ui::Option*>(item->FindSubControl(order_names::kCategoryOption)) : nullptr;
  if (option) {
    option->Selected(true, false);
  } else if (auto* more = dynamic_cast<ui::Option*>(more_option)) {
    more->Selected(false, false);
  }
}

bool DispatchOrderForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring& name = args->pSender->GetName();
  const std::wstring& data_id = args->pSender->GetDataID();
  // An empty data id converts to 0, which is also the first category's index. The category branch
  // therefore tests for the empty id before using the number.
  const long index = std::wcstol(data_id.c_str(), nullptr, 10);
  if (name == order_names::kCategoryOption) {
    if (!data_id.empty()) {
      list_.Choose(index);
    } else {
      // The category to be sent stays the one shown chosen until one is picked there.
      ShowCurrentCategory(args->pSender);
      // The weak binding matters because the form may be closed before a category is picked in the
      // other window; the choice is then dropped.
      SelectMoreCategoryForm::ShowForm(
          GetHWND(), ToWeakCallback([this](const DispatchOrderCategory& c) { OnMoreCategorySelected(c); }));
    }
  } else if (name == order_names::kGenderOption) {
    // A negative number becomes 0, the "all" choice; `0L` gives std::max two arguments of the same
    // type.
    gender_index_ = static_cast<int>(std::max(0L, index));
  } else if (name == order_names::kGodOption) {
    god_type_index_ = static_cast<int>(std::max(0L, index));
  }
  return true;
}

bool DispatchOrderForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring& name = args->pSender->GetName();
  if (name == order_names::kStartDispatch) {
    // Without a category, or with one that has no name, the click does nothing and the form stays
    // open.
    if (list_.current().cat_name.empty()) return true;
    DispatchOrderChoice choice;
    choice.category = list_.current();
    choice.gender_index = gender_index_;
    choice.god_type_index = god_type_index_;
    // A missing edit counts as an empty one, so BuildDispatchOrderRequest puts in its default
    // price.
    choice.min_price = min_price_ ? min_price_->GetUTF8Text() : std::string();
    choice.max_price = max_price_ ? max_price_->GetUTF8Text() : std::string();
    choice.memo = remark_ ? remark_->GetUTF8Text() : std::string();
    // Read at the click, not when the form opened, so the request names the room current at that
    // moment.
    choice.room_id = RuzeRazoManager::GetInstance()->GetRoomInfo().room_id;
    // Set before the callback and Close, because the destructor reads it: set too late, a started
    // order could also be reported as cancelled.
    handed_over_ = true;
    if (start_callback_) start_callback_(BuildDispatchOrderRequest(choice));
    Close(order_names::kCloseCode);
  }
  return true;
}
