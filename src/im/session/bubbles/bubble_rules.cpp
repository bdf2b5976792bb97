/*
 * Decides from a message's fields how it is shown, and keeps no state between calls. BubbleKindOf
 * picks the bubble by message type and, for custom messages, by the attachment's type alone. A
 * sticker's names are read later by ParseStickerAttach and checked by StickerPicturePath, the one
 * function here that looks at the disk.
 */
#include "im/session/bubbles/bubble_rules.h"

#include <json/value.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "common/json/json_read.h"
#include "im/session/bubbles/bubble_constants.h"
#include "platform/base/string_util.h"

namespace nim_comp {

namespace {

// Whether a robot message came out of the robot; an unreadable attachment says it did not.
bool IsRobotOutput(const nim::IMMessage& msg) {
  Json::Value attach;
  if (!ParseJsonObject(msg.attach_, attach)) return false;
  return JsonBool(attach, bubble_names::kRobotMsgOutKey);
}

}  // namespace

bool ShowsOnRight(const nim::IMMessage& msg, const IsSelfAccount& is_self) {
  // Without an account check to ask, the message counts as someone else's and stands on the left.
  if (!is_self || !is_self(msg.sender_accid_)) return false;
  // The sender is already known to be the own account here, so only the attachment tells the
  // robot's answer from the user's question.
  if (static_cast<int>(msg.type_) == bubble_names::kRobotMessageType) return !IsRobotOutput(msg);
  if (msg.receiver_accid_ != msg.sender_accid_) return true;
  return msg.sender_client_type_ == bubble_names::kClientTypeOther ||
         msg.sender_client_type_ == bubble_names::kClientTypePc;
}

std::wstring StatusMarkName(int log_status) {
  switch (log_status) {
    case 3:
      return bubble_names::kStatusSendFailed;
    case 4:  // being sent
      return bubble_names::kStatusSending;
    case 5:  // failed
    case 9:  // shown like a failure
      return bubble_names::kStatusResend;
    case 7:  // read by the peer
      return bubble_names::kStatusReceipt;
    default:
      return {};
  }
}

std::wstring MeasuredText(std::wstring text) {
  // Replaces one character by one, so the length stays the same; tabs and line breaks are kept.
  std::replace(text.begin(), text.end(), L' ', L'!');
  return text;
}

// With 200 reserved, 620 available leaves 420, and 150 available gives 0 rather than -50.
int TextAreaWidth(int available, int reserved) { return std::max(0, available - reserved); }

std::optional<StickerRef> ParseStickerAttach(const std::string& attach) {
  Json::Value value;
  if (!ParseJsonObject(attach, value)) return std::nullopt;
  if (JsonInt(value, bubble_names::kAttachTypeKey) != bubble_names::kStickerAttachType) return std::nullopt;
  const Json::Value& data = JsonMember(value, bubble_names::kAttachDataKey);
  if (!data.isObject()) return std::nullopt;
  // The names are passed on as they came; StickerPicturePath checks them before they become part
  // of a path.
  return StickerRef{JsonString(data, bubble_names::kStickerCatalogKey),
                    JsonString(data, bubble_names::kStickerChartletKey)};
}

// Looks at the type only: {"type": 3} without "data" passes here, while ParseStickerAttach returns
// none for it.
bool IsStickerAttach(const std::string& attach) {
  Json::Value value;
  return ParseJsonObject(attach, value) &&
         JsonInt(value, bubble_names::kAttachTypeKey) == bubble_names::kStickerAttachType;
}

bool IsPlainStickerName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Plain char may be signed; without the cast the bytes of a non-ASCII UTF-8 name would be
    // negative, fall below 0x20 and be refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == '\'' || c == '"' || u < 0x20 || u == 0x7f;
  });
}

std::wstring StickerPicturePath(const std::wstring& folder, const StickerRef& sticker) {
  if (!IsPlainStickerName(sticker.catalog) || !IsPlainStickerName(sticker.chartlet)) return {};
  const std::wstring path = folder + nbase::UTF8ToWide(sticker.catalog) + L"/" +
                            nbase::UTF8ToWide(sticker.chartlet) + bubble_names::kStickerExtension;
  std::error_code ec;
  // With the error code, a failed file check gives false instead of throwing, and so ends as "no
  // picture".
  if (!std::filesystem::is_regular_file(std::filesystem::path(nbase::WideToUTF8(path)), ec)) return {};
  return path;
}

BubbleKind BubbleKindOf(const nim::IMMessage& msg) {
  switch (msg.type_) {
    case nim::kNIMMessageTypeText:
      return BubbleKind::kText;
    case nim::kNIMMessageTypeTips:
      return BubbleKind::kNotice;
    case nim::kNIMMessageTypeCustom: {
      Json::Value attach;
      // kNone makes the factory return null, so such a message gets no bubble at all, unlike a
      // readable attachment of another type.
      if (!ParseJsonObject(msg.attach_, attach)) return BubbleKind::kNone;
      return JsonInt(attach, bubble_names::kAttachTypeKey) == bubble_names::kStickerAttachType ? BubbleKind::kSticker
                                                                                                : BubbleKind::kUnknown;
    }
    default:
      return BubbleKind::kUnknown;
  }
}

bool IsOpenableLink(const std::wstring& address) {
  std::wstring lower = address.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  const bool http = lower.rfind(L"http://", 0) == 0 && address.size() > 7;
  const bool https = lower.rfind(L"https://", 0) == 0 && address.size() > 8;
  if (!http && !https) return false;
  // Passed to the opener as one argument: no control character may ride along.
  return std::none_of(address.begin(), address.end(), [](wchar_t c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace nim_comp
