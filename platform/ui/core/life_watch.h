// Tells whether a control or window still exists after running code that may destroy it: an
// event handler may delete the control whose event it handles, or destroy its window. UI
// thread only.
#pragma once

#include <memory>

#include "platform/base/callback.h"

namespace ui {

class LifeWatch {
 public:
  // A null owner counts as gone.
  explicit LifeWatch(const nbase::SupportWeakCallback* owner)
      : flag_(owner ? owner->GetWeakFlag() : std::weak_ptr<nbase::internal::WeakFlagState>()) {}

  bool IsGone() const {
    auto state = flag_.lock();
    return !state || !state->alive;
  }

 private:
  std::weak_ptr<nbase::internal::WeakFlagState> flag_;
};

}  // namespace ui
