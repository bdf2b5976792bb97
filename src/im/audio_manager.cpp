#include "im/audio_manager.h"

#include "app/log/log.h"

namespace nim_comp {

AudioManager* AudioManager::GetInstance() {
  static AudioManager instance;
  return &instance;
}

bool AudioManager::InitAudio(const std::wstring& user_data_dir) {
  QLOG_APP(L"AudioManager::InitAudio {0}") << user_data_dir;
  return initialised_;
}

}  // namespace nim_comp
