// The vocabulary of the dispatch-order and guard-seat dialogs: classes, skins, controls, texts.
#pragma once

namespace order_dialog_names {

// ---- The start dialog of a dispatch order
inline constexpr wchar_t kDispatchFormClass[] = L"DispatchOrderForm";
inline constexpr wchar_t kDispatchFormSkin[] = L"dispatch_order_form.xml";
// Row skins carry their folder in the path, while the window skins are bare file names.
inline constexpr wchar_t kCategoryItemSkin[] = L"ruzerazo/dispatch_order_category_item.xml";
inline constexpr wchar_t kGenderItemSkin[] = L"ruzerazo/gender_item.xml";
inline constexpr wchar_t kCategoryBox[] = L"category";
inline constexpr wchar_t kCategoryOption[] = L"category_opt";
inline constexpr wchar_t kGenderBox[] = L"gender";
inline constexpr wchar_t kGenderOption[] = L"gender_opt";
inline constexpr wchar_t kGodOption[] = L"god_opt";
inline constexpr wchar_t kGodBox[] = L"god_type";
inline constexpr wchar_t kGodItemSkin[] = L"ruzerazo/god_type_item.xml";
// The player kinds offered and the request's "godType" of each ("1" new, "2" old, "" any).
inline constexpr wchar_t kGodTexts[3][4] = {L"全部", L"新大神", L"老大神"};
// Runs parallel to kGodTexts: index 1 pairs 新大神 with "1", index 2 pairs 老大神 with "2". Reordering
// one array alone would give a label the wrong kind.
inline constexpr const char* kGodTypes[3] = {"", "1", "2"};
inline constexpr wchar_t kMoreCategoryText[] = L"更多品类 >";
inline constexpr wchar_t kPriceTileList[] = L"price_tilelist";
inline constexpr wchar_t kPriceBox[] = L"price_box";
inline constexpr wchar_t kPriceTip[] = L"price_tip";
inline constexpr wchar_t kMinPrice[] = L"min_price";
inline constexpr wchar_t kMaxPrice[] = L"max_price";
inline constexpr wchar_t kRemarkEdit[] = L"remark_edit";
inline constexpr wchar_t kStartDispatch[] = L"start_dispatch";
inline constexpr wchar_t kCloseButton[] = L"closebtn";
// Each row has room for three characters and the terminator; a longer label needs a wider second
// bound. The order is all, male, female, which the values below do not follow as numbers.
inline constexpr wchar_t kGenderTexts[3][4] = {L"全部", L"男", L"女"};
inline constexpr char kGenderAny[] = "";
inline constexpr char kGenderMale[] = "1";
// The value is not the label's index: 女 sits at index 2 of kGenderTexts but has the value "0",
// while 男 is at 1 and has "1".
inline constexpr char kGenderFemale[] = "0";
inline constexpr char kNoMinPrice[] = "0";
// Differs from kNoMinPrice, as a maximum of "0" would read as a real limit.
inline constexpr char kNoMaxPrice[] = "-1";
inline constexpr char kFirstPage[] = "0";
inline constexpr int kPriceLength = 6;
inline constexpr int kCategoriesPerRow = 3;
// With kCategoriesPerRow at 3, seven categories need three rows, so 3 * 40 = 120 in height.
inline constexpr int kCategoryRowHeight = 40;
inline constexpr char kCatNameKey[] = "cat_name";
inline constexpr char kCatIdKey[] = "id";
inline constexpr char kCatIconKey[] = "cat_icon";
inline constexpr char kCatLogoKey[] = "cat_logo";
inline constexpr char kIsDispatchKey[] = "is_dispatch";
inline constexpr char kStatusKey[] = "status";
inline constexpr char kPriceKey[] = "price";
inline constexpr char kPriceContentKey[] = "content";
// A narrow string, unlike the wide labels above: it takes the compiler's execution character set,
// which has to be UTF-8 if the text is to be mixed with JSON text.
inline constexpr char kAnyPriceText[] = "不限";

// ---- The more-categories window
inline constexpr wchar_t kMoreFormClass[] = L"SelectMoreCategoryForm";
inline constexpr wchar_t kMoreFormSkin[] = L"select_more_cat_form.xml";
inline constexpr wchar_t kListContainer[] = L"list_container";
inline constexpr wchar_t kGroupSkin[] = L"ruzerazo/dispatch_order_item.xml";
inline constexpr wchar_t kGroupName[] = L"lb_name";
inline constexpr wchar_t kGroupTiles[] = L"tb_sub_cat";
inline constexpr char kParentNameKey[] = "parent_cat_name";
inline constexpr char kCatListKey[] = "cat_list";
// The placeholders are filled by position, so the values streamed into the log must come as
// success flag, code, reply.
inline constexpr wchar_t kLogMoreCategory[] = L"GetMoreOrderCategory ret = {0} response_code = {1} reply = {2}";

// ---- The stop dialog
inline constexpr wchar_t kStopFormClass[] = L"StopDispatchOrderForm";
inline constexpr wchar_t kStopFormSkin[] = L"stop_dispatch_form.xml";
inline constexpr wchar_t kStopButton[] = L"btn_stop_dispatch";
inline constexpr wchar_t kReasonOptions[3][12] = {L"opt_reward", L"opt_order", L"opt_cancel"};
// Index for index the value of kReasonOptions: opt_reward is "reward", opt_order is "success",
// opt_cancel is "discard". A new reason needs an entry at the same place in both arrays, and both
// bounds raised.
inline constexpr const char* kReasons[3] = {"reward", "success", "discard"};
// An index into both arrays above, so 1 means opt_order and "success"; it has to move with them if
// they are reordered.
inline constexpr int kDefaultReason = 1;

// ---- The guard ranking
inline constexpr wchar_t kGuardRankClass[] = L"GuardRankForm";
inline constexpr wchar_t kGuardRankSkin[] = L"guard_rank_form.xml";
inline constexpr wchar_t kGuardRankList[] = L"guard_rank_list";
inline constexpr wchar_t kLogGuardRank[] = L"GetRadioGuardRank ret = {0} response_code = {1} reply = {2}";

// ---- The guard-seat purchase
inline constexpr wchar_t kBuySeatClass[] = L"BuyRadioSeatForm";
inline constexpr wchar_t kBuySeatSkin[] = L"buy_radio_seat_form.xml";
// This array and the next two share one order, gold, silver, copper, so one index gives a tier's
// time label, price label and buy button.
inline constexpr wchar_t kTimeDiffLabels[3][24] = {L"lb_time_diff_gold", L"lb_time_diff_silver", L"lb_time_diff_copper"};
inline constexpr wchar_t kPriceLabels[3][20] = {L"lb_price_gold", L"lb_price_silver", L"lb_price_copper"};
inline constexpr wchar_t kBuyButtons[3][16] = {L"btn_buy_gold", L"btn_buy_silver", L"btn_buy_copper"};
inline constexpr wchar_t kRenew[] = L"续费";
inline constexpr wchar_t kOpenNow[] = L"立即开通";
inline constexpr wchar_t kTimeLeftPrefix[] = L"(剩余";
inline constexpr wchar_t kTimeLeftSuffix[] = L")";
inline constexpr wchar_t kDays[] = L"天";
inline constexpr wchar_t kBought[] = L"购买成功";
inline constexpr wchar_t kLogSeatConfig[] = L"GetRadioSeatConfig ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogBuySeat[] = L"BuyRadioSeat ret = {0} response_code = {1} reply = {2}";

inline constexpr unsigned kCloseCode = 1;
// Caption, system menu, sizing frame, minimise box.
inline constexpr unsigned kDialogStyle = 0x00CE0000;

}  // namespace order_dialog_names
