// The road of one room: create and open (own room), voice login with its time-out, entry
// token, IM enter, and the leave.
#include "ruzerazo/session/ruzerazo_manager.h"

#include <utility>

#include <json/value.h>

#include "api/api_constants.h"
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/room_command.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "common/json/json_write.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_plugin.h"
#include "platform/ui/core/string_table.h"
#include "ruzerazo/session/current_room_box.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/session/room_session_texts.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_callback.h"
#include "ruzerazo/session/ruzerazo_manager_impl.h"
#include "voice/audio_service_factory.h"

namespace texts = room_session;

namespace {

// Both ends are included: 1 and 4 open, 0 and 5 are refused.
bool IsOpenableTemplate(int templet) { return templet >= 1 && templet <= 4; }

// Also called for a success code that came with an empty token; that case ends in the default
// branch.
std::wstring TokenErrorText(int code) {
  switch (code) {
    case nim_ruzerazo::kResBlacklisted:
      return ui::MutiLanSupport::GetInstance()->GetStringViaID(texts::kStrIdBlacklisted);
    case nim_ruzerazo::kResRoomNotExists:
      return texts::kRoomNotExists;
    default:
      return texts::kEnterFailed;
  }
}

// The service's own words when it refused; the parser's when there was no usable reply.
std::wstring CreateFailureText(bool ok, const std::string& msg) {
  // An empty `msg` leaves only the flag to go by: `ok` true gives the bad-reply text, false the
  // connection text.
  if (!msg.empty()) return nbase::UTF8ToWide(msg);
  return ok ? api_protocol::kToastBadReply : api_protocol::kToastConnectionFailed;
}

}  // namespace

// On the UI thread the task has finished when this returns; from any other thread it is only
// queued. Callers must therefore not hold a lock the task takes, and must not rely on its effects.
void RunOnUiThread(std::function<void()> task) {
  if (nbase::ThreadManager::QueryThreadId() == kThreadUI) {
    task();
  } else {
    PostTask(kThreadUI, std::move(task));
  }
}

// Constructor and destructor are defined here, where EmojiManager is a complete type, as deleting
// it through a unique_ptr requires.
RuzeRazoManager::Impl::Impl() : emoji_manager(std::make_unique<EmojiManager>()) {}
RuzeRazoManager::Impl::~Impl() = default;

RuzeRazoManager* RuzeRazoManager::GetInstance() {
  // Built on the first call; the language makes that initialization happen once even with several
  // threads.
  static RuzeRazoManager instance;
  return &instance;
}

RuzeRazoManager::RuzeRazoManager() : impl_(std::make_unique<Impl>()) { SetVoiceRoomHost(this); }

// The voice side loses its pointer to this object first, then pending callbacks are cancelled. All
// of this happens in the body, while impl_ still exists.
RuzeRazoManager::~RuzeRazoManager() {
  SetVoiceRoomHost(nullptr);
  CancelWeakCallbacks();
  impl_->voice_timeout_flag.Cancel();
  impl_->free_gift_timer_flag.Cancel();
}

// ---- Starting a road

namespace {

// Every start and every leave: a new generation. Called under the enter lock.
uint64_t BeginRoad(RuzeRazoManager::Impl& impl, bool open) {
  // fetch_add returns the old number, so with 4 stored the new generation is 5. Callbacks that
  // captured 4 then fail IsCurrent and are dropped.
  const uint64_t generation = impl.road.fetch_add(1) + 1;
  impl.road_open.store(open);
  impl.voice_login_handled = false;
  impl.enter_requested = false;
  impl.voice_answered.store(false);
  // With no engine awaited, a late login answer of the previous road stops at the first test of
  // OnVoiceLogin.
  impl.waiting_engine.store(nullptr);
  return generation;
}

}  // namespace

void RuzeRazoManager::StartCreateRoad(const std::string& room_title, const std::string& templet) {
  {
    // The token answer checks its generation under this same lock, so an older road cannot enter
    // once the new one has begun. The lock is released before the request goes out.
    std::lock_guard guard(impl_->enter_lock);
    BeginRoad(*impl_, true);
    impl_->entered = false;
  }
  impl_->created_by_me = true;
  CreateRuzeRazo(room_title, templet);
}

