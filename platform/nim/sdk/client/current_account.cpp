/*
 * Keeps one process-wide string behind a mutex and hands out copies of it.
 */
#include "platform/nim/sdk/client/current_account.h"

#include <mutex>

namespace nim_sdk {

namespace {

// Never deleted, so that calls made during process exit still find it.
std::mutex& Mutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

std::string& Account() {
  static auto* account = new std::string();
  return *account;
}

}  // namespace

std::string CurrentAccount() {
  std::lock_guard lock(Mutex());
  return Account();
}

void SetCurrentAccount(const std::string& account) {
  std::lock_guard lock(Mutex());
  Account() = account;
}

}  // namespace nim_sdk
