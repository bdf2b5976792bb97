// The three wait lists as the window shows them: one row per waiting member, named by his
// token, in the order of the wait-list state, and each shown tab headed by its count.
#include "platform/base/string_util.h"
#include "ruzerazo/window/room_template_numbers.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/items/member_item.h"

void RuzeRazoForm::WaitListsChanged() {
  ui::ListBox* boxes[kWaitListCount] = {wait_list_, wait_list1_, wait_list2_};
  ui::Option* tabs[kWaitListCount] = {opt_wait_1_, opt_wait_2_, opt_wait_3_};
  // In a dispatch-order room the third list box is the running order's audition list: its rows
  // are not a wait list's, and a wait-list change must not wipe them.
  if (room_template_ == room_template::kDispatchOrder) boxes[2] = nullptr;
  for (int list = 0; list < kWaitListCount; ++list) {
    if (ui::ListBox* box = boxes[list]) {
      const auto& members = wait_lists_.list(list).members;
      // A list whose rows already show its members in order stays as it is (every room state
      // asks): a row under the user's pointer is not replaced. Else it is rebuilt whole: a list
      // holds a handful of members and changes a few times a minute.
      bool same = box->GetCount() == members.size();
      for (size_t i = 0; same && i < members.size(); ++i) {
        same = box->GetItemAt(i)->GetName() == nbase::UTF8ToWide(members[i].token);
      }
      if (!same) {
        // A member new at the end asked for a seat just now.
        const bool new_request =
            !members.empty() && !box->FindSubControl(nbase::UTF8ToWide(members.back().token));
        const bool at_end = box->IsAtEnd();
        box->RemoveAll();
        for (const RoomMember& member : members) box->Add(NewMemberRow(member, kMemberItemWait));
        if (new_request) {
          // Scrolled up, the list stays where the host reads it and the counter says so.
          if (at_end) {
            box->EndDown(true, true);
          } else {
            BumpRequestTip();
          }
        }
      }
    }
    // A tab the template hides keeps its text.
    if (tabs[list] && !wait_titles_.at(list).empty()) {
      tabs[list]->SetText(nbase::UTF8ToWide(wait_lists_.Head(list)));
    }
  }
}

void RuzeRazoForm::BumpRequestTip() {
  // One count for the whole program, whichever list took the request.
  static int requests = 0;
  ++requests;
  if (btn_request_tip1_) btn_request_tip1_->SetText(std::to_wstring(requests));
}
