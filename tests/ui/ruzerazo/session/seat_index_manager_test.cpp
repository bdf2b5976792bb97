// Seat reservations: what is reserved, what a release erases, and which online-member row's
// seat button it refreshes, later on the UI thread and never after the manager is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

// The room window's side: its "online_list" and the rows whose button was refreshed.
class FakeRoomWindow : public SeatIndexOwner {
 public:
  ui::Box* GetOnlineMemberList() override { return has_list ? &list : nullptr; }
  void UpdateShangmaiButton(ui::Control* member_row) override { refreshed.push_back(member_row); }

  ui::Control* AddRow(const std::string& token) {
    auto* row = new ui::ListContainerElement();
    row->SetName(nbase::UTF8ToWide(token));
    list.Add(row);
    return row;
  }

  bool has_list = true;
  ui::ListBox list;
  std::vector<ui::Control*> refreshed;
};

class SeatIndexManagerTest : public testing::Test {
 protected:
  FakeRoomWindow window_;
  std::unique_ptr<SeatIndexManager> seats_ = std::make_unique<SeatIndexManager>(&window_);
};

TEST_F(SeatIndexManagerTest, ReservationsAnswerByIndexAndByExactToken) {
  EXPECT_FALSE(seats_->HasIndex(0));
  EXPECT_FALSE(seats_->HasToken(""));
  seats_->Reserve(3, "tok-a");
  seats_->Reserve(5, "tok-a");  // one token may hold two seats
  EXPECT_TRUE(seats_->HasIndex(3));
  EXPECT_TRUE(seats_->HasIndex(5));
  EXPECT_FALSE(seats_->HasIndex(4));
  EXPECT_TRUE(seats_->HasToken("tok-a"));
  for (const char* other : {"tok-", "tok-a ", "TOK-A", ""}) EXPECT_FALSE(seats_->HasToken(other)) << other;
  seats_->Reserve(3, "tok-b");  // one token per index
  EXPECT_TRUE(seats_->HasToken("tok-b"));
  EXPECT_EQ(seats_->reservations().size(), 2u);
  seats_->Reserve(7, "");
  EXPECT_TRUE(seats_->HasToken("")) << "only when a reservation holds the empty text";
}

TEST_F(SeatIndexManagerTest, ReleaseErasesTheIndexAndRefreshesTheFirstRowOfTheGivenTokenLater) {
  window_.AddRow("other");
  ui::Control* first = window_.AddRow("tok-a");
  window_.AddRow("tok-a");  // a second row of the same token is left alone
  seats_->Reserve(2, "tok-a");
  seats_->Reserve(4, "tok-c");

  // The token need not be the one the index held: the argument alone picks the row.
  seats_->Release(4, "tok-a");
  EXPECT_FALSE(seats_->HasIndex(4));
  EXPECT_TRUE(seats_->HasIndex(2));
  EXPECT_TRUE(window_.refreshed.empty()) << "the refresh is posted, not run at once";
  shell_ui_test::Flush();
  EXPECT_EQ(window_.refreshed, std::vector<ui::Control*>{first});

  // No reservation and an empty token: nothing at all.
  window_.refreshed.clear();
  seats_->Release(6, "");
  shell_ui_test::Flush();
  EXPECT_TRUE(window_.refreshed.empty());
  EXPECT_EQ(seats_->reservations().size(), 1u);

  // No reservation but a token: the refresh still runs.
  seats_->Release(6, "tok-a");
  shell_ui_test::Flush();
  EXPECT_EQ(window_.refreshed.size(), 1u);

  // An empty token erases without refreshing.
  window_.refreshed.clear();
  seats_->Release(2, "");
  shell_ui_test::Flush();
  EXPECT_TRUE(seats_->reservations().empty());
  EXPECT_TRUE(window_.refreshed.empty());
}

TEST_F(SeatIndexManagerTest, NoRowNoListOrNoOwnerChangeNothing) {
  window_.AddRow("tok-a");
  seats_->Release(1, "tok-missing");
  window_.has_list = false;
  seats_->Release(1, "tok-a");
  shell_ui_test::Flush();
  EXPECT_TRUE(window_.refreshed.empty());

  SeatIndexManager without_owner(nullptr);
  without_owner.Reserve(1, "tok-a");
  without_owner.Release(1, "tok-a");
  EXPECT_FALSE(without_owner.HasIndex(1));
  shell_ui_test::Flush();
}

TEST_F(SeatIndexManagerTest, ARefreshQueuedWhenTheWindowClosesDoesNothing) {
  window_.AddRow("tok-a");
  seats_->Release(0, "tok-a");
  seats_.reset();  // the room window and its reservations go before the UI loop runs the task
  shell_ui_test::Flush();
  EXPECT_TRUE(window_.refreshed.empty());
}

}  // namespace
