// The window's dispatch of user input: clicks and selections by the sender's name, the
// top-most toggle, the request button's decision, the message lists' end-of-list watch and the
// main list's menu; and the rights questions many handlers ask (owner, admin, host).
#include "app/log/log.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/scroll_box.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/take_away_item.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace names = room_form_names;

namespace {

constexpr int kGodSeatType = 5;
// Ask the radio room's guard menu rather than one level.
constexpr int kGuardMenu = -2;
// Audition marks of a take-away row: ticked, unticked.
constexpr int kAuditionTaken = 3;
constexpr int kAuditionNotTaken = 2;
// Pages of the list tabs.
constexpr int kPageMessages = 0;
// The page numbers follow the order of the pages in list_tab_; OnSelect passes them straight to
// SelectItem, so a reordered skin needs them changed too.
constexpr int kPageRanks = 1;
constexpr int kPageOnline = 2;

// Null arguments or a missing sender give an empty name, so the handlers below can compare names
// without checking either pointer first.
std::wstring SenderName(const ui::EventArgs* args) {
  return args && args->pSender ? args->pSender->GetName() : std::wstring();
}

// The order is part of the contract: OnSelect uses the page number of the message tabs as an index
// into this array. Page 2, for example, must be MsgList::kJinchu.
constexpr MsgList kAllLists[] = {MsgList::kAll, MsgList::kReward, MsgList::kJinchu, MsgList::kChat};

// The token of the take-away row that holds the check box (the box's parent's parent).
// The token of the audition row the check box lies in, however deep the row's skin puts it.
std::string TakeAwayToken(const ui::EventArgs* args) {
  // The climb starts at the sender itself and goes up one parent at a time until a TakeAwayItem
  // turns up. Without such an ancestor it ends at the null parent and the result is empty, which
  // RequestSaveAuditionRecord drops without sending.
  for (ui::Control* up = args ? args->pSender : nullptr; up; up = up->GetParent()) {
    if (auto* row = dynamic_cast<TakeAwayItem*>(up)) return row->token();
  }
  return {};
}

}  // namespace

// The answer comes from the manager's present knowledge of the user's own token, so it can change
// while the window is open; ask again at each use rather than keep it.
bool IsSelfAdmin() { return RuzeRazoManager::GetInstance()->IsAdmin(AppContext::GetInstance()->GetToken()); }

// ---- Rights -------------------------------------------------------------------------------------

bool RuzeRazoForm::IsOwner() const {
  // The creator counts as the owner even before the tokens are compared, so the answer does not
  // depend on room_info_ in that case.
  return is_create_ || AppContext::GetInstance()->GetToken() == room_info_.GetOwnerToken();
}

bool RuzeRazoForm::IsHost(const std::string& token) { return GetHostToken() == token; }

// Only the rows shown in this window go; no request is sent. A list whose control is null is
// skipped and the others are still emptied.
void RuzeRazoForm::ClearMessageLists() {
  for (MsgList which : kAllLists) {
    if (ui::ListBox* list = MessageList(which)) list->RemoveAll();
  }
}

// ---- Handlers -----------------------------------------------------------------------------------

void RuzeRazoForm::ShowEditRoom() {
  // The dialogs object may be absent; then the click leaves just a log entry and the window
  // carries on.
  if (auto dialogs = GetRoomDialogs()) {
    dialogs->ShowEditRoom(GetHWND());
  } else {
    QLOG_APP(names::kLogLater) << L"EditRuzeRazo::ShowForm";
  }
}

// Clicks and selections are caught once, on the root, as they bubble up, and are told apart by the
// sender's name. A new button therefore needs a branch in OnClick or OnSelect, not an attachment
// here. The top-most buttons are set first, because a missing root ends the method early.
void RuzeRazoForm::InitControls() {
  ShowTopMostButtons();
  ui::Box* root = GetRoot();
  if (!root) return;
  // This handler receives events of every type, which is why OnMsgListScroll tests the type before
  // anything else.
  root->AttachBubbledEvent(ui::kEventAll, ToWeakCallback([this](ui::EventArgs* e) { return OnMsgListScroll(e); }));
  root->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  root->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  root->AttachBubbledEvent(ui::kEventUnSelect, [this](ui::EventArgs* e) { return OnUnselect(e); });
  if (input_edit_) {
    input_edit_->AttachEvent(ui::kEventReturn, ToWeakCallback([this](ui::EventArgs* e) { return OnInputReturn(e); }));
  }
  if (msg_list_all_) {
    msg_list_all_->AttachMenu(ToWeakCallback([this](ui::EventArgs* e) { return ShowMsgListMenu(e); }));
  }
}

// Used whenever a list is brought to its newest row by the program. The tip is hidden here
// explicitly, so that does not rest on a scroll event reaching OnMsgListScroll.
void RuzeRazoForm::ShowMsgListEnd(MsgList list) {
  ScrollMsgListToEnd(list);
  ShowNewMsgTip(list, false);
}

