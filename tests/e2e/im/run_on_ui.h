// Runs a task on the (stand-in) UI thread, where the IM services live, and waits for its result.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/nim/wrapper/post_to_ui.h"

namespace talvo_test {

// Not a template: a std::packaged_task for each task's type made the tests that call OnUi a
// few dozen times slow to compile. What `work` throws comes out here.
inline void RunOnUiAndWait(const std::function<void()>& work) {
  // Shared with the posted task, which may still hold it when this thread has gone on.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  nim::PostToUi([done, &work] {
    try {
      work();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  finished.get();
}

template <typename F>
auto OnUi(F task) -> decltype(task()) {
  using Result = decltype(task());
  if constexpr (std::is_void_v<Result>) {
    RunOnUiAndWait([&task] { task(); });
  } else {
    std::optional<Result> result;
    RunOnUiAndWait([&] { result.emplace(task()); });
    return std::move(*result);
  }
}

}  // namespace talvo_test
