// The room window's face: the skin's controls looked up once, the custom controls the skin
// names, and the room header.
#include <cstdlib>

#include "app/log/log.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "login/context/ellipsize_text.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/widgets/heartbeat_ani_box.h"
#include "ruzerazo/window/widgets/ui_dashang_view.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace names = room_form_names;

namespace {

// These must match the tags in the skin letter for letter, as CreateControl compares them with ==.
constexpr wchar_t kDashangViewTag[] = L"UiDashangView";
constexpr wchar_t kHeartbeatTag[] = L"HeartbeatAniBox";

// T comes from the member's declared type, so the cast gives null both for a name the skin lacks
// and for a control of another class. That is why the members are tested before use: a skin may
// leave a control out without breaking the window.
template <typename T>
void FindInto(ui::Window* window, T*& member, const wchar_t* name) {
  member = dynamic_cast<T*>(window->FindControl(name));
}

}  // namespace

// A tag not known here gives nullptr. The class made matters later: ShowDaShang casts giftview_ to
// UiDashangView and feeds no banner if that control is of another class.
ui::Control* RuzeRazoForm::CreateControl(const std::wstring& tag) {
  if (tag == kDashangViewTag) return new UiDashangView;
  if (tag == kHeartbeatTag) return new HeartbeatAniBox;
  return nullptr;
}

