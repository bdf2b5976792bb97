// OnlineMemberRows: the room window's online list made on demand. The members stay in their
// list order in OnlineMembers; the list makes the rows in view only (a room of a thousand
// members makes a few dozen), and a row is filled again only when the member it shows changed.
// UI thread only.
#pragma once

#include <functional>

#include "platform/ui/controls/row_factory.h"
#include "ruzerazo/window/online_members.h"

class MemberItem;

class OnlineMemberRows : public ui::RowFactory {
 public:
  // Makes an empty online row, its skin loaded and its callbacks set.
  using RowMaker = std::function<MemberItem*()>;
  OnlineMemberRows(const OnlineMembers& members, RowMaker make_row)
      : members_(members), make_row_(std::move(make_row)) {}

  size_t GetRowCount() const override { return members_.size(); }
  int GetRowHeight() const override;
  ui::Control* MakeRow() override;
  // The member's record when it changed, else only the marks and buttons (roles change
  // without the record).
  void FillRow(ui::Control* row, size_t index) override;

  // Whether a row showing `a` shows the same as one showing `b`.
  static bool SameLook(const RoomMember& a, const RoomMember& b);

 private:
  const OnlineMembers& members_;
  RowMaker make_row_;
};
