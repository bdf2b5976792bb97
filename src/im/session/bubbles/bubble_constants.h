// The vocabulary of the message bubbles: their controls' names, skins, menu items, action codes
// and log texts, in one place.
#pragma once

namespace bubble_names {

// Controls every bubble skin provides.
inline constexpr wchar_t kBubbleBox[] = L"BubbleBox";
inline constexpr wchar_t kMsgTime[] = L"msg_time";
inline constexpr wchar_t kHeaderButton[] = L"msg_header_button";
inline constexpr wchar_t kSenderName[] = L"sender_name";
inline constexpr wchar_t kStatusSending[] = L"status_sending";
inline constexpr wchar_t kStatusResend[] = L"status_resend";
inline constexpr wchar_t kStatusSendFailed[] = L"status_send_failed";
inline constexpr wchar_t kStatusReceipt[] = L"status_receipt";
inline constexpr wchar_t kStatusReadCount[] = L"status_read_count";
inline constexpr wchar_t kStatusLoading[] = L"status_loading";
inline constexpr wchar_t kStatusReload[] = L"status_reload";
inline constexpr wchar_t kStatusLoadFailed[] = L"status_load_failed";
// The marks every status change hides first ("status_read_count" is left as the skin has it).
inline constexpr const wchar_t* kHiddenStatusMarks[] = {
    kStatusLoading, kStatusReload, kStatusLoadFailed, kStatusSending,
    kStatusResend,  kStatusSendFailed, kStatusReceipt,
};
// The text bubble's rich edit.
inline constexpr wchar_t kTextEdit[] = L"text";

// The bubbles' own skins (the session box fills a bubble from one of the first two).
inline constexpr wchar_t kBubbleLeftSkin[] = L"session/bubble_left.xml";
inline constexpr wchar_t kBubbleRightSkin[] = L"session/bubble_right.xml";
inline constexpr wchar_t kTextLeftSkin[] = L"session/text_left.xml";
inline constexpr wchar_t kTextRightSkin[] = L"session/text_right.xml";
inline constexpr wchar_t kStickerLeftSkin[] = L"session/sticker_left.xml";
inline constexpr wchar_t kStickerRightSkin[] = L"session/sticker_right.xml";
inline constexpr wchar_t kUnknownLeftSkin[] = L"session/unknown_left.xml";
inline constexpr wchar_t kUnknownRightSkin[] = L"session/unknown_right.xml";
// A notice's whole row, and its text.
inline constexpr wchar_t kNoticeSkin[] = L"session/notice.xml";
inline constexpr wchar_t kNoticeText[] = L"notice_text";
// The unknown bubble's placeholder, also a notice's without text.
inline constexpr wchar_t kUnknownTextId[] = L"STRID_SESSION_BUBBLE_UNKNOWN";

// Menus and their items.
inline constexpr wchar_t kBubbleMenu[] = L"bubble_menu.xml";
inline constexpr wchar_t kHeadMenu[] = L"cell_head_menu.xml";
inline constexpr wchar_t kMenuDelete[] = L"delete";
inline constexpr wchar_t kMenuAtTa[] = L"at_ta";

// The IM SDK's robot message and what its attachment says of a robot's own message.
inline constexpr int kRobotMessageType = 11;
inline constexpr char kRobotMsgOutKey[] = "msgOut";
// Own messages from these client types (other, PC) to oneself stand on the right.
inline constexpr int kClientTypeOther = 0;
inline constexpr int kClientTypePc = 4;

// A sticker message's attachment: {"type": 3, "data": {"catalog": set, "chartlet": picture}}.
inline constexpr char kAttachTypeKey[] = "type";
inline constexpr int kStickerAttachType = 3;
inline constexpr char kAttachDataKey[] = "data";
inline constexpr char kStickerCatalogKey[] = "catalog";
inline constexpr char kStickerChartletKey[] = "chartlet";
inline constexpr wchar_t kStickerExtension[] = L".png";

// The name and avatar a message's server extension carries for its sender.
inline constexpr char kExtNameKey[] = "name";
inline constexpr char kExtAvatarKey[] = "avatar";

// The text bubble keeps this much of the list's width (before display scaling) for the
// avatar, the marks and the margins; an empty text gets a fixed area of this size.
inline constexpr int kTextReservedWidth = 200;
inline constexpr int kEmptyTextWidth = 10;
inline constexpr int kEmptyTextHeight = 20;

// Log texts.
inline constexpr wchar_t kLogStickerAttachFailed[] = L"parse location msg attach fail: {0}";
inline constexpr wchar_t kLogLinkRefused[] = L"bubble link not opened: {0}";

}  // namespace bubble_names

namespace nim_comp {

// What the user did with a bubble: the first parameter of the notify event (48) the bubble
// raises on itself.
enum BubbleAction : int {
  kBubbleActionResend = 0,     // "status_resend" clicked
  kBubbleActionDelete = 2,     // "delete" chosen in the bubble menu
  kBubbleActionHeader = 4,     // the avatar clicked
  kBubbleActionAtTa = 7,       // "at_ta" chosen in the avatar menu
  kBubbleActionReadCount = 8,  // "status_read_count" clicked
};

}  // namespace nim_comp
