// The account's message store: messages once per client id, by session and time; sessions and
// unread counts; receipts and the sync point; the users' data by kind; one transaction per
// burst; the page codec's key; a file that cannot be read is left alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/talk/msg_store.h"
#include "scoped_temp_dir.h"

namespace {

namespace talk = im_talk;
using nim_sdk::MsgStore;

constexpr char kKey[] = "0123456789abcdef0123456789abcdef";
// A message the program marked deleted (the wrapper's status 3): still in the log.
constexpr int kStatusDeleted = 3;

// Makes a message with the fields these tests look at. The id is the client id the store tells
// messages apart by, so a test must vary it to get separate rows. Status is unread unless given.
Json::Value Msg(const std::string& id, const std::string& session, std::int64_t time,
                int status = kNIMMsgLogStatusUnread, const std::string& body = "text") {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgTalkId] = session;
  msg[talk::kMsgToType] = 0;
  msg[talk::kMsgTime] = Json::Int64(time);
  msg[talk::kMsgLogStatus] = status;
  msg[talk::kMsgBody] = body;
  return msg;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows of a table as another connection sees them (plain file only).
int CountFromOutside(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // No waiting for a lock: if the store's connection blocks the read, the count fails at once
  // instead of holding up the test.
  sqlite3_busy_timeout(db, 0);
  sqlite3_stmt* stmt = nullptr;
  // Stays -1 when the file, the table or the read fails, so a failure is not taken for an empty
  // table.
  int count = -1;
  const std::string sql = std::string("SELECT count(*) FROM ") + table;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    count = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

class MsgStoreTest : public testing::Test {
 protected:
  std::string Path() const { return (std::filesystem::path(dir_.path()) / "msg.db").string(); }
  // Declared before store_ and so destroyed after it: the store is gone before its directory is.
  ScopedTempDir dir_;
  MsgStore store_;
};

TEST_F(MsgStoreTest, MessagesAreKeptOncePerClientIdAndPagedNewestFirst) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  for (int i = 1; i <= 25; ++i) {
    EXPECT_TRUE(store_.AddMessage(Msg("m" + std::to_string(i), "peer", 1000 + i)));
  }
  EXPECT_TRUE(store_.AddMessage(Msg("other", "someone", 5000)));
  // The refused copy changes neither the body nor the time. With time 9999 taken over, m3 and not
  // m25 would lead the first page below.
  EXPECT_FALSE(store_.AddMessage(Msg("m3", "peer", 9999, 6, "changed"))) << "once per client id";
  EXPECT_EQ(store_.FindMessage("m3")->get(talk::kMsgBody, "").asString(), "text");

  const auto page1 = store_.QueryMessages("peer", 20, 0);
  ASSERT_EQ(page1.size(), 20u);
  EXPECT_EQ(page1.front()[talk::kMsgClientId].asString(), "m25");
  EXPECT_EQ(page1.back()[talk::kMsgClientId].asString(), "m6");
  // The last argument is an upper bound in time that is itself left out, and 0 means no bound.
  // Page one ends with m6 at 1006, so this asks for what is older than 1006: m5 down to m1.
  const auto page2 = store_.QueryMessages("peer", 20, page1.back()[talk::kMsgTime].asInt64());
  ASSERT_EQ(page2.size(), 5u);
  EXPECT_EQ(page2.back()[talk::kMsgClientId].asString(), "m1");
  // m1, the oldest, has time 1001, and the bound leaves it out.
  EXPECT_TRUE(store_.QueryMessages("peer", 20, 1001).empty());
  EXPECT_TRUE(store_.QueryMessages("nobody", 20, 0).empty());
  EXPECT_TRUE(store_.QueryMessages("peer", 0, 0).empty());
}

TEST_F(MsgStoreTest, StatusesChangeOneByOneOrUpToATime) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  for (int i = 1; i <= 3; ++i)
    store_.AddMessage(Msg("s" + std::to_string(i), "peer", 100 * i, kNIMMsgLogStatusSending));
  store_.SetStatus("s1", kNIMMsgLogStatusSent, 150);
  store_.SetStatus("s2", kNIMMsgLogStatusSent);
  store_.SetStatus("s3", kNIMMsgLogStatusSendFailed);
  EXPECT_EQ((*store_.FindMessage("s1"))[talk::kMsgTime].asInt64(), 150) << "the server's time";
  EXPECT_EQ((*store_.FindMessage("s2"))[talk::kMsgTime].asInt64(), 200) << "0 keeps the time";
  // Here the time limit is included: s1, now at 150, and s2 at 200 both change. s3 has another
  // status and a later time. The result is the number of messages changed.
  EXPECT_EQ(store_.ChangeStatuses("peer", kNIMMsgLogStatusSent, kNIMMsgLogStatusReceipt, 200), 2);
  EXPECT_EQ((*store_.FindMessage("s2"))[talk::kMsgLogStatus].asInt(), kNIMMsgLogStatusReceipt);
  EXPECT_EQ((*store_.FindMessage("s3"))[talk::kMsgLogStatus].asInt(), kNIMMsgLogStatusSendFailed);
  EXPECT_TRUE(store_.DeleteMessage("s3"));
  // Deleting returns whether there was something to delete, so the second call gives false.
  EXPECT_FALSE(store_.DeleteMessage("s3"));
  EXPECT_FALSE(store_.FindMessage("s3"));
}