// Has to run once the skin's controls exist and before anything fills them: a member still null is
// simply passed over by code such as RefreshRoomHeader, so a text set too early would be lost
// without an error.
void RuzeRazoForm::LookUpControls() {
  FindInto(this, box_container_, L"box_container");
  FindInto(this, box_loading_, L"box_loading");
  FindInto(this, btn_collect_, L"btn_collect");
  FindInto(this, btn_enable_aux_, L"btn_enable_aux");
  FindInto(this, btn_owner_head_, L"btn_owner_head");
  FindInto(this, btn_switch_room_, L"btn_switch_room");
  FindInto(this, lb_owner_name_, L"lb_owner_name");
  FindInto(this, money_, L"money");
  FindInto(this, toolbarline_, L"toolbarline");
  FindInto(this, toolbar_, L"toolbar");
  FindInto(this, seat_name_, L"seat_name");
  FindInto(this, btn_face_, L"btn_face");
  FindInto(this, btn_reward_, L"btn_reward");
  FindInto(this, gold_seat_name_, L"gold_seat_name");
  FindInto(this, silver_seat_name_, L"silver_seat_name");
  FindInto(this, bronze_seat_name2_, L"bronze_seat_name2");
  FindInto(this, bronze_seat_name_, L"bronze_seat_name");
  FindInto(this, input_edit_, L"input_edit");
  // Works on input_edit_, so it must follow the lookup just above; earlier it would find null and
  // return.
  SetUpInputEdit();
  FindInto(this, room_title_, L"room_title");
  FindInto(this, room_tag_, L"room_tag");
  FindInto(this, room_id_, L"room_id");
  FindInto(this, online_count_, L"online_count");
  FindInto(this, box_switch_section_, L"box_switch_section");
  FindInto(this, box_section_, L"box_section");
  FindInto(this, red_packet_box_, L"red_packet_box");
  FindInto(this, hb_second_seat_, L"hb_second_seat");
  FindInto(this, seat_view_master_, L"seat_view_master");
  FindInto(this, seat_view_0_, L"seat_view_0");
  FindInto(this, seat_view_1_, L"seat_view_1");
  FindInto(this, seat_view_2_, L"seat_view_2");
  FindInto(this, seat_view_3_, L"seat_view_3");
  FindInto(this, seat_view_4_, L"seat_view_4");
  FindInto(this, seat_view_5_, L"seat_view_5");
  FindInto(this, seat_view_6_, L"seat_view_6");
  FindInto(this, seat_view_7_, L"seat_view_7");
  FindInto(this, box_dispatch_order_, L"box_dispatch_order");
  FindInto(this, order_detail_box_, L"order_detail_box");
  FindInto(this, btn_dispatch_order_, L"btn_dispatch_order");
  FindInto(this, btn_continue_dispatch_, L"btn_continue_dispatch");
  FindInto(this, order_time_, L"order_time");
  FindInto(this, push_god_num_, L"push_god_num");
  FindInto(this, category_, L"category");
  FindInto(this, gender_, L"gender");
  FindInto(this, remark_, L"remark");
  FindInto(this, god_, L"god");
  FindInto(this, price_, L"price");
  FindInto(this, send_time_, L"send_time");
  FindInto(this, lb_next_time_, L"lb_next_time");
  FindInto(this, btn_mute_local_, L"btn_mute_local");
  FindInto(this, btn_guard_rank_, L"btn_guard_rank");
  FindInto(this, btn_clear_list_, L"btn_clear_list");
  FindInto(this, btn_clear_list1_, L"btn_clear_list1");
  FindInto(this, btn_clear_list2_, L"btn_clear_list2");
  FindInto(this, speak_request_, L"speak_request");
  FindInto(this, speak_request_god_, L"speak_request_god");
  FindInto(this, wait_list_, L"wait_list");
  FindInto(this, wait_list1_, L"wait_list1");
  FindInto(this, wait_list2_, L"wait_list2");
  FindInto(this, btn_request_tip_, L"btn_request_tip");
  FindInto(this, btn_request_tip1_, L"btn_request_tip1");
  FindInto(this, btn_request_tip2_, L"btn_request_tip2");
  FindInto(this, list_tab_, L"list_tab");
  FindInto(this, list_tab_msg_, L"list_tab_msg");
  FindInto(this, list_tab2_, L"list_tab2");
  FindInto(this, weekly_rank_, L"weekly_rank");
  FindInto(this, msg_list_all_, L"msg_list_all");
  FindInto(this, msg_list_reward_, L"msg_list_reward");
  FindInto(this, msg_list_jinchu_, L"msg_list_jinchu");
  FindInto(this, msg_list_chat_, L"msg_list_chat");
  FindInto(this, online_list_, L"online_list");
  SetUpOnlineList();
  FindInto(this, week_list_, L"week_list");
  FindInto(this, total_list_, L"total_list");
  FindInto(this, tip_new_msg_all_, L"tip_new_msg_all");
  FindInto(this, tip_new_msg_reward_, L"tip_new_msg_reward");
  FindInto(this, tip_new_msg_jinchu_, L"tip_new_msg_jinchu");
  FindInto(this, tip_new_msg_chat_, L"tip_new_msg_chat");
  FindInto(this, start_time_, L"start_time");
  FindInto(this, lb_section_first_, L"lb_section_first");
  FindInto(this, lb_section_second_, L"lb_section_second");
  FindInto(this, lb_section_third_, L"lb_section_third");
  FindInto(this, lb_select_timer_, L"lb_select_timer");
  FindInto(this, btn_start_, L"btn_start");
  FindInto(this, btn_start2_, L"btn_start");
  FindInto(this, giftview_, L"giftview");
  FindInto(this, heartbeat_, L"heartbeat");
  FindInto(this, opt_wait_1_, L"opt_wait_1");
  FindInto(this, opt_wait_2_, L"opt_wait_2");
  FindInto(this, opt_wait_3_, L"opt_wait_3");
  FindInto(this, tb_wait_list_, L"tb_wait_list");
  FindInto(this, option_dashang_, L"option_dashang");
  FindInto(this, enter_state_, names::kEnterState);

  // The microphone and music buttons work only while the own user speaks on a seat.
  if (btn_mute_local_) btn_mute_local_->SetEnabled(false);
  if (btn_enable_aux_) btn_enable_aux_->SetEnabled(false);
  // Copies the pointers, so it must stay after the lookups. The position is the number in the
  // control's name: seat_views_[3] is seat_view_3. An entry is null where the skin lacks that
  // seat, and the master seat is not among them.
  seat_views_ = {seat_view_0_, seat_view_1_, seat_view_2_, seat_view_3_,
                 seat_view_4_, seat_view_5_, seat_view_6_, seat_view_7_};
}

void RuzeRazoForm::SetUpInputEdit() {
  if (!input_edit_) return;
  // Focusing the input keeps what the user was typing unselected.
  input_edit_->SetSelAllOnFocus(false);
}

// Posts its work, so it may be called from any thread, and it reads the manager's room when the
// task runs, not when the refresh was asked for.
void RuzeRazoForm::RefreshRoomTitle() {
  PostTask(kThreadUI, ToWeakCallback([this] {
             const RoomInfo room = RuzeRazoManager::GetInstance()->GetRoomInfo();
             // Refers into room or room_info_ without a copy; both outlive its use in this task.
             const std::string& title = room.room_title.empty() ? room_info_.room_title : room.room_title;
             if (room_title_) room_title_->SetUTF8Text(title);
             SetWindowText(nbase::UTF8ToWide(title));
             // Falls back by another rule than the title: on a missing room id, not on an empty
             // tag. A room with an id but neither title nor tag thus shows the title from
             // room_info_ and a blank tag.
             if (room_tag_) room_tag_->SetUTF8Text(room.room_id.empty() ? room_info_.room_tag : room.room_tag);
           }));
}

