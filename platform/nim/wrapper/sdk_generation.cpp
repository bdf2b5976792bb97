/*
 * Stamps each posted task with the current generation number and compares it again on the UI
 * thread, so raising the number voids what is still queued.
 */
#include "platform/nim/wrapper/sdk_generation.h"

#include <atomic>
#include <utility>

#include "platform/nim/wrapper/post_to_ui.h"

namespace nim {

namespace {

std::atomic<std::uint64_t>& Generation() {
  static auto* generation = new std::atomic<std::uint64_t>(1);  // SDK threads call in at exit
  return *generation;
}

std::atomic<std::uint64_t>& Posts() {
  static auto* posts = new std::atomic<std::uint64_t>(0);
  return *posts;
}

}  // namespace

std::uint64_t SdkGeneration() { return Generation().load(); }

void EndSdkGeneration() { ++Generation(); }

bool PostToUiInGeneration(nbase::StdClosure task) {
  const std::uint64_t generation = SdkGeneration();
  // Counted before queuing, so no task waits in the queue uncounted; a dropped post counts too.
  ++Posts();
  return PostToUi([generation, task = std::move(task)] {
    if (SdkGeneration() == generation && task) task();
  });
}

std::uint64_t UiPostsSoFar() { return Posts().load(); }

}  // namespace nim