// The recent sessions' last messages in one query: for every id asked, the answer the one-by-one
// lookup gives (a changed status and time included), nothing for a deleted message, a session
// left without one ("") or an unknown id, each message once.
TEST_F(MsgStoreTest, ManyMessagesAreFoundAtOnceAsOneByOne) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  // The last id holds a double quote and characters outside ASCII, so an id put into a query or a
  // list without proper quoting would not be found.
  for (const auto& msg : {Msg("a1", "ann", 100), Msg("a2", "ann", 300), Msg("b1", "bob", 200, kNIMMsgLogStatusSending),
                          Msg("c1", "cat", 400), Msg("d1", "dan", 500, kStatusDeleted),
                          Msg("引号\"id", "eve", 600)}) {
    store_.AddMessage(msg);
    store_.TouchSession(msg, true);
  }
  store_.SetStatus("b1", kNIMMsgLogStatusSent, 250);
  ASSERT_TRUE(store_.DeleteMessage("a2"));
  ASSERT_TRUE(store_.DeleteMessage("c1"));
  // The session itself still exists after its only message is deleted, so a row comes back, with a
  // null last message.
  ASSERT_TRUE(store_.RefreshSession("cat")->last_msg.isNull()) << "cat has no message left";
  // a2 and c1 are deleted, "" and nobody were never stored, and a1 is asked twice. That leaves a1,
  // b1, d1 and the quoted id, the 4 expected below.
  const std::vector<std::string> asked = {"a1", "a2", "b1", "c1", "", "d1", "nobody", "a1", "引号\"id"};

  std::map<std::string, Json::Value> found;
  for (const Json::Value& msg : store_.FindMessages(asked)) {
    // emplace reports false when the id is already in the map, which is how a message returned
    // twice is noticed.
    EXPECT_TRUE(found.emplace(msg[talk::kMsgClientId].asString(), msg).second) << "once: " << msg;
  }
  // Uses FindMessage as the measure: both ways must agree on whether a message exists and on its
  // whole content.
  for (const std::string& id : asked) {
    const auto one = store_.FindMessage(id);
    const auto it = found.find(id);
    ASSERT_EQ(one.has_value(), it != found.end()) << "id " << id;
    if (one) EXPECT_EQ(*one, it->second) << "id " << id;
  }
  EXPECT_EQ(found.size(), 4u);
  EXPECT_EQ(found["b1"][talk::kMsgTime].asInt64(), 250);
  EXPECT_EQ(found["d1"][talk::kMsgLogStatus].asInt(), kStatusDeleted);
  EXPECT_TRUE(store_.FindMessages({}).empty());

  // A login's hundreds of sessions: one query, whatever the count of ids.
  std::vector<std::string> many;
  for (int i = 0; i < 1500; ++i) {
    const std::string id = "m" + std::to_string(i);
    // Every third id is stored, 0, 3 and so on up to 1497, which makes the 500 found out of 1500
    // asked.
    if (i % 3 == 0) store_.AddMessage(Msg(id, "peer" + std::to_string(i), 1000 + i));
    many.push_back(id);
  }
  EXPECT_EQ(store_.FindMessages(many).size(), 500u);
}

