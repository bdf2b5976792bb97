/*
 * Shows one user's homepage in a window and lets the viewer follow him or open a chat. InitWindow
 * looks up the skin's controls and asks for the user's data; the reply is parsed where it arrives
 * and posted to the UI thread, where ShowBaseInfo fills the controls. Follow clicks go through
 * follow_state_, which lets one request run at a time and takes its outcome in OnFollowDone. The
 * head picture can also arrive later, through a download callback that is matched by HeadId.
 */
#include "im/social/user_homepage_form.h"

#include <sstream>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "im/session/session_manager.h"
#include "im/social/social_constants.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ui/http/http_service.h"
#include "ui/window/windows_manager.h"

namespace {

constexpr wchar_t kHomepageSkinFolder[] = L"ruzerazo";
constexpr wchar_t kHomepageSkin[] = L"user_homepage_form.xml";
constexpr wchar_t kSkillItemSkin[] = L"ruzerazo/god_cat_item.xml";
// The picture request and the filter in the download callback both use this value; if they
// differed, a finished download would be ignored.
constexpr HttpResourceType kHeadResource = HttpResourceType(2);
// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kHomepageStyle = 0x00CE0000;
constexpr wchar_t kLogBaseInfo[] = L"GetUserBaseInfo ret = {0} code = {1}";
constexpr wchar_t kLogFollow[] = L"FollowUser ret = {0} response_code = {1} reply = {2}";
constexpr char kHomepageMaleValue[] = "1";

// Gives null when the skin has no control of that name or it is of another type, which is why each
// pointer is tested before use.
template <typename T>
T* FindOn(ui::Window* window, const wchar_t* name) {
  return dynamic_cast<T*>(window->FindControl(name));
}

}  // namespace

void UserHomepageForm::Show(const std::string& user_token) {
  // The class name doubles as the window id, so this lookup finds whichever user's homepage is
  // open.
  if (auto* open = nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName)) open->Close(1);
  auto* form = new UserHomepageForm(user_token);
  if (!form->Create(0, kClassName, kHomepageStyle, 0, true, {})) return;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

UserHomepageForm::UserHomepageForm(std::string user_token) : user_token_(std::move(user_token)) {}

UserHomepageForm::~UserHomepageForm() {
  // Empty when InitWindow never ran, for instance after a failed Create; calling an empty
  // std::function would throw.
  if (unregister_download_) unregister_download_();
}

std::wstring UserHomepageForm::GetWindowClassName() const { return kClassName; }
std::wstring UserHomepageForm::GetWindowId() const { return kClassName; }
std::wstring UserHomepageForm::GetSkinFolder() { return kHomepageSkinFolder; }
std::wstring UserHomepageForm::GetSkinFile() { return kHomepageSkin; }

// The object's address goes in beside the token, so a homepage still closing and a new one for the
// same user wait for different ids. The cast to a void pointer makes the stream print the address.
std::string UserHomepageForm::HeadId() const {
  std::ostringstream id;
  id << static_cast<const void*>(this) << user_token_;
  return id.str();
}

void UserHomepageForm::InitWindow() {
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        if (type != kHeadResource) return;
        // The control is touched only on the UI thread. The second weak callback covers a window
        // that goes away while the task is queued; id and path are copied because the references
        // end with this call.
        PostTask(kThreadUI, ToWeakCallback([this, id, path] {
                   if (head_ && id == HeadId()) head_->SetBkImage(path);
                 }));
      }));
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClicked(e); }));
  head_ = FindOn<ui::Box>(this, L"hbox_head");
  nickname_ = FindOn<ui::Label>(this, L"nickname");
  sign_ = FindOn<ui::Label>(this, L"sign");
  age_gender_ = FindOn<ui::Box>(this, L"hbox_age_gender");
  age_ = FindOn<ui::Label>(this, L"age");
  gender_ = FindOn<ui::Control>(this, L"gender");
  wek_no_box_ = FindOn<ui::Box>(this, L"hbox_wek_no");
  wek_no_ = FindOn<ui::Label>(this, L"label_wek_no");
  hobby_box_ = FindOn<ui::Box>(this, L"hbox_hobby");
  hobby_ = FindOn<ui::Label>(this, L"label_hobby");
  job_box_ = FindOn<ui::Box>(this, L"hbox_job");
  job_ = FindOn<ui::Label>(this, L"label_job");
  follow_ = FindOn<ui::Button>(this, L"follow");
  skill_list_ = FindOn<ui::ListBox>(this, L"skill_list");
  skill_box_ = FindOn<ui::Box>(this, L"hbox_skill");
  // Asked for last, when the control pointers that ShowBaseInfo fills are already set.
  api::GetUserBaseInfo(user_token_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                         OnGetBaseInfoReply(ok, code, reply);
                       }));
}

void UserHomepageForm::OnGetBaseInfoReply(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogBaseInfo) << ok << response_code;
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  // The JSON is turned into a plain struct before posting, so the UI task carries its own copy and
  // no parsing is left for it. After a failed reply the function has already returned and the
  // window stays as it was.
  PostTask(kThreadUI, ToWeakCallback([this, info = ReadHomepageUserInfo(result)] { ShowBaseInfo(info); }));
}

