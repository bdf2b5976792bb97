// The room window's four message lists as plain state: how long a list may grow, the unread
// counters, what each list does after a slice of items (scroll to its end, or show its
// new-message tip), and the elapsed-time label.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class MsgList { kAll = 0, kReward = 1, kJinchu = 2, kChat = 3 };
inline constexpr size_t kMsgListCount = 4;

namespace message_lists {

// A list above 50 rows loses its 25 oldest before the next row goes in.
inline constexpr size_t kMaxRowsBeforeTrim = 50;
inline constexpr size_t kRowsTrimmed = 25;
size_t RowsToTrim(size_t rows);

// "开启时长：%02d小时%02d分钟" of the seconds spent in the room.
std::wstring ElapsedText(int64_t seconds);

}  // namespace message_lists

// The counters of rows added to each list since the user last saw its end.
class UnreadCounters {
 public:
  void Add(MsgList list, int rows = 1) { counts_[Index(list)] += rows; }
  void Reset(MsgList list) { counts_[Index(list)] = 0; }
  int Get(MsgList list) const { return counts_[Index(list)]; }

  // What a list does after handled items: scrolled to its end (its counter back to 0) when it
  // was at its end before them or one of them forces it; else its tip shows the counter.
  struct FollowUp {
    bool scroll_to_end = false;
    int tip_count = 0;
  };
  FollowUp After(MsgList list, bool was_at_end, bool force_to_end);

 private:
  static size_t Index(MsgList list) { return static_cast<size_t>(list); }
  std::array<int, kMsgListCount> counts_{};
};
