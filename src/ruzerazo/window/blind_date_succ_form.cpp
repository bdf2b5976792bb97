/*
 * Shows a matched pair's names and faces in a topmost window that closes itself. ShowPair starts a
 * chain of two delayed tasks: the first stops the animation, the second closes the window after a
 * still period. Faces come from the download cache at once, or later through the download notice.
 */
#include "ruzerazo/window/blind_date_succ_form.h"

#include <atomic>

#include "app/threads.h"
#include "platform/base/string_util.h"
#include "ui/http/http_service.h"

namespace {

constexpr wchar_t kSkinFolder[] = L"ruzerazo";
constexpr wchar_t kSkinFile[] = L"blind_date_succ.xml";
constexpr char kAvatarSize[] = "?imageView2/0/w/120/h/120";
constexpr HttpResourceType kMatchAvatarType = HttpResourceType(2);
constexpr ui::UINT kStyle = ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX;

// Ids of this window's downloads: a second window's notices never reach the first's faces.
std::string NextAvatarId(int which) {
  static std::atomic<uint64_t> serial{0};
  return "blind_date_succ." + std::to_string(++serial) + ".name" + std::to_string(which);
}

}  // namespace

BlindDateSuccForm::BlindDateSuccForm() : id1_(NextAvatarId(1)), id2_(NextAvatarId(2)) {}

// The window owns itself and is deleted in OnFinalMessage, so the caller must neither delete the
// pointer nor use it after the window has closed.
BlindDateSuccForm* BlindDateSuccForm::Create() {
  auto* form = new BlindDateSuccForm;
  if (!form->WindowEx::Create(0, kClassName, kStyle, 0, true, {})) return nullptr;  // deleted itself
  form->CenterWindow();
  return form;
}

ui::UINT BlindDateSuccForm::GetClassStyle() const { return ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_DBLCLKS; }
std::wstring BlindDateSuccForm::GetSkinFolder() { return kSkinFolder; }
std::wstring BlindDateSuccForm::GetSkinFile() { return kSkinFile; }

void BlindDateSuccForm::InitWindow() {
  SetTopMost(true);
  ctrl_gif_ = FindControl(L"ctrl_gif");
  head_1_ = FindControl(L"head_1");
  head_2_ = FindControl(L"head_2");
  nick_1_ = dynamic_cast<ui::Label*>(FindControl(L"nick_1"));
  nick_2_ = dynamic_cast<ui::Label*>(FindControl(L"nick_2"));
  unregister_download_ = RegHttpDownloadCallback(ToWeakCallback(
      [this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnHttpDownload(type, id, path);
      }));
}

// Timers and the download registration end first; no member may be touched after the base call.
void BlindDateSuccForm::OnFinalMessage(ui::WindowHandle hWnd) {
  stop_flag_.Cancel();
  close_flag_.Cancel();
  if (unregister_download_) unregister_download_();
  WindowEx::OnFinalMessage(hWnd);  // deletes this window
}

// Esc is only marked as handled, so the key starts no close here.
void BlindDateSuccForm::OnEsc(bool& handled) { handled = true; }

void BlindDateSuccForm::ShowPair(const std::string& nickname1, const std::string& nickname2,
                                 const std::string& avatar1, const std::string& avatar2) {
  if (ui::IsWindow(GetHWND())) ShowWindowCmd(ui::SW_SHOWNORMAL);
  if (nick_1_) nick_1_->SetUTF8Text(nickname1);
  if (nick_2_) nick_2_->SetUTF8Text(nickname2);
  // Empty while not cached: the download notice brings the file.
  SetHead(head_1_, GetHttpResourcePath(kMatchAvatarType, id1_, avatar1 + kAvatarSize));
  SetHead(head_2_, GetHttpResourcePath(kMatchAvatarType, id2_, avatar2 + kAvatarSize));
  for (ui::Control* control : {head_1_, head_2_}) {
    if (control) control->SetVisible(true);
  }
  for (ui::Label* label : {nick_1_, nick_2_}) {
    if (label) label->SetVisible(true);
  }
  // Cancelling both stages lets a repeated ShowPair start the full time again. Otherwise the
  // earlier call's pending stop or close would cut the new pair short.
  stop_flag_.Cancel();
  close_flag_.Cancel();
  PostDelayedTask(kThreadUI, stop_flag_.ToWeakCallback([this] { StopAnimation(); }), kAnimationUs);
}

void BlindDateSuccForm::StopAnimation() {
  stop_flag_.Cancel();
  if (ctrl_gif_) ctrl_gif_->StopGifPlay();
  // The second stage has its own flag, so ShowPair can cancel it even after the animation has
  // stopped.
  PostDelayedTask(kThreadUI, close_flag_.ToWeakCallback([this] {
                    close_flag_.Cancel();
                    Close(1);
                  }),
                  kStillUs);
}

// An empty path leaves the present picture in place.
void BlindDateSuccForm::SetHead(ui::Control* head, const std::wstring& path) {
  if (head && !path.empty()) head->SetBkImage(path);
}

void BlindDateSuccForm::OnHttpDownload(HttpResourceType type, const std::string& id,
                                       const std::wstring& path) {
  // Notices go by type and id, so those for other downloads are dropped before anything is posted.
  if (type != kMatchAvatarType || (id != id1_ && id != id2_)) return;
  // The id and path are copied for the later task, and the weak callback skips it once the window
  // is gone.
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             SetHead(id == id1_ ? head_1_ : head_2_, path);
           }));
}
