// session::BubbleRows: the row factory of a conversation's message list: a bubble of the
// message's kind and side for each row in view, filled from the conversation's MessageRows. A
// bubble scrolled out shows another message of its kind next; a bubble whose message has not
// changed since it was filled is not filled again. Rows vary in height: the list measures each
// made bubble (a text by its rich edit's measure on a copy of the text), and rows never made
// count at an estimate by their kind and length. UI thread only.
#pragma once

#include <string>

#include "im/session/message_rows.h"
#include "platform/ui/controls/row_factory.h"

namespace session {

class BubbleRows : public ui::RowFactory {
 public:
  // `rows` outlives the factory (both belong to the conversation).
  BubbleRows(const MessageRows* rows, std::string session_id, nim::NIMSessionType type);

  size_t GetRowCount() const override { return rows_->size(); }
  int GetRowHeight() const override;
  void FillRow(ui::Control* row, size_t index) override;
  int GetRowKind(size_t index) const override;
  ui::Control* MakeRowOfKind(int kind) override;
  bool HasVaryingHeights() const override { return true; }
  int EstimateRowHeight(size_t index, int width) const override;

 private:
  const MessageRows* rows_;
  std::string session_id_;
  nim::NIMSessionType type_;
};

}  // namespace session
