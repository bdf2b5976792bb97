// RichEditWithDefMenu ("MenuedRichEdit" in skins): a rich edit with its own right-click menu
// of copy, cut and paste, the entries chosen by the skin attribute "defmenu". Copy and cut go
// through the edit, so its callback shapes what leaves; paste asks the edit for a text paste,
// which the callback also sees.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/rich_edit.h"

namespace nim_comp {

class RichEditWithDefMenu;

// One entry of the menu: whether it is enabled, and what a click does.
class MenuBtnHandel : public nbase::SupportWeakCallback {
 public:
  MenuBtnHandel(RichEditWithDefMenu* owner, std::wstring id) : owner_(owner), id_(std::move(id)) {}
  virtual ~MenuBtnHandel() = default;
  // Binds the element for the selection [start, end) of the moment the menu opened.
  virtual void Attach(ui::MenuElement* element, int start, int end);
  std::wstring GetId() const { return id_; }

 protected:
  virtual void Bind(ui::MenuElement* element) = 0;

  RichEditWithDefMenu* owner_;
  std::wstring id_;
  int start_ = 0;
  int end_ = 0;
};

class MenuBtnHandel_Copy : public MenuBtnHandel {
 public:
  explicit MenuBtnHandel_Copy(RichEditWithDefMenu* owner);

 protected:
  void Bind(ui::MenuElement* element) override;
};

class MenuBtnHandel_Cut : public MenuBtnHandel {
 public:
  explicit MenuBtnHandel_Cut(RichEditWithDefMenu* owner);

 protected:
  void Bind(ui::MenuElement* element) override;
};

class MenuBtnHandel_Paste : public MenuBtnHandel {
 public:
  explicit MenuBtnHandel_Paste(RichEditWithDefMenu* owner);

 protected:
  void Bind(ui::MenuElement* element) override;
};

class RichEditWithDefMenu : public ui::RichEdit, public virtual nbase::SupportWeakCallback {
 public:
  RichEditWithDefMenu();
  ~RichEditWithDefMenu() override;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void EnableMenuId(const std::wstring& id);
  bool IsMenuIdEnabled(const std::wstring& id) const;

  // Opens the menu at the event's point (window-client coordinates).
  void ShowDefMenu(const ui::EventArgs& args);
  // The menu window at a client point with its entries bound; null when it cannot be made.
  ui::CMenuWnd* CreateDefMenu(const ui::UiPoint& point);

 protected:
  void DoInit() override;

 private:
  std::map<std::wstring, int> enabled_ids_;
  std::map<std::wstring, std::shared_ptr<MenuBtnHandel>> handlers_;
};

}  // namespace nim_comp
