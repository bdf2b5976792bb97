#include "im/richtext/taskbar_tab_item.h"

namespace nim_comp {

namespace {

// What an entry point answers when the composition library lacks it.
constexpr std::int32_t kNoEntryPoint = 1;

}  // namespace

// No desktop here takes a tab's own thumbnail: the item starts disabled.
TaskbarTabItem::TaskbarTabItem(ui::Control* conversation) : enabled_(false), conversation_(conversation) {}

void TaskbarTabItem::Init(const std::wstring& title) {
  // A disabled item makes no window and sets no attributes, and none is enabled here.
  (void)title;
}

bool TaskbarManager::AddTaskbar(TaskbarTabItem& item) {
  (void)owner_;
  if (!taskbar_list_ || item.manager_) return false;
  item.manager_ = this;
  return true;
}

std::int32_t SetDwmWindowAttribute(ui::WindowHandle, std::uint32_t, const void*) { return kNoEntryPoint; }

std::int32_t InvalidateDwmIconicBitmaps(ui::WindowHandle) { return kNoEntryPoint; }

}  // namespace nim_comp