// A joined room arrives with its full record, so this road skips create and open and starts at the
// voice login.
void RuzeRazoManager::StartJoinRoad(const RoomInfo& room) {
  {
    std::lock_guard guard(impl_->enter_lock);
    BeginRoad(*impl_, true);
    impl_->entered = false;
  }
  impl_->created_by_me = false;
  {
    std::lock_guard guard(impl_->lock);
    impl_->room_info = room;
  }
  // Stored before the voice login starts, because RequestEnter reads this number once the login
  // succeeds.
  impl_->room_id.store(room.chat_room_id);
  InitAudioService();
  OnRoomOpened();
}

// ---- Reports

namespace {

void ReportIfCurrent(const RuzeRazoManager::Impl& impl, uint64_t generation,
                     const std::wstring& text) {
  // A failure of a road already left is logged but never shown in the window of the next one.
  if (!impl.IsCurrent(generation)) {
    QLOG_APP(texts::kLogStaleAnswer) << text;
    return;
  }
  WithOpenCallback([&text](IOpenRuzeRazoCallback& open) { open.OnOpenRuzeRazoError(text); });
}

}  // namespace

void RuzeRazoManager::ReportOpenError(const std::wstring& text) {
  // Takes the generation at the moment of the call, which suits failures found on the spot.
  // Callbacks must pass the generation they captured instead.
  ReportIfCurrent(*impl_, impl_->road.load(), text);
}

// ---- Create and open (own room)

void RuzeRazoManager::CreateRuzeRazo(const std::string& name, const std::string& type) {
  QLOG_APP(texts::kLogCreateParams) << name << type;
  // Captured before the request is sent, so the answer is tied to the road that asked.
  const uint64_t generation = impl_->road.load();
  api::CreateRuzeRazo(name, type,
                      ToWeakCallback([this, generation](bool ok, int code, const std::string& reply) {
                        QLOG_APP(texts::kLogCreateReply) << ok << code << MaskSecretsInReply(reply);
                        Json::Value result;
                        std::string reply_code;
                        std::string msg;
                        if (!ParseReply(ok, reply, result, false, reply_code, msg)) {
                          ReportIfCurrent(*impl_, generation, CreateFailureText(ok, msg));
                          return;
                        }
                        RoomInfo room(result);
                        // The state change moves to the UI thread. A leave can run before the
                        // posted task does, so OnRoomCreated checks the generation again.
                        PostTask(kThreadUI, ToWeakCallback([this, generation, room] {
                                   OnRoomCreated(generation, room);
                                 }));
                      }));
}

void RuzeRazoManager::OnRoomCreated(uint64_t generation, const RoomInfo& room) {
  if (!impl_->IsCurrent(generation)) {
    QLOG_APP(texts::kLogStaleAnswer) << room.room_id;
    return;
  }
  {
    std::lock_guard guard(impl_->lock);
    impl_->room_info = room;
  }
  // Two ids are in play: this number names the IM chat room, while the record's text `room_id`
  // names the voice channel.
  impl_->room_id.store(room.chat_room_id);
  // The owner's room keeps its password across a reopen: the edit window shows it and saves it.
  SetCurrentRoomPassword(room.password);
  // Tested after the record is stored, so a refused template still leaves the created room as the
  // current one.
  if (!IsOpenableTemplate(room.templet)) {
    ReportIfCurrent(*impl_, generation, texts::kTemplateNotOpen);
    return;
  }
  OpenRuzeRazo();
}

void RuzeRazoManager::OpenRuzeRazo() {
  const RoomInfo room = impl_->Room();
  const uint64_t generation = impl_->road.load();
  cmd::OpenRuzeRazo(room.GetRoomIdString(), room.room_title, room.room_tag,
                    std::to_string(room.templet),
                    ToWeakCallback([this, generation](bool ok, int code, const std::string& reply) {
                      QLOG_APP(texts::kLogOpenReply) << ok << code << MaskSecretsInReply(reply);
                      Json::Value data;
                      std::string mcode;
                      std::string msg;
                      // A refusal shows only the parser's toast; the window stays as it is.
                      if (!ParseRoomReply(ok, reply, data, true, mcode, msg)) return;
                      // The generation is tested inside the posted task, not before posting, so a
                      // leave in between is noticed.
                      PostTask(kThreadUI, ToWeakCallback([this, generation] {
                                 if (!impl_->IsCurrent(generation)) {
                                   QLOG_APP(texts::kLogStaleAnswer) << L"open";
                                   return;
                                 }
                                 InitAudioService();
                                 OnRoomOpened();
                               }));
                    }));
}

