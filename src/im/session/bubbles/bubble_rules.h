// The rules of the message bubbles that need no window: which side a message stands on, which
// mark a log status shows, how a text is measured, which sticker picture an attachment names
// and which links a bubble opens.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/nim/wrapper/nim_talk.h"

namespace nim_comp {

// Whether an account is the logged-in one.
using IsSelfAccount = std::function<bool(const std::string& account)>;

// Own messages stand on the right: not a robot's output (type 11 whose attachment says
// "msgOut"), and a message to oneself only from client type 0 or 4. Others' on the left.
bool ShowsOnRight(const nim::IMMessage& msg, const IsSelfAccount& is_self);

// The status mark a log status shows: 3 failed, 4 sending, 5 and 9 resend, 7 read; "" for
// none.
std::wstring StatusMarkName(int log_status);

// The text a text bubble is measured by: every space as "!", so that trailing and repeated
// spaces take their full width.
std::wstring MeasuredText(std::wstring text);
// The width the text of a bubble may take in a list `available` wide, with `reserved` kept
// for the rest of the row; never below 0.
int TextAreaWidth(int available, int reserved);

// The set and picture a sticker attachment names.
struct StickerRef {
  std::string catalog;
  std::string chartlet;
};
// {"type": 3, "data": {"catalog": ..., "chartlet": ...}}, read by the program's JSON rules;
// none when the text is no JSON object, its type is not 3 or "data" is no object.
std::optional<StickerRef> ParseStickerAttach(const std::string& attach);
// Whether the attachment text is a JSON object of type 3 (a sticker message's, whatever it
// names).
bool IsStickerAttach(const std::string& attach);
// A set's or picture's name as the sticker folder has them: not empty, no path separator,
// no "..", no leading ".", no quote and no control character. Anything else could name a
// file outside the folder.
bool IsPlainStickerName(const std::string& name);
// The picture of an installed sticker: `folder` (ending in "/") + catalog + "/" + chartlet +
// ".png", when both names are plain and the file exists; "" otherwise.
std::wstring StickerPicturePath(const std::wstring& folder, const StickerRef& sticker);

// Which bubble shows a message: a text (type 0), a sticker (custom type 100 whose attachment
// is an object of "type" 3), a notice (a tip, type 10), the unknown bubble (any other custom
// attachment object, any other type), or none (a custom message whose attachment is no JSON
// object).
enum class BubbleKind { kNone, kText, kSticker, kNotice, kUnknown };
BubbleKind BubbleKindOf(const nim::IMMessage& msg);

// Links a bubble opens with the desktop's handler: http and https addresses only.
bool IsOpenableLink(const std::wstring& address);

}  // namespace nim_comp
