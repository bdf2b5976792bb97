// The SDK's one-to-one handlers and the conversations' registry: acknowledgements, status
// changes and history pages reach the open box of their session (and nothing without one);
// received messages go by feature and validity, an invalid one hidden but never deleted.
#include <gtest/gtest.h>

#include <string>

#include "im/im_account.h"
#include "im/session/session_manager.h"
#include "im/session/talk_callback.h"
#include "log_capture.h"
#include "platform/nim/wrapper/nim_client.h"
#include "recording_session_box.h"
#include "scoped_temp_dir.h"
#include "unit/im/session_test_accounts.h"

namespace {

using talvo_test::RecordingSessionBox;

using im_session_test::kSelf;
using im_session_test::kPeer;

// Feeds hand-made SDK results to TalkCallback's static handlers and reads what arrives from a
// recording box and, for received messages, from the log. The handlers find the box through the
// process-wide SessionManager, where it is registered under kPeer. That registry holds a bare
// pointer to a fixture member, so each test registers its box first and must clear the entry
// before the fixture goes, or the next test would find a dangling pointer. The own account is set
// and unset over the same span.
class TalkCallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    nim_comp::SetImAccountSource([] { return std::string(kSelf); });
    ASSERT_TRUE(Manager()->AddSessionBox(kPeer, &box_));
  }
  void TearDown() override {
    // Null drops the entry whichever box holds it, so a test that registered a box of its own, or
    // stopped half-way through a swap, still leaves the registry empty for the next one.
    Manager()->RemoveSessionBox(kPeer, nullptr);
    nim_comp::SetImAccountSource(nullptr);
  }
  // The mute list's first use asks the SDK, whose thread would still be answering while the
  // process's statics go.
  static void TearDownTestSuite() { nim::Client::Cleanup(); }
  static session::SessionManager* Manager() { return session::SessionManager::GetInstance(); }

  // Feature and type are plain ints so that the case table can hold them; validity lies solely in
  // whether the extension's name is a string.
  static nim::IMMessage Received(const std::string& id, int feature, int type, bool valid) {
    nim::IMMessage msg;
    msg.client_msg_id_ = id;
    msg.sender_accid_ = kPeer;
    msg.receiver_accid_ = kSelf;
    msg.feature_ = static_cast<nim::NIMMessageFeature>(feature);
    msg.type_ = static_cast<nim::NIMMessageType>(type);
    Json::Value ext(Json::objectValue);
    if (valid) ext["name"] = "Peer";
    else ext["name"] = 7;  // mistyped: no name to show
    ext["avatar"] = "";
    msg.msg_setting_.server_ext_ = ext;
    return msg;
  }

  RecordingSessionBox box_{kPeer};
  ScopedTempDir dir_;
};

TEST_F(TalkCallbackTest, AcksStatusChangesAndPagesReachTheSessionsBoxOnly) {
  TalkCallback::OnSendMsgCallback({kPeer, "c1", 200, 1700000000123});
  // No box is registered for this session, so its acknowledgement must vanish: the count below
  // stays at 1.
  TalkCallback::OnSendMsgCallback({"somebody-else", "c2", 200, 1});
  ASSERT_EQ(box_.acks.size(), 1u);
  EXPECT_EQ(box_.acks[0].client_msg_id, "c1");
  EXPECT_EQ(box_.acks[0].code, 200);
  EXPECT_EQ(box_.acks[0].time, 1700000000123);

  nim::MessageStatusChangedResult status;
  status.rescode_ = 200;
  // Two of the three entries name kPeer, one on each side of a stranger's, so a handler that
  // stopped at the first match or at the first unknown session would give 1 instead of 2.
  status.results_ = {{kPeer, 5, nim::kNIMMsgLogStatusReceipt},
                     {"somebody-else", 5, nim::kNIMMsgLogStatusReceipt},
                     {kPeer, 9, nim::kNIMMsgLogStatusReceipt}};
  TalkCallback::OnMsgStatusChangedCallback(status);
  EXPECT_EQ(box_.status_changes, 2) << "once per entry of its session";

  nim::QueryMsglogResult page;
  page.msglogs_ = {Received("new", 0, 0, true), Received("old", 0, 0, true)};
  TalkCallback::OnQueryMsgCallback(200, kPeer, nim::kNIMSessionTypeP2P, page);
  // A failed query is still handed on, as an empty page with its code. The box therefore holds two
  // pages after three answers, the third having no box to go to.
  TalkCallback::OnQueryMsgCallback(408, kPeer, nim::kNIMSessionTypeP2P, {});  // failed
  TalkCallback::OnQueryMsgCallback(200, "somebody-else", nim::kNIMSessionTypeP2P, page);
  ASSERT_EQ(box_.pages.size(), 2u);
  ASSERT_EQ(box_.pages[0].size(), 2u);
  EXPECT_EQ(box_.pages[0][0].client_msg_id_, "new");
  EXPECT_TRUE(box_.pages[1].empty());
  EXPECT_EQ(box_.page_codes, (std::vector<int>{200, 408})) << "the box tells a failure from the end";
}

