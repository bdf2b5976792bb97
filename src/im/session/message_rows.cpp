#include "im/session/message_rows.h"

namespace session {

bool MessageRows::PushFront(ShownMessage row) {
  if (serial_of_.count(row.msg.client_msg_id_)) return false;
  row.revision = next_revision_++;
  --first_serial_;
  serial_of_[row.msg.client_msg_id_] = first_serial_;
  rows_.push_front(std::move(row));
  return true;
}

bool MessageRows::PushBack(ShownMessage row) {
  if (serial_of_.count(row.msg.client_msg_id_)) return false;
  row.revision = next_revision_++;
  serial_of_[row.msg.client_msg_id_] = first_serial_ + static_cast<int64_t>(rows_.size());
  rows_.push_back(std::move(row));
  return true;
}

std::optional<size_t> MessageRows::Find(const std::string& client_msg_id) const {
  const auto it = serial_of_.find(client_msg_id);
  if (it == serial_of_.end()) return std::nullopt;
  return static_cast<size_t>(it->second - first_serial_);
}

void MessageRows::Change(size_t index, const std::function<void(ShownMessage&)>& change) {
  if (index >= rows_.size()) return;
  ShownMessage& row = rows_[index];
  change(row);
  row.revision = next_revision_++;
}

void MessageRows::Erase(size_t index) {
  if (index >= rows_.size()) return;
  serial_of_.erase(rows_[index].msg.client_msg_id_);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  // The rows after it move up by one.
  for (size_t i = index; i < rows_.size(); ++i) {
    serial_of_[rows_[i].msg.client_msg_id_] = first_serial_ + static_cast<int64_t>(i);
  }
}

}  // namespace session
