// nim_comp::AudioManager: holds the IM SDK's audio module (voice clips of private chat) for the
// process; the login layer starts it after each login with the account's data folder.
#pragma once

#include <string>

#include "platform/base/callback.h"

namespace nim_comp {

class AudioManager : public nbase::SupportWeakCallback {
 public:
  static AudioManager* GetInstance();
  ~AudioManager() override = default;

  // Starts the module once with the folder and registers its six notices; answers whether it
  // runs. A missing library or entry point, or a module that does not start, answers false
  // with nothing registered, so that the next login tries again.
  bool InitAudio(const std::wstring& user_data_dir);

 private:
  AudioManager() = default;
  void RegisterNotices();

  bool initialised_ = false;
};

}  // namespace nim_comp
