#include "im/subscribe_event_manager.h"

namespace nim_comp {

namespace {
constexpr char kLinkKey[] = "link";
}  // namespace

SubscribeEventManager* SubscribeEventManager::GetInstance() {
  static SubscribeEventManager manager;
  return &manager;
}

SubscribeEventManager::SubscribeEventManager() {
  // Lasts as long as the process: the unregister closure is not kept.
  NotifyCenter::GetInstance()->RegisterNotify(
      kNotifyLinkState, ToWeakCallback([this](const Json::Value& value) { OnLinkNotify(value); }));
}

SubscribeEventManager::~SubscribeEventManager() = default;

nbase::StdClosure SubscribeEventManager::RegEventCallback(const EventCallback& callback) {
  const uint64_t key = observers_.Add(callback);
  return ToWeakCallback([this, key] { observers_.Remove(key); });
}

size_t SubscribeEventManager::CachedEventCount() const {
  size_t count = 0;
  for (const auto& [type, accounts] : events_) count += accounts.size();
  return count;
}

void SubscribeEventManager::OnLinkNotify(const Json::Value& value) {
  if (value.isObject() && value[kLinkKey].isBool() && !value[kLinkKey].asBool()) events_.clear();
}

// The online-state subscription stays switched off in this program (enabled_ is never set), so
// no request reaches the SDK and the requests below end here.
void SubscribeEventManager::SubscribeSessionList(const std::list<nim::SessionData>&) {}
void SubscribeEventManager::SubscribeSession(const nim::SessionData&) {}
void SubscribeEventManager::UnsubscribeSession(const nim::SessionData&) {}
void SubscribeEventManager::SubscribeFriend(const std::string&) {}
void SubscribeEventManager::SubscribeFriends(const std::list<std::string>&) {}
void SubscribeEventManager::UnsubscribeFriends(const std::list<std::string>&) {}

}  // namespace nim_comp
