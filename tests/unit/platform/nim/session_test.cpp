// The SDK's sessions: marking all read answers from the SDK's (empty) store with a change record
// of command 9 and the new total, on the program's UI thread; reading the whole log answers
// there too. Change records are read without trusting their JSON.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/wrapper/nim_session.h"
#include "ui_thread_fixture.h"
#include "wait_until.h"

namespace {

using talvo_test::TestUiThread;

// Asks for work whose answer comes later on another thread, then waits for it. Each callback
// stores its values and whether it ran on the UI thread in an optional guarded by a mutex, while
// the test polls under the same mutex until the optional is filled. The UI thread object must
// exist before the call, since the answer is delivered there. Parsing of change records needs none
// of this and is tested directly on text.
struct ResetResult {
  int code = 0;
  nim::SessionData data;
  // Starts at -1 so that the expected total of 0 can only come from the callback.
  int total = -1;
  bool on_ui_thread = false;
};

TEST(NimSession, ResetAllUnreadAnswersFromTheEmptyStoreOnTheUiThread) {
  TestUiThread ui;
  std::mutex mutex;
  std::optional<ResetResult> result;
  // The callback holds references to locals of the test, so the wait below must succeed before
  // they go out of scope.
  ASSERT_TRUE(nim::Session::ResetAllUnreadCountAsync(
      [&](int code, const nim::SessionData& data, int total) {
        std::lock_guard lock(mutex);
        result = ResetResult{code, data, total, TestUiThread::IsCurrent()};
      }));
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return result.has_value();
  }));
  EXPECT_EQ(result->code, 200);
  EXPECT_EQ(result->data.command_, kNIMSessionCommandAllUnreadReset);
  EXPECT_EQ(result->data.id_, "");
  EXPECT_EQ(result->total, 0);
  EXPECT_TRUE(result->on_ui_thread);
}

TEST(NimSession, ReadAllAnswersOnTheUiThreadAndMayGoWithoutCallback) {
  TestUiThread ui;
  std::mutex mutex;
  std::optional<std::pair<int, bool>> result;
  // A null callback is accepted and the call still reports true; there is no answer to wait for.
  EXPECT_TRUE(nim::MsgLog::ReadAllAsync(nullptr));
  ASSERT_TRUE(nim::MsgLog::ReadAllAsync([&](int code) {
    std::lock_guard lock(mutex);
    result = std::make_pair(code, TestUiThread::IsCurrent());
  }));
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return result.has_value();
  }));
  EXPECT_EQ(result->first, 200);
  EXPECT_TRUE(result->second);
}

TEST(NimSession, ChangeRecordsAreReadKeyByKeyAndBadTextGivesTheDefault) {
  const auto full = nim::Session::ParseSessionData(
      R"({"id":"abc","type":1,"unread_count":4,"command":9,"msg_time":1700000000123})");
  EXPECT_EQ(full.id_, "abc");
  EXPECT_EQ(full.type_, 1);
  EXPECT_EQ(full.unread_count_, 4);
  EXPECT_EQ(full.command_, 9);
  // This time in milliseconds does not fit in 32 bits, so a narrower read would change it.
  EXPECT_EQ(full.msg_timetag_, 1700000000123);

  // The texts fail in different ways: empty or cut-off text does not parse, [] and null parse but
  // are not objects, and the last is an object whose values have the wrong types. In that one each
  // field falls back by itself, so the text "9" is not turned into command 9.
  for (const char* bad : {"", "[]", "null", "{", R"({"id":5,"command":"9","unread_count":[1]})"}) {
    SCOPED_TRACE(bad);
    const auto data = nim::Session::ParseSessionData(bad);
    EXPECT_EQ(data.id_, "");
    EXPECT_EQ(data.command_, 0);
    EXPECT_EQ(data.unread_count_, 0);
  }
}

}  // namespace
