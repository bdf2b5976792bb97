// What the room window does with a chosen emoji, decided from the catalogue entry alone, and
// the text of the purchase box. Plain; RuzeRazoForm::OnGifEmojiChosen acts on it.
#pragma once

#include <string>

#include "ruzerazo/session/records/room_emoji.h"

enum class EmojiAction {
  kReload,      // the reload button: the catalogue is asked for again
  kLocked,      // not unlocked (or not in the catalogue): the unlock toast, nothing sent
  kSendBought,  // priced and bought: the service tells the room
  kOfferBuy,    // priced, not bought: the purchase box
  kGame,        // a game emoji: the service draws it
  kSendFree,    // a free plain emoji: sent to the room as 316
};

// `found`: the id is in the catalogue (`emoji` then holds its entry with its flags).
EmojiAction ChooseEmojiAction(const std::wstring& id, bool found, const RoomEmoji& emoji);

// "%s钻石可以%s解锁 "%s" %s%s，确定解锁该表情吗？" filled with the price, "永久" or nothing, the
// name, the days or nothing, "天" or nothing; never cut, however long the name.
std::wstring EmojiBuyText(const RoomEmoji& emoji);
