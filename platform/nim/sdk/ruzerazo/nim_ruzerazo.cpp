// The C entry points of libnim_ruzerazo: the chat-room SDK's start and stop.
#include <atomic>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_ruzerazo_def.h"

namespace {
std::atomic<bool> ruzerazo_initialised{false};
}  // namespace

NIM_SDK_EXPORT bool nim_ruzerazo_init(const char* /*json_extension*/) {
  ruzerazo_initialised = true;
  return true;
}

NIM_SDK_EXPORT void nim_ruzerazo_cleanup(const char* /*json_extension*/) {
  ruzerazo_initialised = false;
}

static_assert(std::is_same_v<decltype(&nim_ruzerazo_init), nim_ruzerazo_init_func>);
static_assert(std::is_same_v<decltype(&nim_ruzerazo_cleanup), nim_ruzerazo_cleanup_func>);