TEST_F(MsgStoreTest, SessionsFollowTheirLastMessageAndCountUnread) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  const auto a1 = Msg("a1", "ann", 100);
  const auto a2 = Msg("a2", "ann", 300);
  const auto late = Msg("a0", "ann", 50);  // an older one arriving late stays behind
  const auto b1 = Msg("b1", "bob", 200, kNIMMsgLogStatusSent);
  for (const auto* msg : {&a1, &a2, &late}) {
    store_.AddMessage(*msg);
    // The flag says whether the message counts as unread. All three of ann's do, the late one
    // included, although it does not become the last message.
    store_.TouchSession(*msg, true);
  }
  store_.AddMessage(b1);
  const auto bob = store_.TouchSession(b1, false);
  EXPECT_EQ(bob.unread, 0);
  auto sessions = store_.Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].id, "ann") << "the latest first";
  EXPECT_EQ(sessions[0].unread, 3);
  EXPECT_EQ(sessions[0].last_msg[talk::kMsgClientId].asString(), "a2");
  EXPECT_EQ(store_.TotalUnread(), 3);

  EXPECT_TRUE(store_.DeleteMessage("a2"));
  // a1 at 100 is the newest left, ahead of a0 at 50. The last message is looked up again in the
  // log, not just cleared.
  EXPECT_EQ(store_.RefreshSession("ann")->last_msg[talk::kMsgClientId].asString(), "a1");
  EXPECT_TRUE(store_.SetUnreadZero("ann"));
  EXPECT_FALSE(store_.SetUnreadZero("nobody"));
  EXPECT_EQ(store_.TotalUnread(), 0);
  // Clearing the count also marks the session's stored messages as read.
  EXPECT_EQ((*store_.FindMessage("a1"))[talk::kMsgLogStatus].asInt(), kNIMMsgLogStatusRead);
  EXPECT_TRUE(store_.DeleteSession("bob"));
  EXPECT_FALSE(store_.DeleteSession("bob"));
  EXPECT_TRUE(store_.FindMessage("b1")) << "the log keeps a removed session's messages";
  ASSERT_EQ(store_.Sessions().size(), 1u);
}

