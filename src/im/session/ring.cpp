#include "im/session/ring.h"

#include "app/log/log.h"

namespace nim_comp {
namespace {

constexpr wchar_t kNewMessageFile[] = L"new_message.wav";

}  // namespace

Ring::~Ring() = default;

bool Ring::Init(void*) {
  ready_ = true;
  return true;
}

void Ring::Play(RingType type) {
  if (!ready_) return;
  QLOG_APP(L"Ring::Play {0} {1}") << static_cast<int>(type) << kNewMessageFile;
}

}  // namespace nim_comp
