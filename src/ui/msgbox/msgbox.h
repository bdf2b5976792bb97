// The program's question and warning box: a title, a text and up to two buttons, modal to
// an owner window. The answer reaches the caller later, through a callback posted to the UI
// thread after the box has gone. Not in the window registry. UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/controls/modal_box.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"

enum MsgBoxRet {
  MB_YES = 0,  // "btn_yes"
  MB_NO = 1,   // "btn_no", "closebtn"
};

using MsgboxCallback = std::function<void(MsgBoxRet)>;

// Shows a box over `owner` (0 for none). An empty text still shows the box and still
// delivers the answer; an empty button text hides that button.
void ShowMsgBox(ui::WindowHandle owner, const std::wstring& content, const std::wstring& title,
                const std::wstring& yes, const std::wstring& no, MsgboxCallback callback);

class MsgBox : public nim_comp::ModalBox {
 public:
  static constexpr wchar_t kClassName[] = L"MsgBox";

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetSkinFolder() override { return L"msgbox"; }
  std::wstring GetSkinFile() override { return L"msgbox.xml"; }
  std::wstring GetZIPFileName() const override { return L"msgbox.zip"; }
  std::wstring GetWindowId() const { return kClassName; }
  void InitWindow() override;
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  void SetTitle(const std::wstring& title);
  void SetContent(const std::wstring& content);
  void SetButton(const std::wstring& yes, const std::wstring& no);
  void ShowModal(ui::WindowHandle owner, MsgboxCallback callback);
  // Closes the box; the answer is posted to the UI thread once the box is gone.
  void EndMsgBox(MsgBoxRet ret);

 private:
  bool OnClicked(ui::EventArgs* msg);

  ui::Label* title_ = nullptr;
  ui::RichEdit* content_ = nullptr;
  ui::Button* btn_yes_ = nullptr;
  ui::Button* btn_no_ = nullptr;
  MsgboxCallback callback_;
  std::optional<MsgBoxRet> answer_;
};
