// nim_comp::AudioManager: the IM SDK's audio service (voice messages of private chat).
#pragma once

#include <string>

namespace nim_comp {

class AudioManager {
 public:
  static AudioManager* GetInstance();

  // Starts the SDK's audio module once, with the account's data folder; answers whether it
  // runs. The module arrives with the IM services; until then nothing is started.
  bool InitAudio(const std::wstring& user_data_dir);

 private:
  AudioManager() = default;
  bool initialised_ = false;
};

}  // namespace nim_comp
