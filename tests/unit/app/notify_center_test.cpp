/*
 * Exercises the notification center through its process-wide instance: callbacks are registered
 * under an integer type, a value is sent to that type, and the recorded calls are compared. The
 * fixture keeps the unregister functions, because registrations outlive a test body while the
 * callbacks capture that body's locals by reference.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <vector>

#include "app/notify_center.h"

namespace {

using nim_comp::NotifyCenter;
using nim_comp::UnregisterCallback;

// Each test uses its own notification type, so registrations left by one never reach another.
class NotifyCenterTest : public ::testing::Test {
 protected:
  // Some tests have already called their unregister functions, so this cleanup relies on a
  // repeated call doing nothing.
  void TearDown() override {
    for (UnregisterCallback& unregister : registrations_) unregister();
  }
  // The caller gets a copy of the unregister function, so later growth of the vector cannot
  // invalidate it.
  UnregisterCallback Register(int type, nim_comp::NotifyCallback callback) {
    registrations_.push_back(NotifyCenter::GetInstance()->RegisterNotify(type, std::move(callback)));
    return registrations_.back();
  }
  std::vector<UnregisterCallback> registrations_;
};

TEST_F(NotifyCenterTest, DeliversValueToEveryRegistrationInOrder) {
  NotifyCenter::GetInstance()->InvokeNotify(1000, Json::Value(true));  // nobody listens
  std::vector<std::string> calls;
  // std::to_string turns the bool into "1" or "0", hence "a1" below.
  auto callback = [&](const Json::Value& v) { calls.push_back("a" + std::to_string(v["link"].asBool())); };
  Register(1001, callback);
  Register(1001, callback);  // the same callback twice is two entries
  Register(1001, [&](const Json::Value&) { calls.push_back("b"); });
  Register(1002, [&](const Json::Value&) { calls.push_back("other"); });
  Json::Value value;
  value["link"] = true;
  NotifyCenter::GetInstance()->InvokeNotify(1001, value);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a1", "b"}));
}

TEST_F(NotifyCenterTest, UnregisterStopsDeliveryAndIsIdempotent) {
  int calls = 0;
  UnregisterCallback unregister = Register(1010, [&](const Json::Value&) { ++calls; });
  NotifyCenter::GetInstance()->InvokeNotify(1010, Json::Value());
  unregister();
  unregister();
  NotifyCenter::GetInstance()->InvokeNotify(1010, Json::Value());
  EXPECT_EQ(calls, 1);
}

TEST_F(NotifyCenterTest, CallbacksMayUnregisterOrRegisterWhileNotifying) {
  std::vector<std::string> calls;
  UnregisterCallback self;
  UnregisterCallback later;
  self = Register(1020, [&](const Json::Value&) {
    calls.push_back("self");
    self();  // unregisters itself while it runs
  });
  Register(1020, [&](const Json::Value&) {
    calls.push_back("remover");
    later();  // unregisters a callback that has not had its turn
    Register(1020, [&](const Json::Value&) { calls.push_back("new"); });
  });
  later = Register(1020, [&](const Json::Value&) { calls.push_back("later"); });
  Register(1020, [&](const Json::Value&) { calls.push_back("last"); });

  NotifyCenter::GetInstance()->InvokeNotify(1020, Json::Value());
  // "later" was removed before its turn, and "new", added during this pass, waits for the next
  // one. In the second pass "remover" adds another "new", which again stays silent until a further
  // notification.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "last"}));
  calls.clear();
  NotifyCenter::GetInstance()->InvokeNotify(1020, Json::Value());
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "last", "new"}));
}

}  // namespace
