/*
 * Combines two separately fetched replies into the list the emoji panel uses. One handler puts the
 * catalogue into AppContext, the other stores the allowance in members guarded by lock_. Nothing
 * is marked when a reply arrives: GetEmojiList applies the allowance to a fresh copy of the
 * catalogue on each call, so the two replies may come in either order. Until an allowance has
 * arrived the count is 0 and just the free emojis are unlocked.
 */
#include "ruzerazo/session/emoji_manager.h"

#include <algorithm>
#include <utility>

#include <json/value.h>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "ruzerazo/session/session_keys.h"
#include "ui/http/http_service.h"

namespace {

namespace keys = session_keys;

// Emoji pictures in the download cache.
constexpr HttpResourceType kEmojiResourceType{3};

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::vector<RoomEmoji> MarkUsableEmojis(std::vector<RoomEmoji> catalogue, int emoji_count,
                                        const std::vector<std::string>& bought_ids) {
  // Free emojis do not use up the allowance: each one moves the limit on by one.
  int limit = emoji_count;
  // With emoji_count 2 and the order free, A, B, C, the free one at 0 moves the limit to 3, so A
  // at 1 and B at 2 are unlocked and C at 3 is not.
  for (size_t j = 0; j < catalogue.size(); ++j) {
    RoomEmoji& emoji = catalogue[j];
    const bool free = emoji.need_unlock == keys::kFreeEmoji;
    // The index is made signed so that a negative limit compares as negative; against an unsigned
    // index it would become huge and unlock everything.
    if (static_cast<int64_t>(j) < limit) {
      emoji.unlocked = 1;
      if (free) ++limit;
    } else {
      emoji.unlocked = 0;
    }
    // A free emoji beyond the limit is unlocked as well, but no longer moves the limit.
    if (free) emoji.unlocked = 1;
    // Buying sets its own mark and leaves `unlocked` alone; without a match `bought` keeps the
    // value it came with.
    if (!emoji.emojiPrice.empty() && Contains(bought_ids, emoji.id)) emoji.bought = 1;
  }
  return catalogue;
}

EmojiManager::EmojiManager() = default;

EmojiManager::~EmojiManager() {
  // Replies run on the transport thread: wait for one in progress before the members go.
  CancelWeakCallbacks();
}

void EmojiManager::FetchEmojis() {
  api::GetRoomEmojis(ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    OnGetRoomEmojis(ok, code, reply);
  }));
}

void EmojiManager::FetchEmojiCount() {
  api::GetRoomEmojiCount(ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    OnGetRoomEmojiCount(ok, code, reply);
  }));
}

void EmojiManager::OnGetRoomEmojis(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(keys::kLogGetRoomEmojis) << ok << response_code;
  Json::Value result;
  std::string code;
  std::string msg;
  // A failed reply leaves the earlier catalogue in place.
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  std::vector<RoomEmoji> emojis;
  for (const Json::Value& element : JsonElements(result)) {
    RoomEmoji emoji(element);
    // Both pictures on disk before the panel shows them.
    GetHttpResourcePath(kEmojiResourceType, emoji.id, emoji.gif_url);
    GetHttpResourcePath(kEmojiResourceType, emoji.id, emoji.jpg_url);
    emojis.push_back(std::move(emoji));
  }
  // Handed over after the loop, so a half-read catalogue is never published.
  AppContext::GetInstance()->SetEmojiList(std::move(emojis));
}

void EmojiManager::OnGetRoomEmojiCount(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(keys::kLogGetRoomEmojiCount) << ok << response_code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  std::string get_new_emoji = JsonString(result, keys::kGetNewEmoji);
  const int emoji_count = StringToInt(JsonString(result, keys::kEmojiCount));
  std::vector<std::string> bought;
  for (const Json::Value& element : JsonElements(JsonMember(result, keys::kBuyEmojis))) {
    bought.push_back(JsonString(element, keys::kEmojiId));
  }
  // Compared before the string is moved into the member, since its content cannot be relied on
  // afterwards.
  const bool unlocked_new = get_new_emoji == keys::kNewEmojiUnlocked;
  {
    // The fields change under one lock, so GetEmojiList never pairs the count of one reply with
    // the purchases of another.
    std::lock_guard<std::mutex> guard(lock_);
    get_new_emoji_ = std::move(get_new_emoji);
    emoji_count_ = emoji_count;
    // The reply lists what is held now: a purchase that ran out drops out, so its emoji is
    // offered for sale again instead of being refused (8056) for ever.
    bought_emoji_ids_.clear();
    // Ids 7, 9, 7 are kept as 7, 9.
    for (std::string& id : bought) {
      if (std::find(bought_emoji_ids_.begin(), bought_emoji_ids_.end(), id) == bought_emoji_ids_.end()) {
        bought_emoji_ids_.push_back(std::move(id));
      }
    }
  }
  // Posted after the lock is released, so readers do not wait on the toast.
  if (unlocked_new) PostToast(keys::kNewEmojiToast);
}

void EmojiManager::GetEmojiList(std::vector<RoomEmoji>& list) const {
  // Fetched before locking, so lock_ is not held during the call into AppContext.
  std::vector<RoomEmoji> catalogue = AppContext::GetInstance()->GetEmojiList();
  std::lock_guard<std::mutex> guard(lock_);
  list = MarkUsableEmojis(std::move(catalogue), emoji_count_, bought_emoji_ids_);
}

void EmojiManager::FindEmoji(RoomEmoji& emoji, const std::string& id) const {
  std::vector<RoomEmoji> list;
  GetEmojiList(list);
  auto found = std::find_if(list.begin(), list.end(),
                            [&id](const RoomEmoji& entry) { return entry.id == id; });
  // An unknown id overwrites whatever the caller's object held with a default one.
  emoji = found != list.end() ? *found : RoomEmoji();
}

std::string EmojiManager::get_new_emoji() const {
  // Returned by value: a reference would be read after the lock is gone.
  std::lock_guard<std::mutex> guard(lock_);
  return get_new_emoji_;
}

int EmojiManager::emoji_count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return emoji_count_;
}

std::vector<std::string> EmojiManager::bought_emoji_ids() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bought_emoji_ids_;
}
