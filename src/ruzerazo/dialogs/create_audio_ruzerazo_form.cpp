/*
 * Lets a user name a new room and choose a template for it, then opens the room window with both.
 * InitWindow wires the bubbled events, finds the skin's controls and asks for the templates. The
 * reply is logged and posted to the UI thread, where ShowTemplates builds choice_ and one tile per
 * option. From then on choice_ holds what is chosen, and the create button follows it. CreateRoom
 * reads the name and choice_ into new_room_, passes that on and closes the window.
 */
#include "ruzerazo/dialogs/create_audio_ruzerazo_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "login/login_manager.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ui/http/http_service.h"
#include "ui/window/windows_manager.h"

namespace names = dialog_names;

namespace {

// Used both to ask for the user's picture and to recognise its download notice, so the two must
// stay the same type.
constexpr HttpResourceType kUserPicture{2};

using TemplateOption = ui::OptionTemplate<ui::Control>;

}  // namespace

// Both arguments count only when a window is made: one already open keeps the values it was
// constructed with. Gives nullptr when the window cannot be created.
CreateAudioRuzeRazoForm* CreateAudioRuzeRazoForm::ShowForm(ui::WindowHandle owner, bool room_ended) {
  auto* form = dynamic_cast<CreateAudioRuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (!form) {
    form = new CreateAudioRuzeRazoForm(owner, room_ended);
    // A failed create has deleted the object.
    if (!form->Create(0, kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  }
  // Runs for a window found open as well, so it is centred again and brought to the front.
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  form->SetForeground();
  return form;
}

CreateAudioRuzeRazoForm::CreateAudioRuzeRazoForm(ui::WindowHandle owner, bool room_ended)
    : owner_(owner), room_ended_(room_ended) {}

// The closure is still empty when InitWindow never ran, as after a failed create, hence the test
// before the call.
CreateAudioRuzeRazoForm::~CreateAudioRuzeRazoForm() {
  if (avatar_unregister_) avatar_unregister_();
}

std::wstring CreateAudioRuzeRazoForm::GetWindowClassName() const { return kClassName; }
std::wstring CreateAudioRuzeRazoForm::GetWindowId() const { return kClassName; }
std::wstring CreateAudioRuzeRazoForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring CreateAudioRuzeRazoForm::GetSkinFile() { return names::kCreateFormSkin; }

// A control the skin lacks leaves its pointer null, so each later use tests the pointer first. The
// templates are asked for last, when the controls their reply fills are known.
void CreateAudioRuzeRazoForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventSelect,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventTextChange,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnTextChanged(e); }));
  header_button_ = dynamic_cast<ui::Button*>(FindControl(names::kCreateHeader));
  name_label_ = dynamic_cast<ui::Label*>(FindControl(names::kCreateNameLabel));
  create_button_ = dynamic_cast<ui::Button*>(FindControl(names::kCreateButton));
  tag_tiles_ = dynamic_cast<ui::TileBox*>(FindControl(names::kTemplateTiles));
  room_name_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kRoomNameEdit));
  // Stays off until a template is chosen, either preselected in ShowTemplates or picked in
  // OnSelect.
  if (create_button_) create_button_->SetEnabled(false);

  const std::wstring title = ReadUserConfig(names::kRoomTitleSetting);
  if (!title.empty() && room_name_edit_) room_name_edit_->SetText(TruncateToWidth(title, names::kRoomNameWidth));

  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  // Registered before the picture is asked for below, so a notice that follows at once is not
  // missed.
  avatar_unregister_ = RegHttpDownloadCallback(ToWeakCallback(
      [this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnAvatarDownloaded(type, id, path);
      }));
  if (header_button_) {
    header_button_->SetBkImage(GetHttpResourcePath(kUserPicture, account.token, ThumbUrl40(account.avatar)));
  }
  if (name_label_) name_label_->SetUTF8Text(account.nickname);
  RequestTemplates();
}

void CreateAudioRuzeRazoForm::OnEsc(bool& handled) {
  handled = true;
  Close(names::kCloseCodeDialog);
}

void CreateAudioRuzeRazoForm::RequestTemplates() {
  api::GetMyTemplateList(ToWeakCallback(
      [this](bool ok, int code, const std::string& reply) { OnTemplatesReply(ok, code, reply); }));
}

