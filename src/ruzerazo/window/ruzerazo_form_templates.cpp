// The room template on screen: background, seat kinds, the controls a template shows or
// hides, the wait-list tabs and the blind-date section bar. A template changed while the room
// is open re-applies all of it, so nothing of the old template lingers, and the last room state
// in full on the new seats (its caller then fetches the room state as well).
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace {

void SetShown(ui::Control* control, bool shown) {
  if (control) control->SetVisible(shown);
}

}  // namespace

void RuzeRazoForm::ApplyTemplate() {
  ApplySeatLayout();
  ApplyWaitTabs();
  if (opt_wait_1_) opt_wait_1_->Selected(true, false);
  if (tb_wait_list_) tb_wait_list_->SelectItem(0, false, false);
  const bool sections = RoomTemplateTable::ShowsSections(room_template_);
  SetShown(box_switch_section_, sections);
  SetShown(box_section_, sections);
  UpdateSpeakRequestButton(my_token_, speak_button::kRequest, "");
}

void RuzeRazoForm::ApplySeatLayout() {
  const std::optional<TemplateSeatLayout> layout = RoomTemplateTable::SeatLayout(room_template_);
  if (!layout) return;
  ApplyTemplateControls(*layout);
  if (box_container_) box_container_->SetBkImage(layout->background);
  for (MsgList list : {MsgList::kAll, MsgList::kReward, MsgList::kJinchu, MsgList::kChat}) {
    if (ui::ListBox* box = MessageList(list)) box->SetBkColor(layout->message_list_colour);
  }
  seats_.ApplyTemplate(room_template_);
  SeatsChanged();
}

void RuzeRazoForm::ApplyTemplateControls(const TemplateSeatLayout& layout) {
  SetShown(money_, layout.money_shown);
  SetShown(seat_name_, layout.guard_controls_shown);
  SetShown(btn_guard_rank_, layout.guard_controls_shown);
  // The guard seats' captions over the first row (their pictures follow the seats).
  for (ui::Label* label : {gold_seat_name_, silver_seat_name_, bronze_seat_name_, bronze_seat_name2_}) {
    SetShown(label, layout.guard_controls_shown);
  }
  SetShown(hb_second_seat_, layout.second_row_shown);
}

void RuzeRazoForm::ApplyWaitTabs() {
  using Apply = TemplateWaitTab::Apply;
  const TemplateWaitTabs tabs = RoomTemplateTable::WaitTabs(room_template_);
  ui::Option* options[] = {opt_wait_1_, opt_wait_2_, opt_wait_3_};
  for (int list = 0; list < kTemplateTabCount; ++list) {
    const TemplateWaitTab& tab = tabs[list];
    if (tab.apply == Apply::kUntouched) continue;
    wait_titles_[list] = tab.title;
    wait_seat_types_[list] = tab.seat_type;
    if (!options[list]) continue;
    options[list]->SetText(tab.title);
    if (tab.apply == Apply::kShown) options[list]->SetVisible(true);
  }
  wait_lists_.ApplyTemplate(room_template_);
}

void RuzeRazoForm::ChangeTemplate(int room_template) {
  const int previous = room_template_;
  room_template_ = room_template;
  room_info_.templet = room_template;
  RuzeRazoManager::GetInstance()->SetRoomInfo(room_info_);
  if (previous != room_template) {
    // Tabs the new template does not name go, with their titles and seat types.
    const TemplateWaitTabs tabs = RoomTemplateTable::WaitTabs(room_template);
    ui::Option* options[] = {opt_wait_1_, opt_wait_2_, opt_wait_3_};
    for (int list = 0; list < kTemplateTabCount; ++list) {
      if (tabs[list].apply != TemplateWaitTab::Apply::kUntouched) continue;
      wait_titles_[list].clear();
      wait_seat_types_[list].clear();
      SetShown(options[list], false);
    }
  }
  ApplyTemplate();
  // The new kinds reset the seats' looks: the last room state shows its locks, mutes and users
  // on them again at once.
  room_state_sync_.ReapplyLastState();
}
