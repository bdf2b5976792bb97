// A conversation's own entry on the taskbar, and the manager that would register it. Linux
// desktops take no per-tab thumbnails from programs: every tab item is disabled at
// construction (as on Windows before 7), makes no window and stays idle; nothing ever holds a
// taskbar list, so no item is registered.
#pragma once

#include <cstdint>

#include "platform/base/callback.h"
#include "platform/ui/core/control.h"
#include "platform/ui/window/window.h"

namespace nim_comp {

class TaskbarManager;

class TaskbarTabItem : public ui::Window {
 public:
  static constexpr wchar_t kClassName[] = L"Nim.TaskbarItem";

  explicit TaskbarTabItem(ui::Control* conversation);

  std::wstring GetWindowClassName() const override { return kClassName; }
  // The item's hidden window titled `title`, for an enabled item (none on this system).
  void Init(const std::wstring& title);
  bool IsEnabled() const { return enabled_; }
  // Enabled and taken by a manager.
  bool IsRegistered() const { return enabled_ && manager_ != nullptr; }
  ui::Control* conversation() const { return conversation_; }

 private:
  friend class TaskbarManager;

  bool enabled_;
  ui::Control* conversation_;
  TaskbarManager* manager_ = nullptr;
};

class TaskbarManager : public virtual nbase::SupportWeakCallback {
 public:
  TaskbarManager() = default;
  // Registers the item when a taskbar list is held and the item has no manager yet.
  bool AddTaskbar(TaskbarTabItem& item);
  // The desktop's taskbar list; none on this system.
  void* GetTaskbarList() const { return taskbar_list_; }

 private:
  ui::WindowHandle owner_ = 0;
  void* taskbar_list_ = nullptr;
};

// The desktop-composition entry points: 1 (no such entry point) on this system.
std::int32_t SetDwmWindowAttribute(ui::WindowHandle window, std::uint32_t attribute, const void* value);
std::int32_t InvalidateDwmIconicBitmaps(ui::WindowHandle window);

}  // namespace nim_comp
