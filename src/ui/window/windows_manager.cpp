/*
 * Maps class name and id to a window pointer, which WindowEx enters on creation and takes out on
 * destruction. Lookups also check the handle, so an entry whose window is gone is not returned.
 * DestroyAllWindows shuts the registry first and then works from a list of handles.
 */
#include "ui/window/windows_manager.h"

#include "app/log/log.h"

namespace nim_comp {

WindowsManager* WindowsManager::GetInstance() {
  static WindowsManager instance;
  return &instance;
}

bool WindowsManager::RegisterWindow(WindowEx* window, const std::wstring& class_name,
                                    const std::wstring& id) {
  if (stop_register_) return false;
  auto& by_id = windows_[class_name];
  if (by_id.count(id)) {
    QLOG_PRO(L"The window <class name: {0}, id: {1}> has already registered !") << class_name << id;
  }
  // The newcomer wins even after the log line above; the earlier window stays open but can no
  // longer be found here.
  by_id[id] = window;
  return true;
}

void WindowsManager::UnregisterWindow(WindowEx* window, const std::wstring& class_name,
                                      const std::wstring& id) {
  auto by_class = windows_.find(class_name);
  if (by_class == windows_.end()) return;
  auto entry = by_class->second.find(id);
  if (entry != by_class->second.end() && entry->second == window) by_class->second.erase(entry);
}

WindowEx* WindowsManager::GetWindow(const std::wstring& class_name, const std::wstring& id) const {
  auto by_class = windows_.find(class_name);
  if (by_class == windows_.end()) return nullptr;
  auto entry = by_class->second.find(id);
  if (entry == by_class->second.end() || !entry->second) return nullptr;
  return ui::IsWindow(entry->second->GetHWND()) ? entry->second : nullptr;
}

std::vector<WindowEx*> WindowsManager::GetAllWindows() const {
  std::vector<WindowEx*> all;
  for (const auto& [class_name, by_id] : windows_) {
    for (const auto& [id, window] : by_id) {
      if (window && ui::IsWindow(window->GetHWND())) all.push_back(window);
    }
  }
  return all;
}

void WindowsManager::DestroyAllWindows() {
  // Set before the first window goes, so a window created during the teardown is refused.
  stop_register_ = true;
  // By handle: destroying one window may take its owned windows (and their objects) with it.
  std::vector<ui::WindowHandle> handles;
  // Collected up front because each destroyed window unregisters itself, which would change the
  // maps during a walk over them.
  for (WindowEx* window : GetAllWindows()) handles.push_back(window->GetHWND());
  for (ui::WindowHandle handle : handles) {
    if (ui::IsWindow(handle)) ui::DestroyWindow(handle);
  }
}

}  // namespace nim_comp