void UserHomepageForm::ShowBaseInfo(const HomepageUserInfo& info) {
  // A follow under way decides the state itself.
  if (!follow_state_.pending()) follow_state_.SetFollowed(info.isFollowed);
  // Kept for OpenChat, which may be clicked long after this reply has been shown.
  nickname_text_ = info.nickname;
  avatar_url_ = info.avatar;
  // The id must be HeadId again, as the download callback compares against it.
  if (head_) head_->SetBkImage(GetHttpResourcePath(kHeadResource, HeadId(), ThumbUrl340x260(info.avatar)));
  if (nickname_) nickname_->SetUTF8Text(info.nickname);
  if (sign_) sign_->SetUTF8Text(info.sign);
  // Any value but "1", an empty one included, takes the female colour and sign.
  const bool male = info.gender == kHomepageMaleValue;
  if (age_gender_) {
    const std::wstring colour = male ? social::kMaleColour : social::kFemaleColour;
    if (age_gender_->GetBkColor() != colour) age_gender_->SetBkColor(colour);
  }
  if (gender_) gender_->SetBkImage(male ? social::kMaleSign : social::kFemaleSign);
  if (age_) age_->SetUTF8Text(GetAgeFromBirthday(info.birthday));
  if (wek_no_box_) wek_no_box_->SetVisible(true);
  if (wek_no_) wek_no_->SetUTF8Text(info.wekNo);
  // Hobbies and job show their boxes only when there is text; an empty value leaves box and label
  // untouched.
  if (!info.hobbies.empty()) {
    if (hobby_box_) hobby_box_->SetVisible(true);
    if (hobby_) hobby_->SetUTF8Text(info.hobbies);
  }
  if (!info.position.empty()) {
    if (job_box_) job_box_->SetVisible(true);
    if (job_) job_->SetUTF8Text(info.position);
  }
  if (follow_ && follow_state_.followed()) follow_->SetText(social::kFollowedText);
  // Without categories the skill box is not made visible and the list is not cleared.
  if (info.skills.empty() || !skill_list_) return;
  if (skill_box_) skill_box_->SetVisible(true);
  skill_list_->RemoveAll();
  for (const GodSkillInfo& skill : info.skills) {
    auto* row = new ui::ListContainerElement;
    // The row's labels come from this skin, so FindSubControl can find them only after FillBox.
    ui::GlobalManager::FillBox(row, kSkillItemSkin);
    skill_list_->Add(row);
    if (auto* name = dynamic_cast<ui::Label*>(row->FindSubControl(L"name"))) name->SetUTF8Text(skill.catName);
    if (auto* price = dynamic_cast<ui::Label*>(row->FindSubControl(L"price"))) price->SetText(SkillPriceText(skill));
    if (auto* num = dynamic_cast<ui::Label*>(row->FindSubControl(L"num"))) num->SetText(SkillOrdersText(skill));
  }
}

bool UserHomepageForm::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == L"chat") {
    OpenChat();
  } else if (name == L"follow") {
    ToggleFollow();
  }
  return true;
}

void UserHomepageForm::OpenChat() {
  // Before the reply his account stands for his name: no message leaves without one.
  SessionPeerInfo peer{user_token_, nickname_text_.empty() ? user_token_ : nickname_text_, avatar_url_};
  session::SessionManager::GetInstance()->OpenSessionBox(nim::kNIMSessionTypeP2P, false, std::move(peer));
}

// Click records the request as pending before it is sent, so a second click gets kNone and sends
// nothing. Follow and unfollow share one reply handler, since follow_state_ remembers which of
// them ran.
void UserHomepageForm::ToggleFollow() {
  const HomepageFollow::Request request = follow_state_.Click();
  if (request == HomepageFollow::Request::kNone) return;
  auto reply = ToWeakCallback([this](bool ok, int code, const std::string& text) { OnFollowReply(ok, code, text); });
  if (request == HomepageFollow::Request::kFollow) {
    api::FollowUser(user_token_, reply);
  } else {
    api::UnFollowUser(user_token_, reply);
  }
}

void UserHomepageForm::OnFollowReply(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogFollow) << ok << response_code << MaskSecretsForLog(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  const bool parsed = ParseReply(ok, reply, result, true, code, msg);
  // Posted after a failure too, unlike the base info reply: without Done the request would stay
  // pending and the button would ignore every later click.
  PostTask(kThreadUI, ToWeakCallback([this, parsed] { OnFollowDone(parsed); }));
}

void UserHomepageForm::OnFollowDone(bool ok) {
  // Done comes first so that the state is settled even when the skin has no follow button. A
  // failed request leaves followed() unchanged, and the text is written again as it was.
  if (!follow_state_.Done(ok) || !follow_) return;
  follow_->SetText(follow_state_.followed() ? social::kFollowedText : social::kFollowText);
}
