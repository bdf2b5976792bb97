/*
 * Asks for a reason and reports it once confirmed. Selecting an option just stores its index in
 * reason_index_; the stop button turns that index into text with StopDispatchReason, calls the
 * callback and closes. ShowForm reuses an open window if the manager finds one.
 */
#include "ruzerazo/dialogs/stop_dispatch_order_form.h"

#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/order_dialog_names.h"
#include "ui/window/windows_manager.h"

namespace stop_names = order_dialog_names;

std::string StopDispatchReason(int index) {
  // Index -1, or 3 with three reasons, falls back to the default entry, so the array is not read
  // out of bounds.
  if (index < 0 || index >= static_cast<int>(std::size(stop_names::kReasons))) index = stop_names::kDefaultReason;
  return stop_names::kReasons[index];
}

void StopDispatchOrderForm::ShowForm(ui::WindowHandle parent, ResultCallback callback) {
  // The lookup works by class name and id, so both getters below must keep returning this same
  // constant.
  auto* form = dynamic_cast<StopDispatchOrderForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(stop_names::kStopFormClass, stop_names::kStopFormClass));
  if (!form) {
    form = new StopDispatchOrderForm(std::move(callback));
    if (!form->Create(parent, stop_names::kStopFormClass, stop_names::kDialogStyle, 0, true, {})) return;
  }
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  ui::SetForegroundWindow(form->GetHWND());
}

std::wstring StopDispatchOrderForm::GetWindowClassName() const { return stop_names::kStopFormClass; }
std::wstring StopDispatchOrderForm::GetWindowId() const { return stop_names::kStopFormClass; }
std::wstring StopDispatchOrderForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring StopDispatchOrderForm::GetSkinFile() { return stop_names::kStopFormSkin; }

void StopDispatchOrderForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
}

bool StopDispatchOrderForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  for (int i = 0; i < static_cast<int>(std::size(stop_names::kReasonOptions)); ++i) {
    // The position among the options is later used as an index into kReasons, so both arrays must
    // keep the same order. A sender that matches no option leaves the choice as it was.
    if (args->pSender->GetName() == stop_names::kReasonOptions[i]) reason_index_ = i;
  }
  return true;
}

bool StopDispatchOrderForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != stop_names::kStopButton) return true;
  if (result_callback_) result_callback_(StopDispatchReason(reason_index_));
  Close(stop_names::kCloseCode);
  return true;
}