// A page of messages put on their sessions at once leaves them as each in turn does: unread
// added up, the newest the last (the later of equal times), an older one behind a session's
// newer last message, a session seen before the page kept where it is.
TEST_F(MsgStoreTest, APageOnItsSessionsAtOnceLeavesThemAsEachInTurn) {
  // Both runs put these on their sessions one at a time, so the page always meets a cat and an ann
  // that already exist.
  const std::vector<Json::Value> before = {Msg("c9", "cat", 900), Msg("a0", "ann", 10, kNIMMsgLogStatusRead)};
  // Expected by hand: ann gets four unread and keeps a3, which ties with a2 at 300 but comes
  // later. bob gets one, as b1 is merely sent, and b2 wins the tie at 200. cat goes from 1 to 2
  // but keeps c9, since 900 is later than 800. dan has none. The total is 4 + 1 + 2 + 0 = 7.
  const std::vector<Json::Value> page = {
      Msg("a1", "ann", 100),  Msg("b1", "bob", 200, kNIMMsgLogStatusSent), Msg("a2", "ann", 300),
      Msg("a3", "ann", 300),  Msg("a-late", "ann", 50),                    Msg("c1", "cat", 800),
      Msg("b2", "bob", 200),  Msg("d1", "dan", 400, kNIMMsgLogStatusRead)};
  const auto unread = [](const Json::Value& msg) {
    return msg[talk::kMsgLogStatus].asInt() == kNIMMsgLogStatusUnread;
  };
  // Fills a new store in a new directory on each call, so the two runs share nothing, and returns
  // the sessions as lines of text that are easy to compare and to read in a failure.
  const auto stored = [&](bool at_once) {
    ScopedTempDir dir;
    MsgStore store;
    EXPECT_TRUE(store.Open((std::filesystem::path(dir.path()) / "msg.db").string(), kKey));
    for (const auto& msg : before) {
      store.AddMessage(msg);
      store.BumpSession(msg, unread(msg));
    }
    std::vector<MsgStore::Bump> bumps;
    for (const auto& msg : page) {
      store.AddMessage(msg);
      // A bump holds a pointer to the message, so page must stay unchanged and alive until
      // BumpSessions has run.
      if (at_once) bumps.push_back({&msg, unread(msg)});
      else store.BumpSession(msg, unread(msg));
    }
    if (at_once) store.BumpSessions(bumps);
    EXPECT_TRUE(store.Commit());
    std::vector<std::string> rows;
    for (const auto& row : store.Sessions()) {
      rows.push_back(row.id + " type " + std::to_string(row.type) + " unread " + std::to_string(row.unread) +
                     " time " + std::to_string(row.time) + " last " + row.last_msg[talk::kMsgClientId].asString());
    }
    rows.push_back("total " + std::to_string(store.TotalUnread()));
    return rows;
  };
  const auto each = stored(false);
  // The run one by one is checked against fixed lines first. Comparing just the two runs would
  // miss a mistake they have in common.
  EXPECT_EQ(each, (std::vector<std::string>{"cat type 0 unread 2 time 900 last c9", "dan type 0 unread 0 time 400 last d1",
                                            "ann type 0 unread 4 time 300 last a3",
                                            "bob type 0 unread 1 time 200 last b2", "total 7"}));
  EXPECT_EQ(stored(true), each);
}

TEST_F(MsgStoreTest, ReceiptsAndTheSyncPointOnlyMoveForward) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  store_.SetReceiptReadByPeer("ann", 500);
  // An earlier time is ignored, so the value stays at 500. The same holds for the sync point
  // below.
  store_.SetReceiptReadByPeer("ann", 400);
  store_.SetReceiptSent("ann", 300);
  EXPECT_EQ(store_.Receipts("ann").read_by_peer, 500);
  EXPECT_EQ(store_.Receipts("ann").sent, 300);
  EXPECT_EQ(store_.Receipts("bob").read_by_peer, 0);
  EXPECT_EQ(store_.SyncPoint(), 0);
  store_.AdvanceSyncPoint(900);
  store_.AdvanceSyncPoint(700);
  EXPECT_EQ(store_.SyncPoint(), 900);
  // Asking for bob's receipts gave zeros but made no entry for him; ann's two times share one.
  EXPECT_EQ(store_.AllReceipts().size(), 1u);
}

