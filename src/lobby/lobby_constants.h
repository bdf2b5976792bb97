// The lobby's vocabulary: its skins, the names of the controls it finds or compares, its
// texts and log lines, and the room-list query it sends.
#pragma once

#include <cstdint>

namespace lobby_names {

// ---- Window and skins ---------------------------------------------------------------------
inline constexpr wchar_t kMainFormClass[] = L"MainForm";
// The window's own name in its log lines.
inline constexpr wchar_t kLogName[] = L"RuzeRazoListForm";
inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";
inline constexpr wchar_t kSkinFile[] = L"main_form.xml";
inline constexpr wchar_t kTabItemSkin[] = L"ruzerazo/tag_item_new.xml";
inline constexpr wchar_t kRoomListSkin[] = L"ruzerazo/list_item.xml";
inline constexpr wchar_t kRoomRowSkin[] = L"ruzerazo/room_list_item.xml";
// The height of a room row, as its skin sets it (the lists place rows they have not made yet).
inline constexpr int kRoomRowHeight = 64;
inline constexpr wchar_t kTrayMenuSkin[] = L"wek_chat_room_tray_menu.xml";
inline constexpr wchar_t kCustomButtonBoxTag[] = L"CustomButtonBox";

// ---- Controls of the window -----------------------------------------------------------------
inline constexpr wchar_t kHeaderImage[] = L"header_image";
inline constexpr wchar_t kUserName[] = L"user_name";
inline constexpr wchar_t kWekNo[] = L"lb_wek_no";
inline constexpr wchar_t kVipImage[] = L"vip_image";
inline constexpr wchar_t kAllRoom[] = L"all_room";
inline constexpr wchar_t kSearchEdit[] = L"search_edit";
inline constexpr wchar_t kSearchIcon[] = L"search_icon";
inline constexpr wchar_t kClearInput[] = L"clear_input";
inline constexpr wchar_t kNoSearchResultTip[] = L"no_search_result_tip";
inline constexpr wchar_t kSearchResultList[] = L"search_result_list";
inline constexpr wchar_t kLoadingPic[] = L"loading_pic";
inline constexpr wchar_t kMainTab[] = L"main_tab";
inline constexpr wchar_t kBoxUnread[] = L"box_unread";
inline constexpr wchar_t kLabelUnread[] = L"label_unread";
inline constexpr wchar_t kListTab[] = L"list_tab";
inline constexpr wchar_t kTitleTag[] = L"title_tag";
inline constexpr wchar_t kCurrentRoomBox[] = L"currentroom_box";
inline constexpr wchar_t kCurrentRoom[] = L"current_room";
inline constexpr wchar_t kExitRoom[] = L"exit_room";
inline constexpr wchar_t kMsgSwitch[] = L"msg_switch";
inline constexpr wchar_t kBtnSessionList[] = L"btn_session_list";
inline constexpr wchar_t kBtnFollowList[] = L"btn_follow_list";
inline constexpr wchar_t kBtnFansList[] = L"btn_fans_list";
inline constexpr wchar_t kMsgListTab[] = L"msg_list_tab";
inline constexpr wchar_t kSessionList[] = L"session_list";
inline constexpr wchar_t kFollowList[] = L"follow_list";
inline constexpr wchar_t kFansList[] = L"fans_list";
inline constexpr wchar_t kBtnClose[] = L"btn_close";
inline constexpr wchar_t kBtnMin[] = L"btn_min";
inline constexpr wchar_t kBtnMenu[] = L"btn_menu";
inline constexpr wchar_t kCreateRoom[] = L"create_room";
inline constexpr wchar_t kRoomIcon[] = L"room_icon";
inline constexpr wchar_t kImOption[] = L"im_option";
inline constexpr wchar_t kRuzeRazoOption[] = L"ruzerazo_option";
// The tab item's option, and the data id that marks it as a room tab.
inline constexpr wchar_t kTagCtrl[] = L"tag_ctrl";
inline constexpr char kTabDataId[] = "option";
// The tray menu's items.
inline constexpr wchar_t kMenuQuit[] = L"quit";
inline constexpr wchar_t kMenuLogoff[] = L"logoff";

// ---- Sub-controls of a room row -------------------------------------------------------------
inline constexpr wchar_t kRowHeadImage[] = L"head_image";
inline constexpr wchar_t kRowOnline[] = L"noline_peoples";
inline constexpr wchar_t kRowTitle[] = L"room_title";
inline constexpr wchar_t kRowTag[] = L"room_tag";
inline constexpr wchar_t kRowNumber[] = L"room_id";
inline constexpr wchar_t kRowLock[] = L"pwd_image";
inline constexpr wchar_t kRowRedPacket[] = L"red_packet_img";

// ---- Pages ------------------------------------------------------------------------------------
inline constexpr int kRoomsPage = 0;
inline constexpr int kMessagesPage = 1;

// ---- The room-list query ----------------------------------------------------------------------
inline constexpr int kRoomListPageNo = 0;
inline constexpr int kRoomListPageSize = 200;
inline constexpr int kSearchEditLimit = 30;

// ---- Search caption row -----------------------------------------------------------------------
inline constexpr wchar_t kSearchCaption[] = L"搜索列表";
inline constexpr int kSearchCaptionHeight = 50;
inline constexpr int kSearchCaptionPadding[4] = {10, 1, 30, 1};  // left, top, right, bottom
inline constexpr int kSearchCaptionFont = 2;

// ---- Texts ------------------------------------------------------------------------------------
inline constexpr wchar_t kTipPressSearch[] = L"请点击搜索按钮进行搜索！";
inline constexpr wchar_t kTipNoResult[] = L"没有搜索结果";
inline constexpr wchar_t kToastTooFast[] = L"你操作太频繁啦";
inline constexpr wchar_t kToastTemplateClosed[] = L"当前模板暂未开放";
inline constexpr wchar_t kToastRoomNotOpen[] = L"您收藏的房间目前还未开启哦";
inline constexpr wchar_t kToastEnteringRoom[] = L"正在进入聊天室，请稍后！";
inline constexpr wchar_t kToastRoomFrozen[] = L"聊天室已冻结，请联系客服~";
inline constexpr wchar_t kBoxInRoom[] = L"您已在聊天室中";
inline constexpr wchar_t kBoxTitle[] = L"提示";
inline constexpr wchar_t kBoxYes[] = L"确定";
inline constexpr wchar_t kWekNoPrefix[] = L"ID: ";
inline constexpr wchar_t kTrayTooltip[] = L"Talvo聊天室";
// The header avatar's download id is the user's token followed by this.
inline constexpr char kHeaderDownloadSuffix[] = "MainForm";

// ---- Entering a room -------------------------------------------------------------------------
// The room's mark of a super manager, who enters without the password.
inline constexpr char kSuperManagerMark[] = "1";
// The pause between leaving one room and opening the next (microseconds).
inline constexpr int64_t kSwitchRoomDelayUs = 2'000'000;

// ---- Settings ---------------------------------------------------------------------------------
inline constexpr wchar_t kMsgSwitchKey[] = L"msg_switch";
inline constexpr wchar_t kMsgSwitchOff[] = L"0";  // no sound for new private messages
inline constexpr wchar_t kMsgSwitchOn[] = L"1";

// ---- Closing ----------------------------------------------------------------------------------
inline constexpr unsigned kCloseCodeTrayMenu = 10;
inline constexpr wchar_t kArgRestart[] = L"Restart";
inline constexpr wchar_t kArgTrue[] = L"true";
inline constexpr bool kLogoutOver = false;
inline constexpr int kLogoutType = 3;

// ---- Log lines --------------------------------------------------------------------------------
inline constexpr wchar_t kLogTabReply[] = L"GetRuzeRazoTab ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogListReply[] = L"GetRuzeRazoList ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogSearchReply[] = L"Search ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogEnterReply[] = L"EnterRuzeRazo ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogReadAllError[] =
    L"SetAllUnreadCountZeroAsync::OnChangeCallback Error! {0}, uid:{1}, unread_count: {2}";
inline constexpr wchar_t kLogFinalMessage[] = L"RuzeRazoListForm::OnFinalMessage";
inline constexpr wchar_t kLogOwnRoomStatus[] = L"GetMySelfRoomStatus ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogSkippedEntries[] = L"{0}: {1} entries skipped (not a {2})";

}  // namespace lobby_names