TEST_F(TalkCallbackTest, ReceivedMessagesGoByFeatureAndAnInvalidOneIsOnlyHidden) {
  // The capture is local to the test, so it ends before the fixture's dir_, which holds its file.
  talvo_test::LogCapture log(dir_.path() + "log.txt");
  struct Case {
    const char* id;
    int feature;
    int type;
    bool valid;
    bool to_box;  // handed to the open box with new-window false
  } cases[] = {
      {"live-text", 0, 0, true, true},           // through the manager's AddNewMsg to the open box
      {"live-notification", 0, 5, true, true},
      {"offline", 1, 0, true, false},
      {"roaming", 2, 0, true, true},
      {"other-client", 3, 100, true, true},
      {"customised", 4, 10, true, true},
      {"invalid-live", 0, 0, false, false},
      {"invalid-roaming", 2, 0, false, false},
  };
  for (const Case& c : cases) TalkCallback::OnReceiveMsgCallback(Received(c.id, c.feature, c.type, c.valid));
  std::vector<std::string> expected;
  // The expected ids are gathered in table order, so the comparison checks the order of delivery
  // as well as the choice. Five of the eight reach the box; the offline one does not, although its
  // extension is valid.
  for (const Case& c : cases) {
    if (c.to_box) expected.push_back(c.id);
  }
  std::vector<std::string> added;
  for (const auto& msg : box_.added) added.push_back(msg.client_msg_id_);
  EXPECT_EQ(added, expected);
  for (bool new_window : box_.new_windows) EXPECT_FALSE(new_window);
  // Five messages reach the box but this line appears once, for live-text; the live notification,
  // with the same feature and type 5, leaves none.
  EXPECT_EQ(log.Count("SessionManager::AddNewMsg: "), 1) << log.Text();
  // The account is masked in the log: peertoken0002 keeps its first and last three characters
  // around six stars.
  EXPECT_EQ(log.Count("AddNewMsg: pee******002 live-text type 0"), 1) << log.Text();
  EXPECT_EQ(log.Count("has no valid extension, not shown"), 2) << log.Text();
  EXPECT_EQ(log.Count("OnReceiveMsgCallback: live-text from client:0"), 1) << log.Text();
}

TEST_F(TalkCallbackTest, BoxesAreFoundAndRemovedOnlyByTheirOwnPointerOrNull) {
  // This box has the same session id as box_, so only the pointer can tell the two apart in the
  // calls below.
  RecordingSessionBox other(kPeer);
  EXPECT_FALSE(Manager()->AddSessionBox(kPeer, &other)) << "one box per session";
  EXPECT_FALSE(Manager()->AddSessionBox("x", nullptr));
  EXPECT_EQ(Manager()->FindSessionBox(kPeer), &box_);
  Manager()->RemoveSessionBox(kPeer, &other);
  EXPECT_EQ(Manager()->FindSessionBox(kPeer), &box_) << "another box leaves the entry alone";
  Manager()->RemoveSessionBox(kPeer, &box_);
  EXPECT_EQ(Manager()->FindSessionBox(kPeer), nullptr);
  EXPECT_TRUE(Manager()->IsEmpty());
  // Once the entry is gone the same id can be taken again, by the very box that was refused above.
  ASSERT_TRUE(Manager()->AddSessionBox(kPeer, &other));
  Manager()->RemoveSessionBox(kPeer, nullptr);
  EXPECT_EQ(Manager()->FindSessionBox(kPeer), nullptr) << "null erases whatever is there";

  // Opening finds an open box; with an empty id nothing (a new peer's box needs the window:
  // the conversation window's tests).
  ASSERT_TRUE(Manager()->AddSessionBox(kPeer, &box_));
  EXPECT_EQ(Manager()->OpenSessionBox(nim::kNIMSessionTypeP2P, false, {kPeer, "Peer", ""}), &box_);
  EXPECT_EQ(Manager()->OpenSessionBox(nim::kNIMSessionTypeP2P, false, {}), nullptr);
}

}  // namespace
