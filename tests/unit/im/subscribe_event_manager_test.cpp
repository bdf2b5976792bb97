// nim_comp::SubscribeEventManager: switched off, it keeps registrations and nothing else.
#include <gtest/gtest.h>

#include "app/notify_center.h"
#include "im/subscribe_event_manager.h"

namespace {

// Puts a switched-off manager through its subscribe calls and a lost-link notice with two
// observers registered. The observer count must follow the registrations alone, while the event
// cache stays empty and no observer is called.
TEST(SubscribeEventManagerTest, StaysOffKeepsObserversUntilUnregisteredAndForgetsOnALostLink) {
  nim_comp::SubscribeEventManager manager;
  EXPECT_FALSE(manager.IsEnabled());
  int heard = 0;
  auto unregister = manager.RegEventCallback([&](int, const std::string&, const nim_comp::EventDataEx&) { ++heard; });
  auto other = manager.RegEventCallback([&](int, const std::string&, const nim_comp::EventDataEx&) { ++heard; });
  EXPECT_EQ(manager.ObserverCount(), 2u);
  nim::SessionData session;
  session.id_ = "peer";
  manager.SubscribeSessionList({session});
  manager.SubscribeSession(session);
  manager.UnsubscribeSession(session);
  manager.SubscribeFriends({"a", "b"});
  manager.UnsubscribeFriends({"a"});
  EXPECT_EQ(manager.CachedEventCount(), 0u);
  Json::Value link(Json::objectValue);
  link["link"] = false;
  nim_comp::NotifyCenter::GetInstance()->InvokeNotify(nim_comp::kNotifyLinkState, link);
  EXPECT_EQ(manager.CachedEventCount(), 0u);
  unregister();
  // Ending a registration twice has to be harmless: the count drops from 2 to 1 on the first call
  // and stays at 1, so the other observer keeps its place.
  unregister();
  EXPECT_EQ(manager.ObserverCount(), 1u);
  EXPECT_EQ(heard, 0);
  other();
  EXPECT_EQ(manager.ObserverCount(), 0u);
}

}  // namespace