// ---- Voice

void RuzeRazoManager::InitAudioService() {
  Impl& impl = *impl_;
  // Clears what an earlier login left behind; otherwise the old answer would silence this login's
  // time-out or make its answer look handled.
  impl.voice_answered.store(false);
  impl.voice_login_handled = false;
  const RoomInfo room = impl.Room();
  // `mixed` is text holding the engine's number; it must equal one of the two enum values below.
  const int kind = StringToInt(room.mixed);
  if (kind != static_cast<int>(VoiceEngineKind::kZego) &&
      kind != static_cast<int>(VoiceEngineKind::kAgora)) {
    ReportOpenError(texts::kMixedNotSupported);
    return;
  }
  // The previous room's engine goes once it has left its channel.
  if (impl.audio_service && !impl.engine_left) impl.audio_service->LeaveChannel();
  // The old engine is destroyed before a new one is made, so two never exist side by side here.
  // `engine_left` stays true until there is a new engine to leave.
  impl.audio_service.reset();
  impl.engine_left = true;
  impl.audio_service = MakeAudioService(static_cast<VoiceEngineKind>(kind));
  if (!impl.audio_service) {
    impl.voice_answered.store(true);
    ReportOpenError(texts::kVoiceLoginFailed);
    return;
  }
  IAudioService* engine = impl.audio_service.get();
  impl.engine_left = false;
  // Published before JoinChannel, so an answer that arrives while that call is still running is
  // already recognized.
  impl.waiting_engine.store(engine);
  engine->SetUserSpeakCallback(this);
  engine->Init();
  const std::string voice_room = room.room_id;
  // The callback carries the engine pointer and the room id as identity marks; OnVoiceLogin
  // compares both before it uses the engine.
  engine->JoinChannel(voice_room, ToWeakCallback([this, engine, voice_room](bool ok) {
                        OnVoiceLogin(engine, voice_room, ok);
                      }));
  const uint64_t generation = impl.road.load();
  // The time-out only reports. It does not set `voice_login_handled`, so a login that succeeds
  // later still goes on to RequestEnter. LeaveRuzeRazo cancels it through its own flag.
  PostDelayedTask(kThreadGlobalMisc, impl.voice_timeout_flag.ToWeakCallback([this, generation] {
                    if (impl_->voice_answered.load()) return;
                    ReportIfCurrent(*impl_, generation, texts::kVoiceLoginTimeout);
                  }),
                  kVoiceTimeoutUs);
}

// Silences the pending time-out only; the login itself is neither handled nor reported here.
void RuzeRazoManager::MarkVoiceAnswered() { impl_->voice_answered.store(true); }

// Works in two stages: the calling thread touches atomics only, and the full check with all other
// state runs on the UI thread.
void RuzeRazoManager::OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) {
  if (engine == nullptr || impl_->waiting_engine.load() != engine) return;
  // Set for a failed login too, so the time-out does not add a second message to the failure text.
  impl_->voice_answered.store(true);
  const uint64_t generation = impl_->road.load();
  RunOnUiThread(ToWeakCallback([this, engine, room_id, ok, generation] {
    Impl& impl = *impl_;
    // The engine must still be the owned one, in the same road and room. The pointer alone would
    // not do, since a new engine may be placed at a freed address.
    if (!impl.IsCurrent(generation) || impl.audio_service.get() != engine ||
        impl.Room().room_id != room_id || impl.voice_login_handled) {
      return;
    }
    // Set before the result is looked at, so a second answer is ignored after a failure as well as
    // after a success.
    impl.voice_login_handled = true;
    if (!ok) {
      ReportIfCurrent(impl, generation, texts::kVoiceLoginFailed);
      return;
    }
    engine->MuteMic(false);
    RequestEnter();
  }));
}

// ---- Entry token and IM enter

void RuzeRazoManager::RequestEnter() {
  RunOnUiThread(ToWeakCallback([this] {
    const uint64_t generation = impl_->road.load();
    // One token request per road: a second call returns here until BeginRoad clears the flag.
    if (!impl_->IsCurrent(generation) || impl_->enter_requested) return;
    impl_->enter_requested = true;
    if (impl_->room_id.load() <= 0) {
      // A room record without its chat room: there is nothing to enter.
      QLOG_APP(texts::kLogTokenError) << impl_->room_id.load();
      ReportIfCurrent(*impl_, generation, texts::kEnterFailed);
      return;
    }
    nim::PluginIn::RuzeRazoRequestEnterAsync(
        impl_->room_id.load(), ToWeakCallback([this, generation](int code, const std::string& token) {
          OnRuzeRazoRequestEnterCallback(generation, code, token);
        }));
  }));
}

