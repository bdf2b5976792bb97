/*
 * Keeps the registered dialogs in a function-local static behind a mutex, both built on first use.
 */
#include "ruzerazo/window/room_dialogs.h"

#include <mutex>

namespace {

std::mutex& DialogsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<RoomDialogs>& Registered() {
  static std::shared_ptr<RoomDialogs> dialogs;
  return dialogs;
}

}  // namespace

void SetRoomDialogs(std::shared_ptr<RoomDialogs> dialogs) {
  std::lock_guard lock(DialogsMutex());
  Registered() = std::move(dialogs);
}

std::shared_ptr<RoomDialogs> GetRoomDialogs() {
  // The returned copy shares ownership, so a later replacement cannot destroy dialogs a caller
  // still uses.
  std::lock_guard lock(DialogsMutex());
  return Registered();
}
