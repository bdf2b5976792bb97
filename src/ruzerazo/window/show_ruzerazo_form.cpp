/*
 * Creates the room dialog, returns null when creation fails, and centres the window before showing
 * it, so it first appears in its final place.
 */
#include "ruzerazo/window/show_ruzerazo_form.h"

#include "ruzerazo/window/ruzerazo_form.h"

RuzeRazoForm* ShowRuzeRazoForm(bool is_create, RoomInfo room) {
  auto* form = new RuzeRazoForm(is_create, room);
  // A failed create has deleted the object.
  if (!form->Create(0, RuzeRazoForm::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return form;
}