void RuzeRazoForm::ShowTopMostButtons() {
  // "btn_top" shows exactly while the window stays above the others.
  if (ui::Control* top = FindControl(names::kBtnTop)) top->SetVisible(top_most_);
  if (ui::Control* not_top = FindControl(names::kBtnNotTop)) not_top->SetVisible(!top_most_);
}

// The names are compared in turn and the first match acts; a click from a control with any other
// name changes nothing. The result is true in either case.
bool RuzeRazoForm::OnClick(ui::EventArgs* args) {
  const std::wstring name = SenderName(args);
  if (name == names::kBtnClose) {
    ShowQuitBox();
  } else if (name == names::kBtnTop || name == names::kBtnNotTop) {
    // Both buttons run the same toggle, since just one of them is visible at a time. The flag is
    // flipped first because the window state and the buttons are both set from it.
    top_most_ = !top_most_;
    SetTopMost(top_most_);
    ShowTopMostButtons();
  } else if (name == names::kBtnSwitchRoom) {
    ShowEditRoom();
  } else if (name == names::kBtnReward) {
    ShowDaShangForm("");
  } else if (name == names::kBtnSend) {
    SendText();
  } else if (name == names::kBtnDispatchOrder) {
    RequestDispatchOrderCategory();
  } else if (name == names::kBtnContinueDispatch) {
    ContinueDispatchOrder();
  } else if (name == names::kBtnMuteLocal) {
    ToggleLocalMute();
  } else if (name == names::kBtnEnableAux) {
    ToggleMusicMixing();
  } else if (name == names::kBtnGuardRank) {
    ShowGuardRank();
  } else if (name == names::kBtnStart) {
    // One button drives two steps: in the prepare section it moves on to select, in the select
    // section to publish. In any other section the click does nothing.
    if (seats_.section() == blind_date_section::kPrepare) {
      SendChangeToSelectSection();
    } else if (seats_.section() == blind_date_section::kSelect) {
      SendChangeToPublishSection();
    }
  } else if (name == names::kBtnReset) {
    RequestResetRoundCharm();
  } else if (name == names::kBtnOwnerHead) {
    QueryMemberForProfile(room_info_.GetOwnerToken());
  } else if (name == names::kTipNewMsgAll) {
    ShowMsgListEnd(MsgList::kAll);
  } else if (name == names::kTipNewMsgReward) {
    ShowMsgListEnd(MsgList::kReward);
  } else if (name == names::kTipNewMsgJinchu) {
    ShowMsgListEnd(MsgList::kJinchu);
  } else if (name == names::kTipNewMsgChat) {
    ShowMsgListEnd(MsgList::kChat);
  } else if (name == names::kBtnClearList || name == names::kBtnClearList1 || name == names::kBtnClearList2) {
    // One index picks both the list and its seat type, so the two cannot drift apart:
    // kBtnClearList1 gives 1, hence wait_list1_ and wait_seat_type(1). An empty list sends no
    // request.
    const int list = name == names::kBtnClearList ? 0 : name == names::kBtnClearList1 ? 1 : 2;
    ui::ListBox* rows = list == 0 ? wait_list_ : list == 1 ? wait_list1_ : wait_list2_;
    if (rows && rows->GetCount() > 0) SendClearWaitList(wait_seat_type(list));
  } else if (name == names::kBtnSpeakRequest) {
    OnSpeakRequestClicked();
  } else if (name == names::kBtnSpeakRequestGod) {
    SendSpeakRequestForSeatType(kGodSeatType);
  } else if (name == names::kBtnMenu) {
    ShowRoomMenu();
  } else if (name == names::kBtnCollect) {
    RequestCollectRoom();
  }
  return true;
}

// The same button asks for a seat, takes the request back or leaves the seat. What a click means
// is worked out from the user's own seat, the template and the data id the button carries at that
// moment.
void RuzeRazoForm::OnSpeakRequestClicked() {
  const SeatView* own = seats_.FindByToken(my_token_);
  const std::string data = speak_request_ ? nbase::WideToUTF8(speak_request_->GetDataID()) : std::string();
  // This reads through own, so it may be called only after own was found to be non-null. A
  // negative index means the host seat, which is left by a request of its own; other seats finish
  // speaking by index.
  auto own_seat_action = [this, own] {
    if (own->index < 0) {
      SendLeaveHostSeat(my_token_);
    } else {
      SendSpeakFinished(own->index);
    }
  };
  // In a radio room the data id is looked at before the seat: "line up" opens the guard menu even
  // for a seated user. With any other id a seated user leaves and an unseated one cancels. The
  // radio room's owner skips this branch and follows the common rules below.
  if (room_template_ == room_template::kRadio && !IsOwner()) {
    if (data == names::kLineUp) {
      RequestMyRadioGuardInfo(kGuardMenu);
    } else if (own) {
      own_seat_action();
    } else {
      SendCancelSpeakRequest();
    }
    return;
  }
  // Here the seat comes first, whatever the button's data id says. An unseated owner takes the
  // host seat directly, others join the queue, and a data id that is neither value does nothing.
  if (own) {
    own_seat_action();
  } else if (data == names::kLineUp) {
    if (IsOwner()) {
      SendUpHostSeat(kHostSeatIndex, my_token_);
    } else {
      SendSpeakRequest();
    }
  } else if (data == names::kLineDown) {
    SendCancelSpeakRequest();
  }
}

