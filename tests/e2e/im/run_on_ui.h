// Runs a task on the (stand-in) UI thread, where the IM services live, and waits for its result.
#pragma once

#include <future>
#include <utility>

#include "platform/nim/wrapper/post_to_ui.h"

namespace talvo_test {

template <typename F>
auto OnUi(F task) -> decltype(task()) {
  std::packaged_task<decltype(task())()> packaged(std::move(task));
  auto result = packaged.get_future();
  nim::PostToUi([&packaged] { packaged(); });
  return result.get();
}

}  // namespace talvo_test