// The check and the enter call share one hold of the enter lock. A leave on another thread either
// comes first, and the answer is stale, or waits, finds `entered` set and exits the room again.
void RuzeRazoManager::OnRuzeRazoRequestEnterCallback(uint64_t generation, int code,
                                                     const std::string& token) {
  std::wstring failure;
  {
    std::lock_guard guard(impl_->enter_lock);
    if (!impl_->IsCurrent(generation)) {
      QLOG_APP(texts::kLogStaleAnswer) << code;
      return;
    }
    // Success without a token is treated as a failure, as there would be nothing to enter with.
    if (code == nim_ruzerazo::kResSuccess && !token.empty()) {
      impl_->enter_token = token;
      if (EnterChatRoomLocked()) return;
      failure = texts::kEnterRefused;
    } else {
      QLOG_APP(texts::kLogTokenError) << code;
      failure = TokenErrorText(code);
    }
  }
  // Reported outside the enter lock: the window's link has a lock of its own.
  ReportIfCurrent(*impl_, generation, failure);
}

// Enters again with the token already stored; no new one is requested. The error is reported after
// the lock scope has closed.
void RuzeRazoManager::EnterRuzeRazo() {
  {
    std::lock_guard guard(impl_->enter_lock);
    if (EnterChatRoomLocked()) return;
  }
  ReportOpenError(texts::kEnterRefused);
}

// The caller must hold the enter lock, because this reads the entry token and sets `entered`.
// False means the SDK did not take the call, and `entered` is left as it was.
bool RuzeRazoManager::EnterChatRoomLocked() {
  Impl& impl = *impl_;
  const RoomInfo room = impl.Room();
  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  Json::Value ext;
  BuildRoomEnterExt(account, room, ext);
  nim_ruzerazo::RuzeRazoEnterInfo info;
  info.nick_ = account.nickname;
  info.avatar_ = account.avatar;
  info.ext_ = WriteCompactJson(ext);
  // The same JSON is used for the member's own extension and for the enter notification, so both
  // tell the others the same.
  info.notify_ext_ = info.ext_;
  if (!nim_ruzerazo::RuzeRazo::Enter(impl.room_id.load(), impl.enter_token, info)) {
    QLOG_APP(texts::kLogEnterError);
    return false;
  }
  // Settings are written only for a room this client created, and not when the SDK refused the
  // enter.
  if (impl.created_by_me) {
    WriteUserConfig(texts::kConfigRoomTitle, nbase::UTF8ToWide(room.room_title));
    WriteUserConfig(texts::kConfigRoomTag, nbase::UTF8ToWide(room.room_tag));
  }
  // Marks that the SDK took the call, not that the enter is complete; the window learns of that
  // through OnEnter. A leave from here on must call Exit.
  impl.entered = true;
  return true;
}

// ---- Opening

void RuzeRazoManager::OnRoomOpened() {
  {
    // The previous room's free gifts go before the new ones are asked for, and the lock is
    // released before the fetches.
    std::lock_guard guard(impl_->lock);
    impl_->free_gifts.Clear();
  }
  FetchGifts();
  FetchFreeGifts();
  impl_->emoji_manager->FetchEmojis();
  FetchHostList();
  FetchAdminList();
  // Comes after the fetch calls and does not look at their outcome, so the window must cope with
  // lists that are still empty.
  WithOpenCallback([](IOpenRuzeRazoCallback& open) { open.OnRuzeRazoOpened(); });
  // The box is optional; without one nothing is shown.
  if (impl_->room_box) impl_->room_box->ShowCurrentRoom(nbase::UTF8ToWide(impl_->Room().room_title));
}

// ---- Leave

