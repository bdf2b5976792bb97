#include "im/session/ring.h"

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_audio.h"

namespace nim_comp {
namespace {

constexpr wchar_t kSoundFolder[] = L"res/audio/";
constexpr wchar_t kNewMessageFile[] = L"new_message.wav";
// What the log gives for a player that cannot be made: the missing entry point.
constexpr int kErrorNoPlayer = 127;

const wchar_t* SoundFile(RingType type) {
  switch (type) {
    case kRingNewMessage:
      return kNewMessageFile;
  }
  return kNewMessageFile;
}

}  // namespace

Ring::~Ring() = default;

bool Ring::Init(void*) {
  ready_ = nim_audio::Audio::CanPlaySound();
  if (!ready_) QLOG_ERR(L"MCIWndCreateW error {0}") << kErrorNoPlayer;
  return ready_;
}

void Ring::Play(RingType type) {
  if (!ready_) return;
  QLOG_APP(L"Ring::Play {0} {1}") << static_cast<int>(type) << SoundFile(type);
  const std::wstring path = GetModuleDir() + kSoundFolder + SoundFile(type);
  const int error = nim_audio::Audio::PlaySound(nbase::WideToUTF8(path));
  if (error != 0) QLOG_ERR(L"MCIWndOpen error {0}") << error;
}

}  // namespace nim_comp