// Only the log line gets the masked text; the task carries the reply as received, since
// ShowTemplates has to parse it.
void CreateAudioRuzeRazoForm::OnTemplatesReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogTemplates) << ok << code << MaskSecretsInReply(reply);
  PostTask(kThreadUI, ToWeakCallback([this, ok, code, reply] { ShowTemplates(ok, code, reply); }));
}

// A reply that fails to parse changes nothing: on the first one there are then no tiles, choice_
// stays null and the create button stays off.
void CreateAudioRuzeRazoForm::ShowTemplates(bool ok, int, const std::string& reply) {
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) return;
  // Filled before choice_ is made, because choice_ is built from this member.
  template_config_ = RoomTemplateConfig(result);
  choice_ = std::make_unique<RoomTemplateChoice>(template_config_);
  if (choice_->skipped() > 0) QLOG_APP(names::kLogTemplatesSkipped) << choice_->skipped();
  if (!tag_tiles_) return;
  tag_tiles_->RemoveAll();
  const auto& options = choice_->options();
  for (size_t i = 0; i < options.size(); ++i) {
    auto* item = new ui::Box();
    ui::GlobalManager::FillBox(item, names::kTemplateItemSkin);
    tag_tiles_->Add(item);
    auto* option = dynamic_cast<TemplateOption*>(item->FindSubControl(names::kTemplateOption));
    // A tile without the option control is passed over, but i still counts it, so the data IDs of
    // the later tiles keep matching options().
    if (!option) continue;
    option->SetText(nbase::UTF8ToWide(options[i].info.templetName));
    // The option's place in the offer: its own template, whatever other option has its name.
    option->SetDataID(std::to_wstring(i));
    option->SetEnabled(options[i].enabled);
    if (options[i].preselected) option->Selected(true, false);
  }
  // Asks choice_ rather than the tiles: with nothing preselected the button stays off until
  // OnSelect picks a template.
  if (create_button_) create_button_->SetEnabled(choice_->chosen().has_value());
}

bool CreateAudioRuzeRazoForm::OnClick(ui::EventArgs* args) {
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kCreateCloseButton) {
    Close(names::kCloseCodeDialog);
  } else if (name == names::kCreateButton) {
    CreateRoom();
  }
  return true;
}

// Select events of all controls in the window bubble up to here; only those of template options
// count, and only once choice_ exists.
bool CreateAudioRuzeRazoForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != names::kTemplateOption || !choice_) return true;
  const std::wstring& index = args->pSender->GetDataID();
  // std::stoul throws on text that does not start with a number, so an empty or non-digit data ID
  // is dropped first. The third option carries "2", which becomes Pick(2).
  if (index.empty() || index.find_first_not_of(L"0123456789") != std::wstring::npos) return true;
  // A refused pick leaves the button as it was, so an earlier choice can still be used.
  if (choice_->Pick(std::stoul(index)) && create_button_) create_button_->SetEnabled(true);
  return true;
}

// Cuts the room name on each change, so typed or pasted text is held to the same width as the name
// prefilled in InitWindow.
bool CreateAudioRuzeRazoForm::OnTextChanged(ui::EventArgs* args) {
  if (!args || args->pSender != room_name_edit_ || !room_name_edit_) return true;
  const std::wstring text = room_name_edit_->GetText();
  const std::wstring cut = TruncateToWidth(text, names::kRoomNameWidth);
  // Setting the cut text changes it again, then to what it already is.
  if (cut != text) room_name_edit_->SetText(cut);
  return true;
}

// Does nothing without a name or a chosen template, and the window stays open. new_room_ must be
// complete before ShowRuzeRazoForm gets it: the template goes in twice, its name as room_tag and
// its number as templet.
void CreateAudioRuzeRazoForm::CreateRoom() {
  if (!room_name_edit_ || !choice_ || !choice_->chosen()) return;
  const std::string name = room_name_edit_->GetUTF8Text();
  if (name.empty()) return;
  new_room_.room_title = name;
  new_room_.room_tag = choice_->chosen()->templetName;
  new_room_.templet = choice_->ChosenNumber();
  ShowRuzeRazoForm(true, new_room_);
  Close(names::kCloseCodeDialog);
}

// Notices arrive for other downloads too, so both the type and the id must fit: only the user's
// own picture may replace the header.
void CreateAudioRuzeRazoForm::OnAvatarDownloaded(HttpResourceType type, const std::string& id,
                                                 const std::wstring& path) {
  if (type != kUserPicture || !header_button_) return;
  if (!LoginManager::GetInstance()->IsSelf(id)) return;
  header_button_->SetBkImage(path);
}
