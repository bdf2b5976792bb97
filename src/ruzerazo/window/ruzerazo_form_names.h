// The room window's vocabulary: skin, control names, texts, codes and log lines.
#pragma once

#include <cstdint>

namespace room_form_names {

// ---- Window and skin --------------------------------------------------------------------------
inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";
inline constexpr wchar_t kSkinFile[] = L"chat_room_form.xml";

// ---- Controls -----------------------------------------------------------------------------------
inline constexpr wchar_t kRoomTitle[] = L"room_title";
inline constexpr wchar_t kRoomTag[] = L"room_tag";
inline constexpr wchar_t kRoomId[] = L"room_id";
inline constexpr wchar_t kOnlineCount[] = L"online_count";
inline constexpr wchar_t kOwnerName[] = L"lb_owner_name";
inline constexpr wchar_t kEnterState[] = L"enter_state";
inline constexpr wchar_t kOnlineList[] = L"online_list";
inline constexpr wchar_t kCloseButton[] = L"closebtn";

// ---- Header texts -------------------------------------------------------------------------------
inline constexpr wchar_t kRoomIdPrefix[] = L"ID：";
inline constexpr wchar_t kOnlinePrefix[] = L"在线：";
inline constexpr wchar_t kOwnerPrefix[] = L"房主：";
inline constexpr int kOwnerNameChars = 18;

// ---- Boxes and toasts ---------------------------------------------------------------------------
inline constexpr wchar_t kBoxTitle[] = L"提示";
inline constexpr wchar_t kBoxYes[] = L"确定";
inline constexpr wchar_t kBoxNo[] = L"取消";
inline constexpr wchar_t kTemplateClosed[] = L"当前模板暂未开放";
inline constexpr wchar_t kKickedOut[] = L"您被踢出啦。";
inline constexpr wchar_t kMutedToast[] = L"您处于禁言状态，请5分钟后再进行此操作";

// ---- Codes --------------------------------------------------------------------------------------
// Closing with it is the real close; any other close request asks with the quit box.
inline constexpr unsigned kCloseCodeFinal = 10;
inline constexpr int kCodeOk = 200;
inline constexpr int kCodeMuted = 13004;
// A super manager's mark: he is never listed as online.
inline constexpr char kSuperManagerMark[] = "1";
// The kick's notify extension and its reason.
inline constexpr char kKickReasonKey[] = "reason";
inline constexpr char kKickReason[] = "kick_out";
// The own seat's text for the leave command when the user sits on no seat.
inline constexpr char kNoSeat[] = "-1";
// The log-out type of a kicked-out account.
inline constexpr int kKickLogoutType = 3;

// ---- Timing -------------------------------------------------------------------------------------
inline constexpr int64_t kLinkErrorWindowUs = 60'000'000;
inline constexpr int kOnlinePageSize = 100;
inline constexpr int64_t kClockTickUs = 1'000'000;

// ---- Log lines ----------------------------------------------------------------------------------
inline constexpr wchar_t kLogEnsureLeave[] = L"ensure leave";
inline constexpr wchar_t kLogEnsureExit[] = L"ensure exit";
inline constexpr wchar_t kLogKickOut[] = L"RuzeRazoForm::OnKickOut()";
inline constexpr wchar_t kLogLeaveCommand[] = L"cmd::LeaveRoom ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogLeaveRequest[] = L"api::LeaveRuzeRazo ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogOwnerLeave[] = L"NotifyUserLeave ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogCloseCommand[] = L"cmd::CloseRoom ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogCloseRequest[] = L"api::CloseRuzeRazo ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogFixedMembers[] =
    L"GetOnlineMembers roomId = {0}, memberNum = {1}, error_code = {2}";
inline constexpr wchar_t kLogTempMembers[] = L"GetOnlineMembers roomId = {0}， error_code = {1}";
inline constexpr wchar_t kLogOnlineCount[] = L"UpdateOnlineCount: AllCount = {0}";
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
inline constexpr char kSeatOpen[] = "1";
inline constexpr char kSeatMuted[] = "1";
inline constexpr char kMaleGender[] = "1";
inline constexpr int kDispatchOrderTemplate = 1;
inline constexpr wchar_t kLogRoomInfoFailed[] = L"cmd::GetRoomInfo failed: mcode {0} msg {1}";
inline constexpr wchar_t kLogSeatListBeyondEight[] = L"room state: seat list entry {0} ignored";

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
inline constexpr wchar_t kAuxText[] = L"开启混音";
inline constexpr wchar_t kSeatMutedByHost[] = L"此位子已禁音";
// The speak-request button's data: what its next click does.
inline constexpr char kLineUp[] = "lineup";
inline constexpr char kLineDown[] = "linedown";
inline constexpr char kMicDown[] = "micdown";
// The own seat in the leave command when it is the host seat.
inline constexpr char kMasterSeat[] = "master";
inline constexpr char kMaleAccount[] = "1";
inline constexpr wchar_t kLogCollect[] = L"CollectRoom ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogClearWaitList[] = L"ClearWaitList ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogLater[] = L"RuzeRazoForm::{0}: not available yet";

}  // namespace room_form_names
