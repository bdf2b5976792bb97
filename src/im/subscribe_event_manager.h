// nim_comp::SubscribeEventManager: where views ask for the online state of the accounts they
// show and register to hear of it. This program keeps the subscription switched off: requests
// return at once, the SDK is never asked, and no event reaches an observer. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "app/notify_center.h"
#include "im/observer_list.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_session.h"

namespace nim_comp {

// One online-state event of an account as the SDK would report it.
struct EventDataEx {
  int event_type = 0;
  int event_value = 0;
  std::string accid;
  int64_t event_time = 0;
};

class SubscribeEventManager : public nbase::SupportWeakCallback {
 public:
  using EventCallback =
      std::function<void(int event_type, const std::string& accid, const EventDataEx& data)>;

  static SubscribeEventManager* GetInstance();

  SubscribeEventManager();
  ~SubscribeEventManager() override;
  SubscribeEventManager(const SubscribeEventManager&) = delete;
  SubscribeEventManager& operator=(const SubscribeEventManager&) = delete;

  // Returns the closure that removes exactly this registration.
  nbase::StdClosure RegEventCallback(const EventCallback& callback);

  void SubscribeSessionList(const std::list<nim::SessionData>& sessions);
  void SubscribeSession(const nim::SessionData& session);
  void UnsubscribeSession(const nim::SessionData& session);
  void SubscribeFriend(const std::string& accid);
  void SubscribeFriends(const std::list<std::string>& accids);
  void UnsubscribeFriends(const std::list<std::string>& accids);

  bool IsEnabled() const { return enabled_; }
  size_t ObserverCount() const { return observers_.size(); }
  size_t CachedEventCount() const;

  // The IM link's notice: a lost link forgets every cached event.
  void OnLinkNotify(const Json::Value& value);

 private:
  bool enabled_ = false;  // nothing turns it on
  ObserverList<EventCallback> observers_;
  std::map<int, std::map<std::string, EventDataEx>> events_;
};

}  // namespace nim_comp
