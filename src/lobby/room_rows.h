// RoomRows: the rooms of one lobby tab's list and the rows that show them. The list makes the
// rows in view only (a tab of 200 rooms makes about twenty) and a new reply fills again only
// the rows whose room changed. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "login/records/room_info.h"
#include "platform/ui/controls/row_factory.h"

class RuzeRazoListItem;

class RoomRows : public ui::RowFactory {
 public:
  // Makes an empty row, ready to be filled (its skin loaded, its parts found).
  using RowMaker = std::function<RuzeRazoListItem*()>;
  explicit RoomRows(RowMaker make_row) : make_row_(std::move(make_row)) {}

  void SetRooms(std::vector<RoomInfo> rooms) { rooms_ = std::move(rooms); }
  const std::vector<RoomInfo>& rooms() const { return rooms_; }

  size_t GetRowCount() const override { return rooms_.size(); }
  int GetRowHeight() const override;
  ui::Control* MakeRow() override;
  void FillRow(ui::Control* row, size_t index) override;

  // Whether a row showing `a` shows the same as one showing `b`.
  static bool SameLook(const RoomInfo& a, const RoomInfo& b);

 private:
  RowMaker make_row_;
  std::vector<RoomInfo> rooms_;
};
