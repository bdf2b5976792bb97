#include "im/im_account.h"

#include <mutex>
#include <utility>

#include "platform/base/string_util.h"

namespace nim_comp {
namespace {

// Set on the UI thread, read by services on other threads too.
std::mutex g_mutex;
ImAccountSource g_source;

}  // namespace

void SetImAccountSource(ImAccountSource source) {
  std::lock_guard lock(g_mutex);
  g_source = std::move(source);
}

std::string GetImAccount() {
  ImAccountSource source;
  {
    std::lock_guard lock(g_mutex);
    source = g_source;
  }
  return source ? source() : std::string();
}

bool IsSelfImAccount(const std::string& account) {
  const std::string self = GetImAccount();
  return !self.empty() && nbase::MakeLowerString(account) == self;
}

}  // namespace nim_comp
