// session::MessageRows: the messages a conversation shows, oldest first, each with what its
// bubble shows beside the message (the side, the time label, the read mark). The conversation's
// list makes bubbles only for the rows in view and fills them from here (bubble_rows.h).
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "im/session/bubbles/bubble_rules.h"
#include "platform/nim/wrapper/nim_talk.h"

namespace session {

struct ShownMessage {
  nim::IMMessage msg;
  nim_comp::BubbleKind kind = nim_comp::BubbleKind::kUnknown;
  bool on_right = false;
  bool show_time = false;
  // The one read mark of the conversation stands on this message.
  bool read_mark = false;
  // Changes with every change of the row: a bubble showing another revision is filled again.
  uint64_t revision = 0;
};

class MessageRows {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const ShownMessage& at(size_t index) const { return rows_[index]; }
  const ShownMessage& front() const { return rows_.front(); }
  const ShownMessage& back() const { return rows_.back(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

  // Adds an older message above the others, or a newer one below; false for a message
  // whose client id is shown already.
  bool PushFront(ShownMessage row);
  bool PushBack(ShownMessage row);
  // Where the message of that client id stands.
  std::optional<size_t> Find(const std::string& client_msg_id) const;
  // Changes the row; its revision moves on.
  void Change(size_t index, const std::function<void(ShownMessage&)>& change);
  void Erase(size_t index);

 private:
  std::deque<ShownMessage> rows_;
  // Each id's serial number: its index is the serial less the first row's serial.
  std::unordered_map<std::string, int64_t> serial_of_;
  int64_t first_serial_ = 0;
  uint64_t next_revision_ = 1;
};

}  // namespace session
