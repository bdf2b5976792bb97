// QuitBox: asks what closing the room window does (minimise, leave, or for the owner exit)
// and remembers the choice in the global setting "quit_type". Modal to its owner; not in the
// window registry. UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/controls/modal_box.h"

#include "platform/ui/controls/option.h"

enum QuitBoxRet { kQuitBoxYes = 0, kQuitBoxNo = 1 };
enum QuitType { kQuitMinimize = 0, kQuitExit = 1, kQuitLeave = 2 };

using QuitBoxCallback = std::function<void(QuitBoxRet, QuitType)>;

class QuitBox : public nim_comp::ModalBox {
 public:
  static constexpr wchar_t kClassName[] = L"QuitBox";

  // "exit" is offered only when `show_exit` is set. The answer and the choice arrive later
  // through `callback`, posted to the UI thread after the box has closed.
  static void ShowQuitBox(QuitBoxCallback callback, ui::WindowHandle owner, bool show_exit);

  explicit QuitBox(bool show_exit);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetSkinFolder() override { return L"msgbox"; }
  std::wstring GetSkinFile() override { return L"quit_comfirm_box.xml"; }
  std::wstring GetWindowId() const { return kClassName; }
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;
  void InitWindow() override;
  virtual void OnEsc(bool& handled);

  QuitType choice() const { return choice_; }

 private:
  void ShowModal(ui::WindowHandle owner, QuitBoxCallback callback);
  void RestoreQuitType();
  bool OnClicked(ui::EventArgs* msg);
  bool OnSelected(ui::EventArgs* msg);
  void EndQuitBox(QuitBoxRet ret);

  ui::Option* minimize_ = nullptr;
  ui::Option* leave_ = nullptr;
  ui::Option* exit_ = nullptr;
  QuitType choice_ = kQuitMinimize;
  QuitBoxCallback callback_;
  std::optional<QuitBoxRet> answer_;
  QuitType answer_choice_ = kQuitMinimize;
  const bool show_exit_;
};

// The stored text of a choice: "mini_size", "exit", "leave".
const wchar_t* QuitTypeText(QuitType type);
