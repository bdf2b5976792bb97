// The room session's words: what it shows, what it logs, and the keys it stores.
#pragma once

namespace room_session {

// Reported to the room window through IOpenRuzeRazoCallback::OnOpenRuzeRazoError.
inline constexpr wchar_t kTemplateNotOpen[] = L"当前模板暂未开放";
// Shown when the room's `mixed` number names neither of the two voice engines the manager can
// make.
inline constexpr wchar_t kMixedNotSupported[] = L"暂不支持该混流方案";
// Covers both an engine that could not be made and a channel login that answered with a failure.
inline constexpr wchar_t kVoiceLoginFailed[] = L"语音服务器连接失败！";
// Shown when no login answer came in time. The road stays open, so a later successful login can
// still lead into the room.
inline constexpr wchar_t kVoiceLoginTimeout[] = L"语音服务器连接超时！";
// Only for the entry-token answer that says the chat room does not exist.
inline constexpr wchar_t kRoomNotExists[] = L"房间不存在";
// The general text for the entry token: any other error code, a success code with an empty token,
// or a room without a positive chat-room number.
inline constexpr wchar_t kEnterFailed[] = L"进入房间失败";
// Here the token was granted, but the SDK's enter call returned false.
inline constexpr wchar_t kEnterRefused[] = L"进入房间失败，请重试";

// String-table ids.
inline constexpr wchar_t kStrIdBlacklisted[] = L"STRID_RUZERAZO_TIP_BLACKLISTED";
// An id to be looked up in the string table, not a text to show as it is.
inline constexpr wchar_t kStrIdMultiSpotLogin[] = L"STRID_RUZERAZO_TIP_MULTIPOT_LOGIN";

// Exit reasons.
inline constexpr wchar_t kExitSelf[] = L"您已自行退出当前聊天室";
// This and the other exit texts are complete sentences or phrases without placeholders, so they
// can be shown directly.
inline constexpr wchar_t kExitRoomClosed[] = L"房间已关闭";
inline constexpr wchar_t kExitKicked[] = L"您已被主持人请出房间";
inline constexpr wchar_t kExitOther[] = L"您已退出当前聊天室，可能是网络出现问题，请稍后重新进入";

// Link conditions.
inline constexpr wchar_t kLinkDead[] = L"聊天室链接已断开，请退出重新进入。";
// The dots and spaces belong to the text shown.
inline constexpr wchar_t kLinkRetrying[] = L"本地网络差， 已掉线 . . .";
inline constexpr wchar_t kLinkAlive[] = L"聊天室连接成功...";

// Settings keys written for a room this client created.
inline constexpr wchar_t kConfigRoomTitle[] = L"room_title";
// Written together with the title once the SDK has taken the enter call, and only on the create
// road.
inline constexpr wchar_t kConfigRoomTag[] = L"room_tag";

// Log lines.
inline constexpr wchar_t kLogCreateParams[] = L"CreateRuzeRazo params ==> name ={0}, type = {1}";
// The numbered places are filled in the order of the values streamed after the log call: success
// flag, response code, then the reply with its secrets masked.
inline constexpr wchar_t kLogCreateReply[] = L"CreateRuzeRazo ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogOpenReply[] = L"OpenRuzeRazo ret ={0}, response_code = {1}, reply = {2}";
// {0} is the token answer's code, or the chat-room number when that number is not positive.
inline constexpr wchar_t kLogTokenError[] = L"OnRuzeRazoRequestEnterCallback error: error id={0}";
// Has no placeholder; the caller streams nothing after it.
inline constexpr wchar_t kLogEnterError[] = L"RuzeRazo::Enter error";
// {0} varies with the caller: the error text that was not shown, a room id, the token answer's
// code, or the word "open".
inline constexpr wchar_t kLogStaleAnswer[] = L"RuzeRazo: answer of a left room dropped: {0}";
inline constexpr wchar_t kLogOlderListAnswer[] = L"RuzeRazo: answer older than the list held dropped: {0}";
inline constexpr wchar_t kLogMemberIncomplete[] = L"Member Info not complete, will fetch from NIM";
inline constexpr wchar_t kLogMemberNotCached[] = L"GetMemberInfo from cache failed, will fetch from NIM: {0}";
inline constexpr wchar_t kLogFetchMember[] = L"FetchMember code={0} room id={1} ";
inline constexpr wchar_t kLogAdminList[] = L"GetAdminList ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogHostList[] = L"GetHostList ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogGuardRank[] = L"GetRadioGuardRank ret ={0}, code = {1} reply = {2}";
inline constexpr wchar_t kLogNotice[] = L"GetRoomNoticeInfo ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogGifts[] = L"CacheGift ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogFreeGifts[] = L"GetFreeRoomGifts ret = {0} response_code = {1} reply = {2}";

// Bridge log lines.
inline constexpr wchar_t kLogRecvCustom[] = L"MSG: recv type {0} {1}";
inline constexpr wchar_t kLogSendCustom[] = L"MSG:  code={0}, {1}";
inline constexpr wchar_t kLogSendOther[] = L"MSG: code={0}, text or image message";
inline constexpr wchar_t kLogEnterStep[] = L"Enter room {0}: step={1} code={2}";
inline constexpr wchar_t kLogExit[] = L"Exit room {0} reason {1}: {2}";
inline constexpr wchar_t kLogMemberIn[] = L"Member in:  id={0}, nick={1}";
inline constexpr wchar_t kLogMemberOut[] = L"Member out:  id={0}, nick={1}";
inline constexpr wchar_t kLogMemberKicked[] = L"Member kicked:  id={0}, nick={1}";
inline constexpr wchar_t kLogCommand[] = L"CMD: {0}";
inline constexpr wchar_t kLogLink[] = L"LINK: room={0} condition={1} : {2}";
inline constexpr wchar_t kLogSysMsg[] = L"NOTICE: content: {0} - attach : {1}";
// {0} is the room the event came from and {1} the room held now; the order must stay the same at
// the call.
inline constexpr wchar_t kLogOtherRoom[] = L"RuzeRazo: event of room {0} (current {1}) dropped: {2}";

}  // namespace room_session
