#include "ruzerazo/dialogs/create_audio_ruzerazo_form.h"

#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ui/window/windows_manager.h"

namespace names = dialog_names;

CreateAudioRuzeRazoForm* CreateAudioRuzeRazoForm::ShowForm(ui::WindowHandle owner, bool room_ended) {
  auto* form = dynamic_cast<CreateAudioRuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (!form) {
    form = new CreateAudioRuzeRazoForm(owner, room_ended);
    // A failed create has deleted the object.
    if (!form->Create(0, kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  }
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  form->SetForeground();
  return form;
}

CreateAudioRuzeRazoForm::CreateAudioRuzeRazoForm(ui::WindowHandle owner, bool room_ended)
    : owner_(owner), room_ended_(room_ended) {}

std::wstring CreateAudioRuzeRazoForm::GetWindowClassName() const { return kClassName; }
std::wstring CreateAudioRuzeRazoForm::GetWindowId() const { return kClassName; }
std::wstring CreateAudioRuzeRazoForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring CreateAudioRuzeRazoForm::GetSkinFile() { return names::kCreateFormSkin; }

void CreateAudioRuzeRazoForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  if (auto* name = dynamic_cast<ui::Label*>(FindControl(names::kCreateNameLabel))) {
    name->SetUTF8Text(AppContext::GetInstance()->GetAccountInfo().nickname);
  }
}

bool CreateAudioRuzeRazoForm::OnClick(ui::EventArgs* args) {
  if (args && args->pSender && args->pSender->GetName() == names::kCreateCloseButton) {
    Close(names::kCloseCodeDialog);
  }
  return true;
}
