// A completion handed to the SDK as its user data: taken back (and freed) by the trampoline
// that the SDK calls exactly once.
#pragma once

#include <memory>

namespace nim {

template <typename Callback>
const void* GiveCallback(const Callback& callback) {
  return std::make_unique<Callback>(callback).release();
}

template <typename Callback>
std::unique_ptr<Callback> TakeCallback(const void* user_data) {
  return std::unique_ptr<Callback>(static_cast<Callback*>(const_cast<void*>(user_data)));
}

}  // namespace nim