bool RuzeRazoForm::OnSelect(ui::EventArgs* args) {
  const std::wstring name = SenderName(args);
  if (name == names::kBtnFace) {
    ShowEmojiForm();
  } else if (name == names::kOptionChat) {
    // The lists jump to their ends only when the page really changes; selecting chat while it is
    // already open leaves the reader's scroll position alone.
    if (list_tab_ && list_tab_->GetCurSel() != kPageMessages) {
      list_tab_->SelectItem(kPageMessages);
      for (MsgList list : kAllLists) ShowMsgListEnd(list);
    }
  } else if (name == names::kOptionDashang) {
    // Both ranks are requested again on each selection, and both lists go back to the top, so an
    // earlier scroll position is not kept.
    RequestRoomRicherRank();
    RequestRoomCharmRank();
    if (week_list_) week_list_->HomeUp();
    if (total_list_) total_list_->HomeUp();
    if (list_tab_) list_tab_->SelectItem(kPageRanks);
  } else if (name == names::kAllMsg || name == names::kRewardMsg || name == names::kJinchuMsg ||
             name == names::kChatMsg) {
    // The page number serves twice, for the tab and for kAllLists: kRewardMsg gives 1, so page 1
    // is shown and kAllLists[1], MsgList::kReward, is scrolled to its end.
    const int page = name == names::kAllMsg ? 0 : name == names::kRewardMsg ? 1 : name == names::kJinchuMsg ? 2 : 3;
    if (list_tab_msg_) list_tab_msg_->SelectItem(page);
    ShowMsgListEnd(kAllLists[page]);
  } else if (name == names::kWeeklyRank || name == names::kTotalRank) {
    if (list_tab2_) list_tab2_->SelectItem(name == names::kWeeklyRank ? 0 : 1);
  } else if (name == names::kOptionOnline) {
    GetOnlineMembers();
    if (list_tab_) list_tab_->SelectItem(kPageOnline);
  } else if (name == names::kOptWait1 || name == names::kOptWait2 || name == names::kOptWait3) {
    if (tb_wait_list_) tb_wait_list_->SelectItem(name == names::kOptWait1 ? 0 : name == names::kOptWait2 ? 1 : 2);
  } else if (name == names::kTakeAwayCheck) {
    // Ticking reports the row's player with mark 3; OnUnselect reports the same player with mark 2
    // when the tick is removed.
    RequestSaveAuditionRecord(TakeAwayToken(args), kAuditionTaken);
  }
  return true;
}

bool RuzeRazoForm::OnUnselect(ui::EventArgs* args) {
  if (SenderName(args) == names::kTakeAwayCheck) RequestSaveAuditionRecord(TakeAwayToken(args), kAuditionNotTaken);
  return false;
}

// A list counts as read when its scroll range does not exceed its position: range 500 at position
// 500 hides the tip, position 480 leaves it. A list too short to scroll, range 0 at position 0,
// passes as well.
bool RuzeRazoForm::OnMsgListScroll(ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventScrollChange) return true;
  for (MsgList which : kAllLists) {
    ui::ListBox* list = MessageList(which);
    if (!list || args->pSender != list) continue;
    // Scrolled to its end by hand: nothing unread there any more.
    if (list->GetScrollRange().cy <= list->GetScrollPos().cy) ShowNewMsgTip(which, false);
  }
  return true;
}

bool RuzeRazoForm::ShowMsgListMenu(ui::EventArgs*) {
  if (!msg_list_all_ || !msg_list_all_->IsVisible()) return true;
  const std::string me = AppContext::GetInstance()->GetToken();
  // The menu is for the owner and admins. The owner is taken from the manager's room info here,
  // not from IsOwner(), so is_create_ plays no part.
  if (me != RuzeRazoManager::GetInstance()->GetRoomInfo().GetOwnerToken() && !IsSelfAdmin()) return true;
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(names::kMsgListMenuSkin, ui::GetCursorPos())) return true;
  if (ui::MenuElement* clear = menu->FindMenuItem(names::kMenuClearMsg)) {
    // The menu entry empties all the message lists, not just the one that was clicked. The
    // callback is tied to the form, as the choice is made after this method has returned.
    clear->AttachSelect(ToWeakCallback([this](ui::EventArgs*) {
      ClearMessageLists();
      return true;
    }));
  }
  menu->Show();
  return true;
}
