// EmojiManager: the room emoji catalogue and the user's allowance. The catalogue lives in
// AppContext (one for all rooms); the manager keeps the allowance (how many of the emojis that
// need unlocking the user may use today, which priced ones he bought) and hands the emoji panel
// the catalogue with each entry marked usable or not. One per process, held by the room session.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "ruzerazo/session/records/room_emoji.h"

// The catalogue `catalogue` with `unlocked` and `bought` set: every emoji whose need_unlock is
// "0" is unlocked, and of the others the first `emoji_count` in catalogue order; a priced
// emoji is bought when its id is in `bought_ids`.
std::vector<RoomEmoji> MarkUsableEmojis(std::vector<RoomEmoji> catalogue, int emoji_count,
                                        const std::vector<std::string>& bought_ids);

class EmojiManager : public nbase::SupportWeakCallback {
 public:
  EmojiManager();
  ~EmojiManager() override;

  // Fetches the catalogue into AppContext (api::GetRoomEmojis).
  void FetchEmojis();
  // Fetches the allowance (api::GetRoomEmojiCount).
  void FetchEmojiCount();

  // AppContext's catalogue with the usable marks of the allowance in force.
  void GetEmojiList(std::vector<RoomEmoji>& list) const;
  // The marked entry whose id equals `id`, or a default RoomEmoji.
  void FindEmoji(RoomEmoji& emoji, const std::string& id) const;

  // The reply handlers (HTTP transport thread).
  void OnGetRoomEmojis(bool ok, int response_code, const std::string& reply);
  void OnGetRoomEmojiCount(bool ok, int response_code, const std::string& reply);

  // The allowance as the last reply left it.
  std::string get_new_emoji() const;
  int emoji_count() const;
  std::vector<std::string> bought_emoji_ids() const;

 private:
  // The replies write on the transport thread while the UI thread reads.
  mutable std::mutex lock_;
  std::string get_new_emoji_ = "0";
  int emoji_count_ = 0;
  // The "emojiId"s of the last allowance reply's "buyEmojis", each once, in reply order.
  std::vector<std::string> bought_emoji_ids_;
};
