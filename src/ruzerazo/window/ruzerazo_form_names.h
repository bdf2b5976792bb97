// The room window's vocabulary: skin, control names, texts, codes and log lines.
#pragma once

#include <cstdint>

namespace room_form_names {

// ---- Window and skin --------------------------------------------------------------------------
inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";
// Skin and control names are plain text shared with the skin's XML: a name changed on one side
// alone still compiles, and the mismatch shows only at run time.
inline constexpr wchar_t kSkinFile[] = L"chat_room_form.xml";

// ---- Controls -----------------------------------------------------------------------------------
inline constexpr wchar_t kRoomTitle[] = L"room_title";
inline constexpr wchar_t kRoomTag[] = L"room_tag";
inline constexpr wchar_t kRoomId[] = L"room_id";
inline constexpr wchar_t kOnlineCount[] = L"online_count";
inline constexpr wchar_t kOwnerName[] = L"lb_owner_name";
inline constexpr wchar_t kEnterState[] = L"enter_state";
inline constexpr wchar_t kOnlineList[] = L"online_list";
// Not the same control name as kBtnClose further down, which is "btn_close"; the two are not
// interchangeable.
inline constexpr wchar_t kCloseButton[] = L"closebtn";

// ---- Header texts -------------------------------------------------------------------------------
inline constexpr wchar_t kRoomIdPrefix[] = L"ID：";
// UpdateOnlineCount puts the number straight after it, so 57 members read "在线：57". The colon is
// the full-width one and no space is added.
inline constexpr wchar_t kOnlinePrefix[] = L"在线：";
inline constexpr wchar_t kOwnerPrefix[] = L"房主：";
inline constexpr int kOwnerNameChars = 18;

// ---- Boxes and toasts ---------------------------------------------------------------------------
inline constexpr wchar_t kBoxTitle[] = L"提示";
inline constexpr wchar_t kBoxYes[] = L"确定";
// The notices about admin changes and lost links pass an empty text in place of this one, as they
// ask nothing.
inline constexpr wchar_t kBoxNo[] = L"取消";
inline constexpr wchar_t kTemplateClosed[] = L"当前模板暂未开放";
inline constexpr wchar_t kKickedOut[] = L"您被踢出啦。";
// The five minutes are fixed words in the text; no constant here feeds them, so a changed mute
// length needs the text edited too.
inline constexpr wchar_t kMutedToast[] = L"您处于禁言状态，请5分钟后再进行此操作";

// ---- Codes --------------------------------------------------------------------------------------
// Closing with it is the real close; any other close request asks with the quit box.
inline constexpr unsigned kCloseCodeFinal = 10;
// OnEnter takes any other code as a failed entry and closes the window. OnMembersFetched is
// milder: it drops that page's records, yet a failed query for fixed members is still followed by
// the one for temporary members.
inline constexpr int kCodeOk = 200;
inline constexpr int kCodeMuted = 13004;
// A super manager's mark: he is never listed as online.
inline constexpr char kSuperManagerMark[] = "1";
// The kick's notify extension and its reason.
inline constexpr char kKickReasonKey[] = "reason";
// Passed to KickOut by the kick button of a member row. It is protocol text, not something to
// translate for display.
inline constexpr char kKickReason[] = "kick_out";
// The own seat's text for the leave command when the user sits on no seat.
inline constexpr char kNoSeat[] = "-1";
// The log-out type of a kicked-out account.
inline constexpr int kKickLogoutType = 3;

// ---- Timing -------------------------------------------------------------------------------------
inline constexpr int64_t kLinkErrorWindowUs = 60'000'000;
// The limit sent with both the fixed and the temporary member query. It does not cut the answer: a
// page of 101 records is logged as a warning and all 101 are still read.
inline constexpr int kOnlinePageSize = 100;
// Microseconds, as the Us ending says: 1'000'000 is one second, and kLinkErrorWindowUs above is 60
// seconds. A value in milliseconds put here would run a thousand times too fast.
inline constexpr int64_t kClockTickUs = 1'000'000;

// ---- Log lines ----------------------------------------------------------------------------------
inline constexpr wchar_t kLogEnsureLeave[] = L"ensure leave";
inline constexpr wchar_t kLogEnsureExit[] = L"ensure exit";
inline constexpr wchar_t kLogKickOut[] = L"RuzeRazoForm::OnKickOut()";
// The placeholders are filled in the order the caller streams its values: ok, code, then the reply
// with its secrets masked. Reordering the text's numbers or the stream alone mislabels the values.
inline constexpr wchar_t kLogLeaveCommand[] = L"cmd::LeaveRoom ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogLeaveRequest[] = L"api::LeaveRuzeRazo ---- ret {0} code {1} reply ---- {2} ";
// The owner's first step. It reports the same cmd::LeaveRoom as kLogLeaveCommand, under another
// leading word, so the log tells an owner closing the room from a member leaving it.
inline constexpr wchar_t kLogOwnerLeave[] = L"NotifyUserLeave ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogCloseCommand[] = L"cmd::CloseRoom ---- ret {0} code {1} reply ---- {2} ";
// The last of the owner's three steps. Each step starts from the reply of the one before, whatever
// it said, so a log that stops earlier shows which reply did not come.
inline constexpr wchar_t kLogCloseRequest[] = L"api::CloseRuzeRazo ---- ret {0} code {1} reply ---- {2} ";
// The member count comes before the code here, while kLogTempMembers has no count and takes the
// code as {1}. The callers stream their values to match, so the two formats cannot be swapped.
inline constexpr wchar_t kLogFixedMembers[] =
    L"GetOnlineMembers roomId = {0}, memberNum = {1}, error_code = {2}";
inline constexpr wchar_t kLogLongMembersPage[] = L"GetOnlineMembers roomId = {0}, page of {1} over its limit";
inline constexpr wchar_t kLogTempMembers[] = L"GetOnlineMembers roomId = {0}， error_code = {1}";
// Seven values: the online total, then a title and a row count for each of the three wait lists. A
// list the window lacks is counted as 0 rows.
inline constexpr wchar_t kLogOnlineCount[] = L"UpdateOnlineCount: AllCount = {0}, {1} = {2}, {3} = {4}, {5} = {6}";
// Written when an enter result names a room other than the session's current one; the result is
// then ignored, and neither the entry state nor the window changes.
inline constexpr wchar_t kLogForeignEnter[] =
    L"RuzeRazoForm::OnEnter room {0} code {1}: not the current room";

// ---- Own controls and the room state -----------------------------------------------------------
inline constexpr wchar_t kSpeakRequest[] = L"上麦";
inline constexpr wchar_t kSpeakRequestOrder[] = L"点单";
inline constexpr wchar_t kSpeakQueued[] = L"取消排队";
inline constexpr wchar_t kSpeakSeated[] = L"下麦";
inline constexpr wchar_t kMuteText[] = L"静音";
inline constexpr wchar_t kUnmuteText[] = L"取消静音";
inline constexpr wchar_t kConfigTemplate[] = L"template";
// Several marks in this header share the text "1": open seat, muted seat, male, super manager. A
// mix-up compiles and even compares equal, so pick the constant by its meaning. They are strings,
// not numbers.
inline constexpr char kSeatOpen[] = "1";
inline constexpr char kSeatMuted[] = "1";
inline constexpr char kMaleGender[] = "1";
inline constexpr wchar_t kLogRoomInfoReply[] = L"FetchRoomInfo ---- ret {0} code {1} reply ---- {2} ";

// ---- Admin changes ------------------------------------------------------------------------------
inline constexpr char kAdminUserIdKey[] = "adminUserId";
inline constexpr wchar_t kAdminSetNotice[] = L"你已被房主设置为管理员";
inline constexpr wchar_t kAdminRemovedNotice[] = L"你已被房主解除管理员";

// ---- Room-command senders: the first word of each reply's log line --------------------------------
inline constexpr wchar_t kLogCommandReplyTail[] = L" ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kSendSpeakRequest[] = L"SpeakRequest";
inline constexpr wchar_t kSendCancelSpeakRequest[] = L"CancelSpeakRequest";
inline constexpr wchar_t kSendSpeakAccept[] = L"SpeakAccept";
// Refusing a waiting member sends this command, from the kick-out button of his wait row.
inline constexpr wchar_t kSendSpeakReject[] = L"SpeakReject";
inline constexpr wchar_t kSendMuteSeat[] = L"MuteSeat";
inline constexpr wchar_t kSendCancelMuteSeat[] = L"CancelMuteSeat";
inline constexpr wchar_t kSendSpeakByHost[] = L"SpeakByHost";
inline constexpr wchar_t kSendSpeakFinishedByHost[] = L"SpeakFinishedByHost";
inline constexpr wchar_t kSendSpeakFinished[] = L"SpeakFinished";
inline constexpr wchar_t kSendLockSeat[] = L"LockSeat";
inline constexpr wchar_t kSendUnlockSeat[] = L"UnlockSeat";
inline constexpr wchar_t kSendUpHostSeat[] = L"UpHostSeat";
inline constexpr wchar_t kSendLeaveHostSeat[] = L"LeaveHostSeat";
inline constexpr wchar_t kSendMuteMsg[] = L"MuteMsg";
inline constexpr wchar_t kSendCancelMuteMsg[] = L"CancelMuteMsg";
inline constexpr wchar_t kSendChangeToPrepareSection[] = L"ChangeToPrepareSection";
inline constexpr wchar_t kSendChangeToSelectSection[] = L"ChangeToSelectSection";
inline constexpr wchar_t kSendChangeToPublishSection[] = L"ChangeToPublishSection";
inline constexpr wchar_t kSendSelectLove[] = L"SelectLove";
inline constexpr wchar_t kSendCancelSelectLove[] = L"CancelSelectLove";
inline constexpr wchar_t kSendPublishSelectResult[] = L"PublishSelectResult";
inline constexpr wchar_t kSendChangeHost[] = L"ChangeHost";
inline constexpr wchar_t kNotInRoomForHostSeat[] = L"该用户不在房间内，不能上麦!";

// ---- Controls, message lists and chat input -------------------------------------------------------
inline constexpr wchar_t kBtnClose[] = L"btn_close";
inline constexpr wchar_t kBtnTop[] = L"btn_top";
inline constexpr wchar_t kBtnNotTop[] = L"btn_not_top";
inline constexpr wchar_t kBtnSwitchRoom[] = L"btn_switch_room";
inline constexpr wchar_t kBtnReward[] = L"btn_reward";
inline constexpr wchar_t kBtnSend[] = L"send";
inline constexpr wchar_t kBtnDispatchOrder[] = L"btn_dispatch_order";
inline constexpr wchar_t kBtnContinueDispatch[] = L"btn_continue_dispatch";
inline constexpr wchar_t kBtnMuteLocal[] = L"btn_mute_local";
inline constexpr wchar_t kBtnEnableAux[] = L"btn_enable_aux";
inline constexpr wchar_t kBtnGuardRank[] = L"btn_guard_rank";
inline constexpr wchar_t kBtnStart[] = L"btn_start";
inline constexpr wchar_t kBtnReset[] = L"btn_reset";
inline constexpr wchar_t kBtnOwnerHead[] = L"btn_owner_head";
inline constexpr wchar_t kBtnSpeakRequest[] = L"speak_request";
inline constexpr wchar_t kBtnSpeakRequestGod[] = L"speak_request_god";
inline constexpr wchar_t kBtnMenu[] = L"menu_button";
inline constexpr wchar_t kBtnCollect[] = L"btn_collect";
inline constexpr wchar_t kTipNewMsgAll[] = L"tip_new_msg_all";
inline constexpr wchar_t kTipNewMsgReward[] = L"tip_new_msg_reward";
inline constexpr wchar_t kTipNewMsgJinchu[] = L"tip_new_msg_jinchu";
inline constexpr wchar_t kTipNewMsgChat[] = L"tip_new_msg_chat";
// These three names count from none, 1, 2, whereas the kOptWait names count from 1 to 3. A 1 in
// the name therefore means the second of this group but the first of the other.
inline constexpr wchar_t kBtnClearList[] = L"btn_clear_list";
inline constexpr wchar_t kBtnClearList1[] = L"btn_clear_list1";
inline constexpr wchar_t kBtnClearList2[] = L"btn_clear_list2";
inline constexpr wchar_t kBtnFace[] = L"btn_face";
inline constexpr wchar_t kOptionChat[] = L"option_chat";
inline constexpr wchar_t kOptionDashang[] = L"option_dashang";
inline constexpr wchar_t kOptionOnline[] = L"option_online";
inline constexpr wchar_t kAllMsg[] = L"all_msg";
inline constexpr wchar_t kRewardMsg[] = L"reward_msg";
inline constexpr wchar_t kJinchuMsg[] = L"jinchu_msg";
inline constexpr wchar_t kChatMsg[] = L"chat_msg";
inline constexpr wchar_t kWeeklyRank[] = L"weekly_rank";
inline constexpr wchar_t kOptWait1[] = L"opt_wait_1";
inline constexpr wchar_t kOptWait2[] = L"opt_wait_2";
inline constexpr wchar_t kOptWait3[] = L"opt_wait_3";
inline constexpr wchar_t kTakeAwayCheck[] = L"take_away_cb";
inline constexpr wchar_t kAuditionHeader[] = L"audition_header";
inline constexpr wchar_t kAuditionHeaderBk[] = L"purple";
inline constexpr wchar_t kMsgListMenuSkin[] = L"msg_list_menu.xml";
inline constexpr wchar_t kMenuClearMsg[] = L"clear_msg";
// A message row's menu: the sender's mute, user card and blacklist.
inline constexpr wchar_t kMsgRowMenuSkin[] = L"msg_row_menu.xml";
inline constexpr wchar_t kMenuMute[] = L"mute";
inline constexpr wchar_t kMenuShowInfo[] = L"show_info";
inline constexpr wchar_t kMenuSetBlack[] = L"set_black";
inline constexpr wchar_t kTooFastToast[] = L"你发送太频繁啦";
// Milliseconds, unlike the Us constants of the timing section: the toast stays for one second.
inline constexpr int kTooFastToastMs = 1000;
// ---- Layout, templates, collecting, own microphone (layout, templates, collect, own_mic)
inline constexpr wchar_t kTotalRank[] = L"total_rank";
inline constexpr wchar_t kMoneyPrefix[] = L"总人气: ";
inline constexpr wchar_t kCollected[] = L"取消收藏";
inline constexpr wchar_t kNotCollected[] = L"收藏";
inline constexpr wchar_t kTextColorAttribute[] = L"normaltextcolor";
// The room number is white in rooms of the second voice engine ("mixed" 2).
inline constexpr int kAgoraMixed = 2;
inline constexpr wchar_t kRoomIdColorAgora[] = L"white";
inline constexpr wchar_t kRoomIdColor[] = L"color_dashang";
// The label names what the next click does, not the present state: this one while no player is
// captured, kAuxStopText while one is. MusicMixingButtonText also falls back to it when the room
// has no music engine or is being left.
inline constexpr wchar_t kAuxText[] = L"开启混音";
inline constexpr wchar_t kAuxStopText[] = L"停止混音";
// Rooms of the first voice engine ("mixed" 1), the only one that captures music.
inline constexpr int kZegoMixed = 1;
// {0} is the chosen path and {1} the reason: either the room captures no music or the path is not
// another program's executable. Both checks come before any process is ended.
inline constexpr wchar_t kLogMusicRefused[] = L"RuzeRazoForm::OnMusicPlayerSelected: {0} refused ({1})";
// {1} is in milliseconds, while the wait limit is held in microseconds; the caller divides by 1000
// before streaming it.
inline constexpr wchar_t kLogMusicServiceMissing[] =
    L"RuzeRazoForm::OnMusicPlayerSelected: {0} did not appear within {1} ms, music capture not started";
// Covers two failures: the restarted player did not launch, with {0] the chosen path, or the
// engine refused the capture, with {0} the capture target. For a player with a service process,
// that target is the service's path.
inline constexpr wchar_t kLogMusicStartFailed[] = L"RuzeRazoForm::OnMusicPlayerSelected: capture of {0} did not start";
inline constexpr wchar_t kSeatMutedByHost[] = L"此位子已禁音";
// The speak-request button's data: what its next click does.
inline constexpr char kLineUp[] = "lineup";
// The button's data, not its label, selects the action, so rewording kSpeakQueued or kSpeakSeated
// leaves the clicks as they are, while changing one of these texts does not.
inline constexpr char kLineDown[] = "linedown";
inline constexpr char kMicDown[] = "micdown";
// The own seat in the leave command when it is the host seat.
inline constexpr char kMasterSeat[] = "master";
inline constexpr char kMaleAccount[] = "1";
inline constexpr wchar_t kLogCollect[] = L"CollectRoom ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogMuteRefused[] = L"ToggleLocalMute: the engine refused mute={0}; nothing changed";
inline constexpr wchar_t kLogClearWaitList[] = L"ClearWaitList ---- ret {0} code {1} reply ---- {2} ";
// {0} takes the name of the method that was called.
inline constexpr wchar_t kLogLater[] = L"RuzeRazoForm::{0}: not available yet";

}  // namespace room_form_names
