/*
 * Gives a rich edit a right-click menu built from a skin file, with one handler object per entry
 * id. The "defmenu" attribute fills the set of enabled ids and DoInit hooks the menu event. A
 * right click then settles the selection, hides the entries not enabled and binds the others to
 * their handlers. The handlers belong to the edit and call back into it through a plain pointer.
 */
#include "ui/controls/rich_edit_with_def_menu.h"

#include "platform/ui/window/window.h"

namespace nim_comp {

namespace {

constexpr wchar_t kDefMenuAttribute[] = L"defmenu";
constexpr wchar_t kDefMenuSkin[] = L"menu/default_edit_menu.xml";
constexpr wchar_t kMenuList[] = L"menu_list";
constexpr wchar_t kMenuCopy[] = L"MID_COPY";
constexpr wchar_t kMenuCut[] = L"MID_CUT";
constexpr wchar_t kMenuPaste[] = L"MID_PASTE";

}  // namespace

void MenuBtnHandel::Attach(ui::MenuElement* element, int start, int end) {
  // The range must be stored before Bind runs, because copy and cut read it there to decide
  // whether they are enabled.
  start_ = start;
  end_ = end;
  Bind(element);
}

MenuBtnHandel_Copy::MenuBtnHandel_Copy(RichEditWithDefMenu* owner) : MenuBtnHandel(owner, kMenuCopy) {}

void MenuBtnHandel_Copy::Bind(ui::MenuElement* element) {
  if (start_ >= end_) element->SetEnabled(false);
  element->AttachClick(ToWeakCallback([this](ui::EventArgs*) {
    owner_->Copy();
    return true;
  }));
}

MenuBtnHandel_Cut::MenuBtnHandel_Cut(RichEditWithDefMenu* owner) : MenuBtnHandel(owner, kMenuCut) {}

void MenuBtnHandel_Cut::Bind(ui::MenuElement* element) {
  if (start_ >= end_) element->SetEnabled(false);
  element->AttachClick(ToWeakCallback([this](ui::EventArgs*) {
    owner_->Cut();
    // Leaves a bare caret where the cut text began: after cutting [2, 5) the caret stands at 2.
    owner_->SetSel(start_, start_);
    return true;
  }));
}

MenuBtnHandel_Paste::MenuBtnHandel_Paste(RichEditWithDefMenu* owner) : MenuBtnHandel(owner, kMenuPaste) {}

void MenuBtnHandel_Paste::Bind(ui::MenuElement* element) {
  // Asked once, when the menu is built; unlike copy and cut, the selection plays no part.
  element->SetEnabled(owner_->CanPaste());
  element->AttachClick(ToWeakCallback([this](ui::EventArgs*) {
    owner_->PasteSpecial(ui::CF_TEXT);
    return true;
  }));
}

RichEditWithDefMenu::RichEditWithDefMenu() {
  handlers_[kMenuCopy] = std::make_shared<MenuBtnHandel_Copy>(this);
  handlers_[kMenuCut] = std::make_shared<MenuBtnHandel_Cut>(this);
  handlers_[kMenuPaste] = std::make_shared<MenuBtnHandel_Paste>(this);
}

RichEditWithDefMenu::~RichEditWithDefMenu() {
  // The handlers go before the edit they serve.
  enabled_ids_.clear();
  handlers_.clear();
}

void RichEditWithDefMenu::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name != kDefMenuAttribute) {
    ui::RichEdit::SetAttribute(name, value);
    return;
  }
  SetContextMenuEnabled(true);
  for (const wchar_t* id : {kMenuCut, kMenuCopy, kMenuPaste}) {
    // A case-sensitive substring search, so the separator does not matter: "MID_COPY,MID_PASTE"
    // enables these two and leaves cut hidden. Ids enabled earlier stay enabled.
    if (value.find(id) != std::wstring::npos) EnableMenuId(id);
  }
}

void RichEditWithDefMenu::EnableMenuId(const std::wstring& id) {
  // An id without a handler is ignored. The stored 0 carries no meaning; only the key's presence
  // is tested.
  if (handlers_.count(id)) enabled_ids_[id] = 0;
}

bool RichEditWithDefMenu::IsMenuIdEnabled(const std::wstring& id) const { return enabled_ids_.count(id) > 0; }

void RichEditWithDefMenu::DoInit() {
  ui::RichEdit::DoInit();
  AttachMenu(ToWeakCallback([this](ui::EventArgs* args) {
    // A "defmenu" value naming no known id leaves the set empty, and then no menu opens.
    if (args && IsEnabled() && !enabled_ids_.empty()) ShowDefMenu(*args);
    return true;
  }));
}

void RichEditWithDefMenu::ShowDefMenu(const ui::EventArgs& args) {
  ui::CMenuWnd* menu = CreateDefMenu(args.ptMouse);
  if (!menu) return;
  // The selection survives while the menu has the focus, so copy and cut act on it; after
  // the menu the edit's own setting applies again, whatever it was.
  const bool clear_on_kill_focus = IsNoSelOnKillFocus();
  SetNoSelOnKillFocus(false);
  menu->AttachWindowClose(ToWeakCallback([this, clear_on_kill_focus](ui::EventArgs*) {
    SetNoSelOnKillFocus(clear_on_kill_focus);
    return true;
  }));
  menu->Show();
  HideSelection(false);
}

ui::CMenuWnd* RichEditWithDefMenu::CreateDefMenu(const ui::UiPoint& point) {
  ui::Window* window = GetWindow();
  const ui::UiPoint screen = window ? window->ClientToScreen(point) : point;
  long start = 0, end = 0;
  GetSel(start, end);
  const long c = CharFromPos(point);
  // A click outside the selection moves the caret there; inside it, or at its end, keeps it.
  if (c > end || c < start) {
    SetSel(c, c);
    // The handlers must see the new, empty range: with [2, 5) selected, a click at 7 gives [7, 7)
    // and disables copy and cut, while a click at 5 keeps [2, 5).
    start = end = c;
  }
  auto* menu = new ui::CMenuWnd(window ? window->GetHWND() : 0);
  if (!menu->Init(kDefMenuSkin, screen)) return nullptr;
  auto* list = dynamic_cast<ui::ListBox*>(menu->FindControl(kMenuList));
  // Without the list the menu is still returned, but none of its entries is bound.
  if (!list) return menu;
  for (std::size_t i = 0; i < list->GetCount(); ++i) {
    auto* element = dynamic_cast<ui::MenuElement*>(list->GetItemAt(i));
    if (!element) continue;
    const std::wstring id = element->GetName();
    if (!IsMenuIdEnabled(id)) {
      element->SetFadeVisible(false);
      continue;
    }
    element->SetFadeVisible(true);
    if (auto it = handlers_.find(id); it != handlers_.end()) {
      it->second->Attach(element, static_cast<int>(start), static_cast<int>(end));
    }
  }
  return menu;
}

}  // namespace nim_comp