// Takes the session's state over into the window's own members first and fills the controls from
// those, so the order matters: room_info_ before whatever reads it, room_template_ before
// ApplyTemplate. It can run again, and then overwrites the texts set before.
void RuzeRazoForm::RefreshRoomHeader() {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  my_token_ = AppContext::GetInstance()->GetToken();
  // The window's copy outlives this call: downloaded avatars are matched against its room_id, and
  // RefreshRoomTitle falls back on it.
  room_info_ = manager->GetRoomInfo();
  // Must come before the button's text, which is read from collect_ and not from room_info_.
  collect_.Reset(room_info_.is_collect);
  if (btn_collect_) btn_collect_->SetText(collect_.collected() ? names::kCollected : names::kNotCollected);
  if (room_id_) {
    room_id_->SetText(names::kRoomIdPrefix + nbase::UTF8ToWide(room_info_.room_no));
    // mixed is text. atoi gives 0 for an empty or non-numeric one and stops at the first character
    // that is no digit, so "1x" counts as 1.
    const bool agora = std::atoi(room_info_.mixed.c_str()) == names::kAgoraMixed;
    room_id_->SetAttribute(names::kTextColorAttribute, agora ? names::kRoomIdColorAgora : names::kRoomIdColor);
  }
  if (online_count_) online_count_->SetText(names::kOnlinePrefix + nbase::UTF8ToWide(room_info_.online_user_count));
  // A room created here learns its template only now.
  room_template_ = room_info_.templet;
  if (room_template_ == room_template::kDispatchOrder) {
    // Only hides: nothing in this method shows the total rank again for another template.
    if (ui::Control* total_rank = FindControl(names::kTotalRank)) total_rank->SetVisible(false);
  }
  if (option_dashang_) option_dashang_->SetVisible(true);
  if (money_) money_->SetVisible(true);
  if (btn_owner_head_) {
    // The path is empty while the avatar is not cached; its download then ends in
    // OnResourceDownloaded, which sets the image only if the id equals room_info_.room_id. The id
    // passed here must therefore stay the room's, not the owner's.
    btn_owner_head_->SetImagePath(GetHttpResourcePath(HttpResourceType(2), room_info_.room_id,
                                                      ThumbUrl40(room_info_.user_model.avatar)));
  }
  if (lb_owner_name_) {
    // The limit is applied to prefix and nickname together, so a longer prefix leaves less room
    // for the name.
    lb_owner_name_->SetText(EllipsizeText(
        names::kOwnerPrefix + nbase::UTF8ToWide(room_info_.user_model.nickname), names::kOwnerNameChars));
  }
  // A starting value: gift messages that carry a total_income replace it as the queue is drained.
  if (money_) money_->SetText(names::kMoneyPrefix + nbase::UTF8ToWide(room_info_.total_income));
  if (speak_request_) speak_request_->SetUTF8DataID(names::kLineUp);
  // Each refresh puts both tab boxes back on their first page, whichever one the user had open.
  if (list_tab2_) list_tab2_->SelectItem(0, false, false);
  if (list_tab_msg_) list_tab_msg_->SelectItem(0, false, false);
  // Any nonzero flag counts. The button is set both ways, so a refresh under an account without
  // the flag disables it again.
  is_god_ = AppContext::GetInstance()->GetAccountInfo().isGod != 0;
  if (speak_request_god_) speak_request_god_->SetEnabled(is_god_);
  // Shows the button for the owner but never hides it; for others it stays as it was.
  if (btn_switch_room_ && manager->IsRoomOwner()) btn_switch_room_->SetVisible(true);
  manager->FetchAdminList();
  // Only queues the title's task, so title and tag change after this method has returned, with
  // room_info_ already filled as their fallback.
  RefreshRoomTitle();
  ApplyTemplate();
  manager->GetEmojiManager().FetchEmojiCount();
  // Comes last, so the window counts as opened only after the header has been filled.
  SetEntryState(RoomEntryState::kOpened);
}

// The flag is set even if the skin has no cover, and before ShowEntryState, so that call already
// runs with the room state marked as arrived.
void RuzeRazoForm::HideLoadingCover() {
  if (box_loading_) box_loading_->SetVisible(false);
  room_state_arrived_ = true;
  ShowEntryState();
}