void RuzeRazoManager::LeaveRuzeRazo() {
  Impl& impl = *impl_;
  {
    // From here no answer of the road enters the chat room.
    std::lock_guard guard(impl.enter_lock);
    // Starts a generation that is closed from the outset, so callbacks of the road being left no
    // longer match.
    BeginRoad(impl, false);
  }
  impl.free_gift_timer_flag.Cancel();
  impl.voice_timeout_flag.Cancel();
  if (impl.room_box) impl.room_box->HideCurrentRoom();
  {
    std::lock_guard guard(impl.lock);
    // Only the member cache goes here; the admin and host lists stay until ClearRoomLists.
    impl.member_cache.clear();
  }
  ExitRoomSessions();
}

void RuzeRazoManager::ExitRoomSessions() {
  Impl& impl = *impl_;
  // Leaves the channel but keeps the engine object, which the next InitAudioService replaces. The
  // flag keeps a second call from leaving twice.
  if (impl.audio_service && !impl.engine_left) {
    impl.audio_service->LeaveChannel();
    impl.engine_left = true;
  }
  // Needed when this runs without LeaveRuzeRazo: a login answer still on its way is then ignored.
  impl.waiting_engine.store(nullptr);
  {
    // This scope ends before the enter lock is taken, so the two locks are not nested here.
    std::lock_guard guard(impl.lock);
    impl.room_notice.Clear();
  }
  std::lock_guard guard(impl.enter_lock);
  // Exit is called only after an accepted enter, so calling this again does nothing to the chat
  // room. The room number itself stays stored.
  if (impl.entered) nim_ruzerazo::RuzeRazo::Exit(impl.room_id.load());
  impl.entered = false;
}

void RuzeRazoManager::ClearRoomLists() {
  // All three go under one hold of the lock, so no reader that takes it sees the lists half
  // cleared.
  std::lock_guard guard(impl_->lock);
  impl_->member_cache.clear();
  impl_->admin_list.clear();
  impl_->host_map.clear();
}

// ---- The current room

bool RuzeRazoManager::IsCreatedByMe() const { return impl_->created_by_me; }
int64_t RuzeRazoManager::GetRoomId() const { return impl_->room_id.load(); }
// Returns a copy; changing it does not change the room held here.
RoomInfo RuzeRazoManager::GetRoomInfo() const { return impl_->Room(); }

void RuzeRazoManager::SetRoomTitle(const std::string& title) {
  std::lock_guard guard(impl_->lock);
  impl_->room_info.room_title = title;
}

// Replaces the record only; the chat-room number behind GetRoomId is kept separately and does not
// change.
void RuzeRazoManager::SetRoomInfo(const RoomInfo& room) {
  std::lock_guard guard(impl_->lock);
  impl_->room_info = room;
}

bool RuzeRazoManager::IsEntered() const {
  // `entered` is written under the enter lock, so it is read under that lock and not under the one
  // for the room data. Calling this with the enter lock held would block unless that lock is
  // recursive.
  std::lock_guard guard(impl_->enter_lock);
  return impl_->entered;
}
// The manager keeps ownership. The pointer is null before the first engine and goes stale when
// InitAudioService replaces the engine, so don't store it.
IAudioService* RuzeRazoManager::GetAudioService() const { return impl_->audio_service.get(); }

nim_ruzerazo::RuzeRazoInfo RuzeRazoManager::GetNimRoomInfo() const {
  std::lock_guard guard(impl_->lock);
  return impl_->nim_room_info;
}

void RuzeRazoManager::SetNimRoomInfo(const nim_ruzerazo::RuzeRazoInfo& info) {
  std::lock_guard guard(impl_->lock);
  impl_->nim_room_info = info;
}

RoomMember RuzeRazoManager::GetMyMember() const {
  std::lock_guard guard(impl_->lock);
  return impl_->my_member;
}

void RuzeRazoManager::SetMyMember(const RoomMember& member) {
  std::lock_guard guard(impl_->lock);
  impl_->my_member = member;
}

EmojiManager& RuzeRazoManager::GetEmojiManager() { return *impl_->emoji_manager; }

// Not owned: the box must call ClearCurrentRoomBox before it is destroyed.
void RuzeRazoManager::SetCurrentRoomBox(CurrentRoomBox* box) { impl_->room_box = box; }

void RuzeRazoManager::ClearCurrentRoomBox(CurrentRoomBox* box) {
  // Compared first, so an older box that goes away after a newer one was set leaves the newer one
  // in place.
  if (impl_->room_box == box) impl_->room_box = nullptr;
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no room id.
void RuzeRazoManager::SendSoundLevel(const std::string& token, float level) {
  ::SendSoundLevel(impl_->room_id.load(), token, level);
}
