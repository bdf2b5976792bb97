// The vocabulary of the conversation window: skin files and control names, string-table ids,
// result codes and log texts, in one place.
#pragma once

namespace session_names {

// Skins below the theme folder.
inline constexpr wchar_t kSkinFolder[] = L"session";
inline constexpr wchar_t kFormSkin[] = L"session_form.xml";
inline constexpr wchar_t kBoxSkin[] = L"session/session_box.xml";
inline constexpr wchar_t kMoreMsgSkin[] = L"session/cell_more_msg.xml";
inline constexpr wchar_t kMergeItemSkin[] = L"session/merge_item.xml";
inline constexpr wchar_t kFormClassName[] = L"SessionForm";
inline constexpr wchar_t kCustomTabBoxTag[] = L"CustomTabBox";

// Controls of the box.
inline constexpr wchar_t kLabelTitle[] = L"label_title";
inline constexpr wchar_t kBtnHeader[] = L"btn_header";
inline constexpr wchar_t kMsgList[] = L"msg_list";
inline constexpr wchar_t kBtnFace[] = L"btn_face";
inline constexpr wchar_t kInputEdit[] = L"input_edit";
inline constexpr wchar_t kBtnSend[] = L"btn_send";
// Looked up and left as the skin has them: online states are not subscribed to.
inline constexpr wchar_t kLabelOnlineState[] = L"label_online_state";
inline constexpr wchar_t kMsgContent[] = L"msg_content";
inline constexpr wchar_t kCellLoadMore[] = L"CELL_LOAD_MORE_MSG";
inline constexpr wchar_t kBtnLoadMore[] = L"CELL_BTN_LOAD_MORE_MSG";
inline constexpr wchar_t kCellWriting[] = L"CELL_WRITING";

// A recent session's row in the lobby ("main/session_item.xml"), in pixels before DPI scaling.
inline constexpr int kSessionRowHeight = 60;

// Controls of the window and its merge rows.
inline constexpr wchar_t kMergeList[] = L"merge_list";
inline constexpr wchar_t kSessionBoxTab[] = L"session_box_tab";
inline constexpr wchar_t kBtnMaxRestore[] = L"btn_max_restore";
inline constexpr wchar_t kBtnClose[] = L"btn_close";
inline constexpr wchar_t kBtnMin[] = L"btn_min";
inline constexpr wchar_t kMergeItemClose[] = L"merge_item_close";

// String table.
inline constexpr wchar_t kAllMsgsShown[] = L"STRID_SESSION_ALL_MSGS_SHOWN";
inline constexpr wchar_t kLoadMoreFailed[] = L"STRID_SESSION_LOAD_MSGS_FAILED";
inline constexpr wchar_t kCharlet[] = L"STRID_SESSION_CHARLET";
inline constexpr wchar_t kClosingMulti[] = L"STRID_SESSION_CLOSING_MULTI_SESSION";
inline constexpr wchar_t kContentNotSent[] = L"STRID_SESSION_CONTENT_NOT_SENT";
inline constexpr wchar_t kEditEmpty[] = L"STRID_SESSION_EDIT_EMPTY";
inline constexpr wchar_t kPictureNotSent[] = L"STRID_SESSION_PICTURE_NOT_SENT";
inline constexpr wchar_t kSentButRejected[] = L"STRID_SESSION_MSG_SENT_BUT_REJECTED";
inline constexpr wchar_t kAskTitle[] = L"提示";
inline constexpr wchar_t kYes[] = L"确定";
inline constexpr wchar_t kNo[] = L"取消";

// Input.
inline constexpr int kInputLimit = 5000;
inline constexpr int kToastMs = 2000;
// The view moves this far up into a loaded page.
inline constexpr int kLoadMoreScrollPx = 50;
// The picker's corner from the face button.
inline constexpr int kPickerOffsetX = -150;
inline constexpr int kPickerOffsetY = -350;

// Window size, before DPI scaling.
inline constexpr int kFormWidth = 550;
inline constexpr int kFormHeight = 600;

// Send results.
inline constexpr int kCodeSent = 200;
inline constexpr int kCodeFailed = 10404;
inline constexpr int kCodeShownAsFailed = 10200;
inline constexpr int kCodeRefused = 7101;
inline constexpr int kStatusShownAsFailed = 9;

// Log texts.
inline constexpr wchar_t kLogQueryBegin[] = L"query begin: id={0} type={1} farst_time={2}";
inline constexpr wchar_t kLogMsgIdEmpty[] = L"msg id empty";
inline constexpr wchar_t kLogRepeatMsg[] = L"repeat msg: {0}";
inline constexpr wchar_t kLogUnknownMsg[] = L"unknown msg: cid={0} msg_type={1}";
inline constexpr wchar_t kLogUnknownAck[] = L"unknown send msg callback code {0}";
inline constexpr wchar_t kLogNoTextService[] = L"DoBtnSend occur error. text service null.";
inline constexpr wchar_t kLogReceipt[] = L"mark receipt id:{0} time:{1} rescode:{2}";
inline constexpr wchar_t kLogTipStored[] = L"tip stored: id={0} code={1}";

}  // namespace session_names
