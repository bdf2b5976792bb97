// Music mixing from the room window: the mixing button, the player choice and the start of
// capture on the room's engine. Only an engine that captures music (the Zego rooms) is ever
// asked, and nothing is ended or started for a path that names no other program: the process
// work ends the user's player, so a wrong path must not end anything else.
#include <chrono>
#include <cstdlib>

#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/process_util.h"
#include "app/threads.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/music_player_target.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "voice/select_music_player_form.h"
#include "voice/voice_window_names.h"

namespace names = room_form_names;

namespace {

// The engine of a room that captures music, unless the room is being left.
IAudioService* MusicEngine(bool leaving, const std::string& mixed) {
  if (leaving || std::atoi(mixed.c_str()) != names::kZegoMixed) return nullptr;
  return RuzeRazoManager::GetInstance()->GetAudioService();
}

}  // namespace

std::wstring RuzeRazoForm::MusicMixingButtonText() const {
  IAudioService* engine = MusicEngine(leaving_, room_info_.mixed);
  return engine && engine->IsHookingMusicPlayer() ? names::kAuxStopText : names::kAuxText;
}

void RuzeRazoForm::ToggleMusicMixing() {
  IAudioService* engine = MusicEngine(leaving_, room_info_.mixed);
  if (engine && engine->IsHookingMusicPlayer()) {
    engine->StopHookMusicPlayer();
    if (btn_enable_aux_) btn_enable_aux_->SetText(names::kAuxText);
    return;
  }
  // A choice made once this window is gone is dropped.
  SelectMusicPlayerForm::ShowForm(ToWeakCallback([this](const std::wstring& path) { OnMusicPlayerSelected(path); }),
                                  GetHWND());
}

void RuzeRazoForm::OnMusicPlayerSelected(const std::wstring& player_path) {
  if (!MusicEngine(leaving_, room_info_.mixed)) {
    QLOG_APP(names::kLogMusicRefused) << player_path << L"no music capture in this room";
    return;
  }
  if (!IsStartablePlayerPath(player_path)) {
    QLOG_APP(names::kLogMusicRefused) << player_path << L"not another program's executable";
    return;
  }
  music_wait_flag_.Cancel();  // a newer choice replaces a wait still running
  const std::optional<std::wstring> service = music_target::KwServicePathFor(player_path);
  if (!service) {
    KillProcessesByPath(player_path);
    StartMusicCapture(player_path, player_path);
    return;
  }
  // The player restarted: its service process is the one that plays.
  KillProcessesByPath(player_path);
  if (!StartProgram(player_path)) {
    QLOG_APP(names::kLogMusicStartFailed) << player_path;
    return;
  }
  WaitForMusicService(player_path, *service,
                      std::chrono::steady_clock::now() + std::chrono::microseconds(music_target::kServiceWaitLimitUs));
}

// Checked every 10 ms on the UI thread's timer, never by blocking it.
void RuzeRazoForm::WaitForMusicService(const std::wstring& chosen, const std::wstring& service,
                                       std::chrono::steady_clock::time_point deadline) {
  if (FindProcessIdByPath(service) != 0) {
    PostDelayedTask(kThreadUI, music_wait_flag_.ToWeakCallback([this, chosen, service] {
                      StartMusicCapture(chosen, service);
                    }),
                    music_target::kServiceSettleUs);
    return;
  }
  if (std::chrono::steady_clock::now() >= deadline) {
    QLOG_APP(names::kLogMusicServiceMissing) << service << music_target::kServiceWaitLimitUs / 1000;
    return;
  }
  PostDelayedTask(kThreadUI, music_wait_flag_.ToWeakCallback([this, chosen, service, deadline] {
                    WaitForMusicService(chosen, service, deadline);
                  }),
                  music_target::kServicePollUs);
}

void RuzeRazoForm::StartMusicCapture(const std::wstring& chosen, const std::wstring& target) {
  IAudioService* engine = MusicEngine(leaving_, room_info_.mixed);
  if (!engine || !engine->StartHookMusicPlayer(target)) {
    QLOG_APP(names::kLogMusicStartFailed) << target;
    return;
  }
  WriteUserConfig(voice_window_names::kMusicPlayerPathKey, chosen);
  if (btn_enable_aux_) btn_enable_aux_->SetText(names::kAuxStopText);
}
