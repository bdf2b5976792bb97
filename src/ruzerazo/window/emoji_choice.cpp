/*
 * Maps a chosen id and its catalogue entry to the room window's action, and words the purchase
 * question.
 */
#include "ruzerazo/window/emoji_choice.h"

#include "platform/base/string_util.h"

namespace {
constexpr wchar_t kReloadId[] = L"download";
constexpr char kForEver[] = "永久";
constexpr char kGameType[] = "1";
}  // namespace

EmojiAction ChooseEmojiAction(const std::wstring& id, bool found, const RoomEmoji& emoji) {
  // Must come before the `found` test, which would answer kLocked for the reload button while the
  // catalogue is empty.
  if (id == kReloadId) return EmojiAction::kReload;
  if (!found || !emoji.unlocked) return EmojiAction::kLocked;
  // A price outranks the game type: price "30", type "1" and not bought gives kOfferBuy, not
  // kGame.
  if (!emoji.emojiPrice.empty()) return emoji.bought ? EmojiAction::kSendBought : EmojiAction::kOfferBuy;
  if (emoji.emotion_type == kGameType) return EmojiAction::kGame;
  return EmojiAction::kSendFree;
}

std::wstring EmojiBuyText(const RoomEmoji& emoji) {
  const bool for_ever = emoji.timeSpan == kForEver;
  const std::wstring price = nbase::UTF8ToWide(emoji.emojiPrice);
  const std::wstring name = nbase::UTF8ToWide(emoji.name);
  const std::wstring span = for_ever ? L"" : nbase::UTF8ToWide(emoji.timeSpan);
  return price + L"钻石可以" + (for_ever ? L"永久" : L"") + L"解锁 \"" + name + L"\" " + span +
         (for_ever ? L"" : L"天") + L"，确定解锁该表情吗？";
}
