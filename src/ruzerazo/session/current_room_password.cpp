/*
 * Keeps one process-wide string behind a mutex and hands out copies, so no caller reads it
 * unlocked.
 */
#include "ruzerazo/session/current_room_password.h"

#include <mutex>

#include "app/log/log_secrets.h"

namespace {

std::mutex& PasswordLock() {
  static std::mutex lock;
  return lock;
}

std::string& Password() {
  static std::string password;
  return password;
}

}  // namespace

std::string GetCurrentRoomPassword() {
  std::lock_guard guard(PasswordLock());
  return Password();
}

void SetCurrentRoomPassword(const std::string& password) {
  // Done before the new value is stored, ahead of any reader getting it.
  RememberLogSecret(password);
  std::lock_guard guard(PasswordLock());
  Password() = password;
}
