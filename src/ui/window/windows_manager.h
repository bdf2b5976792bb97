// nim_comp::WindowsManager: the registry of the program's windows by class name and window
// id. It holds plain pointers and never deletes a window; lookups skip windows that are gone.
// UI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/window/window.h"
#include "ui/window/window_ex.h"

namespace nim_comp {

class WindowsManager {
 public:
  static WindowsManager* GetInstance();

  // False once DestroyAllWindows has closed the registry. A second window under the same
  // class and id replaces the first (logged at level verbose).
  bool RegisterWindow(WindowEx* window, const std::wstring& class_name, const std::wstring& id);
  // Erases the entry of that class and id only when it still holds `window`, so a window
  // that was replaced cannot unregister its successor.
  void UnregisterWindow(WindowEx* window, const std::wstring& class_name, const std::wstring& id);
  // The registered window, or null when there is none or its window is gone.
  WindowEx* GetWindow(const std::wstring& class_name, const std::wstring& id) const;
  // Every registered window that is still a window, by class name and then id.
  std::vector<WindowEx*> GetAllWindows() const;
  // Closes the registry for good and destroys every registered window.
  void DestroyAllWindows();
  bool IsClosed() const { return stop_register_; }

  // Finds the window of class T under `window_id` and activates it; else creates one (no
  // owner, caption style, layered), centres and shows it. The new or found window, or null.
  template <typename T>
  static T* ShowOrActivate(const std::wstring& window_id);

 private:
  WindowsManager() = default;

  std::map<std::wstring, std::map<std::wstring, WindowEx*>> windows_;
  bool stop_register_ = false;
};

template <typename T>
T* WindowsManager::ShowOrActivate(const std::wstring& window_id) {
  if (WindowEx* found = GetInstance()->GetWindow(T::kClassName, window_id)) {
    found->ActivateWindow();
    return dynamic_cast<T*>(found);
  }
  T* window = new T();
  // A failed create has deleted the object.
  if (!window->Create(0, T::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  window->CenterWindow();
  if (ui::IsWindow(window->GetHWND())) window->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return window;
}

}  // namespace nim_comp
