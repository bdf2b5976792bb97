/*
 * Shows the state of the link in a small tool window with three pages: a tip, linking, and linked
 * again. ShowLinkForm makes or raises the window and picks its page; afterwards link notifications
 * and the relink button switch pages. A restored link plans a delayed close through close_flag_,
 * which a lost link or the tip page cancels.
 */
#include "login/link_form.h"

#include "app/app_constants.h"
#include "app/app_icon.h"
#include "app/threads.h"
#include "login/login_callback.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/string_table.h"
#include "ui/window/windows_manager.h"

namespace nim_comp {
namespace {

constexpr wchar_t kTipPage[] = L"link_tip_page";
constexpr wchar_t kLinkingPage[] = L"link_ing_page";
constexpr wchar_t kLinkedPage[] = L"link_success_page";
constexpr wchar_t kTipLabel[] = L"link_tip_label";
constexpr wchar_t kRelinkButton[] = L"btn_relink";
constexpr wchar_t kCheckNetworkId[] = L"STRID_LINK_FORM_CHECK_NETWORK";
constexpr wchar_t kErrorCodeId[] = L"STRID_LINK_FORM_ERROR_CODE";
// Caption, system menu and sizing frame; a tool window.
constexpr ui::UINT kLinkFormStyle = 0x00CC0000u;
constexpr ui::UINT kExToolWindow = 0x00000080u;

}  // namespace

void LinkForm::ShowLinkForm(int error_code, bool retrying) {
  LinkForm* form = dynamic_cast<LinkForm*>(WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (form) {
    form->ActivateWindow();
  } else {
    form = new LinkForm();
    // A failed create has deleted the object (after a logout the registry refuses).
    if (!form->Create(0, kClassName, kLinkFormStyle, kExToolWindow, true, {})) return;
    form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  }
  form->SetTip(error_code, retrying);
  // The point becomes the new top-left corner and the size is kept. SetPos takes edges, so
  // position (1500, 800) with size 300 x 200 gives (1500, 800, 1800, 1000).
  const ui::UiPoint pos = form->GetBottomRightPos();
  const ui::UiRect rc = form->GetWindowRect();
  form->SetPos({pos.x, pos.y, pos.x + rc.GetWidth(), pos.y + rc.GetHeight()}, false);
}

LinkForm::LinkForm() = default;

LinkForm::~LinkForm() {
  // Empty when the form is destroyed before InitWindow has registered, as a failed create can do.
  if (unregister_link_notify_) unregister_link_notify_();
}

void LinkForm::InitWindow() {
  if (GetAppIconId() != 0) SetIcon(AppIconImage(GetAppIconId()));
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* msg) { return OnClicked(msg); }));
  ShowPage(kPageLinking);
  unregister_link_notify_ = NotifyCenter::GetInstance()->RegisterNotify(
      kNotifyLinkState, ToWeakCallback([this](const Json::Value& value) { OnLinkNotify(value); }));
}

bool LinkForm::OnClicked(ui::EventArgs* msg) {
  if (msg && msg->pSender && msg->pSender->GetName() == kRelinkButton) {
    // The page changes before the call, so a result reported during ReLogin is not covered by the
    // linking page.
    ShowPage(kPageLinking);
    LoginCallback::ReLogin();
  }
  return true;
}

void LinkForm::SetTip(int error_code, bool retrying) {
  // With the link already active the error is out of date, so the current page stays.
  if (LoginManager::GetInstance()->IsLinkActive()) return;
  // A missing route shows the tip even during a retry; another error, say 7, shows the linking
  // page while retrying and the tip with its code otherwise.
  if (retrying && error_code != login::kResNoRoute) {
    ShowPage(kPageLinking);
    return;
  }
  ShowPage(kPageTip);
  if (auto* label = dynamic_cast<ui::Label*>(FindControl(kTipLabel))) {
    ui::MutiLanSupport* strings = ui::MutiLanSupport::GetInstance();
    if (error_code == login::kResNoRoute) {
      label->SetText(strings->GetStringViaID(kCheckNetworkId));
    } else {
      // The table's text is a resource: its "%d" is filled by hand, never used as a format.
      std::wstring text = strings->GetStringViaID(kErrorCodeId);
      nbase::StringReplaceAll(text, L"%d", std::to_wstring(error_code));
      label->SetText(text);
    }
  }
}

void LinkForm::ShowPage(int page) {
  const std::pair<const wchar_t*, int> pages[] = {
      {kTipPage, kPageTip}, {kLinkingPage, kPageLinking}, {kLinkedPage, kPageLinked}};
  // Each call sets all three pages, so showing one hides the others; a page that the layout lacks
  // is skipped.
  for (const auto& [name, number] : pages) {
    if (ui::Control* control = FindControl(name)) control->SetVisible(page == number);
  }
  // A close planned by an earlier linked page would otherwise shut the window while the tip is on
  // show.
  if (page == kPageTip) close_flag_.Cancel();
}

void LinkForm::OnLinkNotify(const Json::Value& value) {
  if (!JsonBool(value, "link")) {
    // Lost again: the close that the last "link back" planned must not happen now.
    close_flag_.Cancel();
    ShowPage(kPageLinking);
    return;
  }
  ShowPage(kPageLinked);
  // The task runs later on this same thread. The inner wrapper ties it to the form's life and the
  // outer one to close_flag_, so either the form's end or a cancel stops the close.
  nbase::ThreadManager::PostDelayedTask(
      nbase::ThreadManager::QueryThreadId(),
      close_flag_.ToWeakCallback(ToWeakCallback([this] { Close(1); })), kCloseDelayUs);
}

}  // namespace nim_comp