TEST_F(MsgStoreTest, UserDataIsKeptByKindAndAListSyncedEmptyCountsAsSynced) {
  ASSERT_TRUE(store_.Open(Path(), kKey));
  EXPECT_FALSE(store_.UserDataSynced("team"));
  Json::Value card(Json::objectValue);
  card["accid"] = "ann";
  card["name"] = "安";
  store_.PutUserData("card", "ann", card);
  EXPECT_FALSE(store_.UserDataSynced("card")) << "one card is no synced list";
  // Replacing with an empty list still records that the list was synced, which an empty result
  // from UserData alone could not show.
  store_.ReplaceUserData("team", {});
  EXPECT_TRUE(store_.UserDataSynced("team"));
  EXPECT_TRUE(store_.UserData("team").empty());
  Json::Value team(Json::objectValue);
  team["tid"] = "6000001";
  store_.ReplaceUserData("team", {{"6000001", team}, {"6000002", team}});
  // The second list lacks 6000002, so that team must be gone afterwards; a merge would leave two.
  store_.ReplaceUserData("team", {{"6000001", team}});
  // Deleting an unknown id must leave the kind's other entries alone; ann's card is checked after
  // reopening.
  store_.DeleteUserData("card", "nobody");
  // Closing and opening again makes the checks below read from the file, the synced mark included.
  store_.Close();

  ASSERT_TRUE(store_.Open(Path(), kKey));
  EXPECT_EQ(store_.UserData("team").size(), 1u) << "a new list replaces the old one";
  EXPECT_TRUE(store_.UserDataSynced("team"));
  ASSERT_EQ(store_.UserData("card").size(), 1u);
  EXPECT_EQ(store_.UserData("card").at("ann")["name"].asString(), "安");
  store_.DeleteUserData("card", "ann");
  EXPECT_TRUE(store_.UserData("card").empty());
  EXPECT_TRUE(store_.UserData("relation").empty());
}

TEST_F(MsgStoreTest, ABurstIsWrittenAtItsCommitAndTheFileIsEncrypted) {
  // Plain first, to watch the transaction from another connection.
  ASSERT_TRUE(store_.Open(Path(), ""));
  for (int i = 0; i < 10; ++i) store_.AddMessage(Msg("p" + std::to_string(i), "peer", 10 + i));
  EXPECT_TRUE(store_.InTransaction());
  // 0 and not -1: the table already exists for other connections and can be read while the burst
  // is open. Only its rows are held back.
  EXPECT_EQ(CountFromOutside(Path(), "messages"), 0) << "nothing before the burst ends";
  store_.Commit();
  EXPECT_FALSE(store_.InTransaction());
  EXPECT_EQ(CountFromOutside(Path(), "messages"), 10);
  store_.Close();

  const std::string keyed = (std::filesystem::path(dir_.path()) / "keyed.db").string();
  ASSERT_TRUE(store_.Open(keyed, kKey));
  store_.AddMessage(Msg("secret", "peer", 1, kNIMMsgLogStatusUnread, "a secret body"));
  // No Commit was called, yet the message is found after reopening, so Close also has to write a
  // burst that is still open.
  store_.Close();
  const std::string bytes = ReadFile(keyed);
  EXPECT_EQ(bytes.find("a secret body"), std::string::npos);
  // A plain SQLite file begins with this text, so its absence shows that the header is encrypted
  // along with the content.
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  ASSERT_TRUE(store_.Open(keyed, kKey));
  EXPECT_TRUE(store_.FindMessage("secret"));
  store_.Close();

  // Another key cannot read it: the file is left as it was, the store runs in memory.
  EXPECT_FALSE(store_.Open(keyed, "ffffffffffffffffffffffffffffffff"));
  EXPECT_TRUE(store_.IsOpen());
  EXPECT_TRUE(store_.AddMessage(Msg("memory", "peer", 2)));
  store_.Close();
  // Compared byte by byte with the copy read before the wrong key was tried, so even a changed
  // header would be noticed.
  EXPECT_EQ(ReadFile(keyed), bytes);
}

TEST_F(MsgStoreTest, AFileThatIsNoDatabaseIsLeftAlone) {
  const std::string junk(4096, '\x11');
  { std::ofstream(Path(), std::ios::binary) << junk; }
  EXPECT_FALSE(store_.Open(Path(), kKey));
  EXPECT_TRUE(store_.AddMessage(Msg("x", "peer", 1)));
  EXPECT_EQ(store_.QueryMessages("peer", 5, 0).size(), 1u);
  // The store still reports the path it was asked to open, although its messages are now kept in
  // memory, so path() does not tell the two states apart.
  EXPECT_EQ(store_.path(), Path());
  store_.Close();
  // Read after Close, so a write made while closing would show as well.
  EXPECT_EQ(ReadFile(Path()), junk);
}

}  // namespace
