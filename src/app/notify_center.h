// A process-wide publish/subscribe hub. Type 0 carries the IM link state as {"link": bool}.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/callback.h"

namespace nim_comp {

enum NotifyType {
  kNotifyLinkState = 0,
};

using NotifyCallback = std::function<void(const Json::Value&)>;
using UnregisterCallback = std::function<void()>;

class NotifyCenter : public nbase::SupportWeakCallback {
 public:
  static NotifyCenter* GetInstance();

  // Registers a callback (must not be empty) under the type. Every registration is its own
  // entry. The returned closure removes it; running it twice, or after the centre is gone,
  // is harmless.
  UnregisterCallback RegisterNotify(int type, const NotifyCallback& callback);

  // Calls the type's callbacks on this thread in the order they registered. A callback may
  // register or unregister (itself or others) meanwhile: one unregistered before its turn is
  // not called, one registered meanwhile waits for the next notification.
  void InvokeNotify(int type, const Json::Value& value);

 private:
  NotifyCenter() = default;
  void Unregister(int type, uint64_t key);

  std::mutex mutex_;
  uint64_t next_key_ = 1;
  std::map<int, std::map<uint64_t, std::shared_ptr<NotifyCallback>>> callbacks_;
};

}  // namespace nim_comp
