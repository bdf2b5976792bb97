/*
 * Works out trimming, the elapsed-time label and each list's follow-up from plain numbers.
 */
#include "ruzerazo/window/message_lists_state.h"

#include <cstdio>

namespace message_lists {

// 51 rows lose 25 and leave 26; 50 lose none.
size_t RowsToTrim(size_t rows) { return rows > kMaxRowsBeforeTrim ? kRowsTrimmed : 0; }

std::wstring ElapsedText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const long long hours = seconds / 3600;
  // 3725 seconds give 1 hour and 2 minutes; the rest is dropped.
  const long long minutes = (seconds - hours * 3600) / 60;
  wchar_t text[64];
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"开启时长：%02lld小时%02lld分钟", hours, minutes);
  return text;
}

}  // namespace message_lists

UnreadCounters::FollowUp UnreadCounters::After(MsgList list, bool was_at_end, bool force_to_end) {
  if (was_at_end || force_to_end) {
    Reset(list);
    return {true, 0};
  }
  return {false, Get(list)};
}
