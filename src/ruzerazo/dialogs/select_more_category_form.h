// SelectMoreCategoryForm: every order category beyond the host's usual ones, asked of the trade
// host when the window opens and shown as groups (a parent's name over a grid of its
// categories). A pick hands a copy of that category to the result callback and closes; Escape or
// any other close calls nothing. A new window per click of "更多品类 >". UI thread only; the
// reply is parsed on the transport thread and brought to the window bound weakly, so a reply for
// a closed window is dropped.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/window/window.h"
#include "ruzerazo/dialogs/dispatch_order_category.h"
#include "ui/window/window_ex.h"

class SelectMoreCategoryForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"SelectMoreCategoryForm";
  using ResultCallback = std::function<void(const DispatchOrderCategory&)>;

  // Always a new window, a child of `parent`, centred and shown; null when it could not be made.
  static SelectMoreCategoryForm* ShowForm(ui::WindowHandle parent, ResultCallback callback);

  explicit SelectMoreCategoryForm(ResultCallback callback) : result_callback_(std::move(callback)) {}

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnFinalMessage(ui::WindowHandle hwnd) override;

  // The groups of a reply, replacing those shown.
  void ShowGroups(std::vector<DispatchCategoryGroup> groups);
  const std::vector<DispatchCategoryGroup>& groups() const { return groups_; }

 private:
  void RequestCategories();
  void OnCategoriesReply(bool ok, int code, const std::string& reply);
  void AddGroup(const DispatchCategoryGroup& group);
  bool OnSelect(ui::EventArgs* args);

  ui::Box* list_container_ = nullptr;
  std::vector<DispatchCategoryGroup> groups_;
  ResultCallback result_callback_;
};
