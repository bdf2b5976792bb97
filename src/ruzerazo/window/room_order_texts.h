// The vocabulary of the dispatch orders, the audition list and the radio guard seats in the room
// window: texts, log formats, skins and control names.
#pragma once

namespace room_order_texts {

// ---- Dispatch orders
inline constexpr wchar_t kOnlyHostMayDispatch[] = L"只有当前主持人才可以派单哦~";
inline constexpr wchar_t kNetworkProblem[] = L"可能网络出现问题，请确认网络连接";
inline constexpr wchar_t kBadServerData[] = L"服务器数据异常";
inline constexpr wchar_t kBoxTitle[] = L"提示";
inline constexpr wchar_t kBoxYes[] = L"确定";
inline constexpr wchar_t kStopOrder[] = L"结束派单";
inline constexpr wchar_t kStartOrder[] = L"开始派单";
inline constexpr wchar_t kOrderEnded[] = L"已结束派单";
inline constexpr wchar_t kSendTimePrefix[] = L"发起时间：";
inline constexpr wchar_t kAllReached[] = L"已推送给了所有大神";
// The number goes between prefix and suffix, without blanks: 已推送给5位大神. The text above stands by
// itself and takes no number.
inline constexpr wchar_t kPushedPrefix[] = L"已推送给";
inline constexpr wchar_t kPushedSuffix[] = L"位大神";
inline constexpr wchar_t kOrderNoFailed[] = L"拉取当前单数失败,请不要紧张";
// The label texts here end in a full-width colon, which already sets the value apart, so the value
// can follow directly.
inline constexpr wchar_t kCategoryPrefix[] = L"品类：";
inline constexpr wchar_t kGenderPrefix[] = L"性别：";
inline constexpr wchar_t kRemarkPrefix[] = L"备注：";
inline constexpr wchar_t kGodPrefix[] = L"大神：";
inline constexpr wchar_t kPricePrefix[] = L"价格：";
// Brings its own blanks, so two prices joined by it read 50 - 100.
inline constexpr wchar_t kPriceSeparator[] = L" - ";
inline constexpr wchar_t kNoLimit[] = L"不限";
inline constexpr wchar_t kFemale[] = L"女";
inline constexpr wchar_t kMale[] = L"男";
inline constexpr wchar_t kAll[] = L"全部";
inline constexpr wchar_t kNewGod[] = L"新大神";
inline constexpr wchar_t kOldGod[] = L"老大神";
inline constexpr wchar_t kZeroTime[] = L"00:00:00";
// Takes three ints. The width is a minimum: 1, 2 and 3 give 01:02:03, while 100 in the first place
// gives 100:02:03. Three zeros give the same text as kZeroTime.
inline constexpr wchar_t kTimeFormat[] = L"%02d:%02d:%02d";
inline constexpr wchar_t kColorRunning[] = L"color_yellow";
inline constexpr wchar_t kColorEnded[] = L"color_danhui";
// These codes are text, not numbers, and have to be compared as strings; comparing the arrays with
// == would compare addresses.
inline constexpr char kGenderFemale[] = "0";
inline constexpr char kGenderMale[] = "1";
// The new-god code is the same text as kGenderMale, so a code means something only together with
// the field it came from.
inline constexpr char kGodNew[] = "1";
inline constexpr char kGodOld[] = "2";
// A marker in place of a price; it has to be recognized before the text is treated as an amount.
inline constexpr char kNoUpperPrice[] = "-1";
inline constexpr int kToastMs = 2000;
// In microseconds, while kToastMs above is in milliseconds: half a second here against two seconds
// there.
inline constexpr int64_t kTickUs = 500000;
// The placeholders are numbered, so the values have to be supplied in the order result, code,
// reply. The formats that follow differ in how many they expect: kLogNoDialogs has one and
// kLogStartWithoutId none.
inline constexpr wchar_t kLogCategory[] = L"GetDispatchOrderCategory ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogDispatch[] = L"DISPATCH_ACTION ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogStop[] = L"StopDispatchOrder ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogOrderNo[] = L"GetCurrentOrderNo ret ={0} code ={1} reply = {2}";
inline constexpr wchar_t kLogNoDialogs[] = L"RuzeRazoForm::{0}: no room dialogs registered";
inline constexpr wchar_t kLogStartWithoutId[] = L"StartDispatchOrder: an accepted start without \"dispatch_id\"";

// ---- The audition list
inline constexpr wchar_t kAuditionHeaderFormat[] = L"%03d   试音列表";
inline constexpr wchar_t kLogAuditionRecord[] = L"SaveAuditionRecord ret ={0} code ={1} reply = {2}";
inline constexpr wchar_t kLogAuditionFailed[] = L"SaveAuditionRecord faild! userToken = {0}";

// ---- Radio guard seats
inline constexpr wchar_t kNoGuard[] = L"暂无守护";
inline constexpr wchar_t kNoHostNoSeat[] = L"暂无主持人，无法上麦~";
inline constexpr wchar_t kGuardMenuSkin[] = L"up_radio_seat_menu.xml";
inline constexpr wchar_t kGuardGoldItem[] = L"gold";
inline constexpr wchar_t kGuardSilverItem[] = L"silver";
inline constexpr wchar_t kGuardCopperItem[] = L"copper";
inline constexpr wchar_t kTimeDiffLabel[] = L"timeDiff";
// Used around the remaining time; the bracket opened here is closed by kTimeLeftSuffix, so the two
// belong together.
inline constexpr wchar_t kTimeLeftPrefix[] = L"(剩余";
inline constexpr wchar_t kTimeLeftSuffix[] = L")";
inline constexpr int kGuardMenuRequest = -2;
inline constexpr wchar_t kLogGuardInfo[] = L"GetMyRadioGuardInfo ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogGuardDropped[] = L"GetMyRadioGuardInfo: the reply for a host no longer seated is dropped";

}  // namespace room_order_texts
