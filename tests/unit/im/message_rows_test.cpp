// The conversation's message rows: older messages go on top, newer below, a repeated id is
// refused, each id is found at its place after any mix of additions at both ends and removals,
// and every change gives the row a new revision (what tells a made bubble to fill again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im/session/message_rows.h"

namespace {

session::ShownMessage Row(const std::string& id) {
  session::ShownMessage row;
  row.msg.client_msg_id_ = id;
  return row;
}

std::vector<std::string> Ids(const session::MessageRows& rows) {
  std::vector<std::string> ids;
  for (const session::ShownMessage& row : rows) ids.push_back(row.msg.client_msg_id_);
  return ids;
}

// Every row is found where it stands.
void ExpectFound(const session::MessageRows& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto found = rows.Find(rows.at(i).msg.client_msg_id_);
    ASSERT_TRUE(found.has_value()) << i;
    EXPECT_EQ(*found, i);
  }
}

TEST(MessageRowsTest, RowsGoOnTopOrBelowAndAreFoundWhereTheyStandAfterRemovals) {
  session::MessageRows rows;
  EXPECT_TRUE(rows.PushBack(Row("b")));
  EXPECT_TRUE(rows.PushFront(Row("a")));
  EXPECT_TRUE(rows.PushBack(Row("c")));
  EXPECT_TRUE(rows.PushFront(Row("z")));
  EXPECT_FALSE(rows.PushBack(Row("a"))) << "shown already";
  EXPECT_FALSE(rows.PushFront(Row("c")));
  EXPECT_EQ(Ids(rows), (std::vector<std::string>{"z", "a", "b", "c"}));
  ExpectFound(rows);

  const struct {
    size_t erase;
    std::vector<std::string> left;
  } removals[] = {{1, {"z", "b", "c"}}, {2, {"z", "b"}}, {0, {"b"}}};
  for (const auto& r : removals) {
    const std::string gone = rows.at(r.erase).msg.client_msg_id_;
    rows.Erase(r.erase);
    EXPECT_EQ(Ids(rows), r.left);
    EXPECT_FALSE(rows.Find(gone).has_value()) << gone;
    ExpectFound(rows);
  }
  // A removed id may come back; both ends still work.
  EXPECT_TRUE(rows.PushFront(Row("a")));
  EXPECT_TRUE(rows.PushBack(Row("z")));
  EXPECT_EQ(Ids(rows), (std::vector<std::string>{"a", "b", "z"}));
  ExpectFound(rows);
  EXPECT_FALSE(rows.Find("nobody").has_value());
}

TEST(MessageRowsTest, EveryChangeGivesTheRowANewRevision) {
  session::MessageRows rows;
  rows.PushBack(Row("a"));
  rows.PushBack(Row("b"));
  EXPECT_NE(rows.at(0).revision, rows.at(1).revision);
  const uint64_t before = rows.at(0).revision;
  rows.Change(0, [](session::ShownMessage& row) { row.read_mark = true; });
  EXPECT_TRUE(rows.at(0).read_mark);
  EXPECT_NE(rows.at(0).revision, before);
  EXPECT_NE(rows.at(0).revision, rows.at(1).revision);
  rows.Change(5, [](session::ShownMessage& row) { row.read_mark = true; });  // none there: nothing
  EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
