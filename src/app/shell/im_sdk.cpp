#include "app/shell/im_sdk.h"

#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "app/app_constants.h"
#include "app/async_modal_runner.h"
#include "im/mute_black_service.h"
#include "im/richtext/emoji_table.h"
#include "im/session/talk_callback.h"
#include "im/user_service.h"
#include "login/login_callback.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_audio.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/ruzerazo_sdk_callback.h"

nim::SdkConfig MakeSdkConfig() {
  nim::SdkConfig config;
  config.database_encrypt_key_ = api_protocol::kImDatabaseKey;
  config.sync_session_ack_ = false;
  config.login_max_retry_times_ = 5;
  return config;
}

namespace {

// The process-wide SDK callbacks, in their registration order. Each subsystem adds its call
// here as it lands:
//   client: automatic relogin, disconnect, multi-device notice, kick-out of another client,
//           kick-out (the IM login layer);
//   TalkCallback::RegisterCallbacks (one-to-one messages);
//   RuzeRazoSdkCallback::RegisterCallbacks (chat rooms);
//   nim_comp::LoadEmojiTable (the emoji list "res/emoji.xml");
//   the user services: the mute and black lists and the name cards, friends and robots. They
//   start here, before any login, because each login brings the lists and friends once, ahead
//   of its messages; a service started later would miss them until the next login.
void RegisterSdkCallbacks() {
  LoginCallback::RegisterClientCallbacks();
  TalkCallback::RegisterCallbacks();
  RuzeRazoSdkCallback::RegisterCallbacks();
  nim_comp::LoadEmojiTable();
  nim_comp::MuteBlackService::GetInstance();
  nim_comp::UserService::GetInstance();
}

// The SDK starts once, on the UI thread, and never again after its clean-up.
bool g_sdk_started = false;
bool g_sdk_cleaned_up = false;

}  // namespace

void InitSdk() {
  if (g_sdk_started || g_sdk_cleaned_up) return;
  g_sdk_started = true;
  nim::Client::Init(GetImAppKey(), nbase::WideToUTF8(app_names::kAppDataFolder), "",
                    MakeSdkConfig());
  nim_ruzerazo::RuzeRazo::Init("", "");
  nim_http::Init();
  RegisterSdkCallbacks();
}

void CleanupSdk() {
  g_sdk_cleaned_up = true;
  if (g_sdk_started) {
    // The audio module a login started (nim_comp::AudioManager) stops with the SDK.
    nim_audio::Audio::Cleanup();
    nim::Client::Cleanup("");
  }
  // Requests still under way (the lobby's lists when the program quits at once) end here
  // with a transport failure, so each completion runs once and frees what its request holds;
  // the transport's own stop at process exit drops them without calling back.
  nim_http::Uninit();
  AsyncModalRunnerManager::GetInstance()->CancelAll();
}

void CleanupChatRoomSdk() {
  if (g_sdk_started) nim_ruzerazo::RuzeRazo::Cleanup("");
}
