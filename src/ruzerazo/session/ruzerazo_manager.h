// RuzeRazoManager: the process-wide room session. It drives the road from the room window's
// start to a voice channel and an entered IM chat room and back out again, and keeps what the
// room window and the dialogs ask about the room: the member cache, the admin, host and guard
// lists, the notice, the gift catalogues with the free-gift countdowns, the room-state refresh
// rule, and the speaking reports of the voice engines.
//
// Threads: the road's state (room, engine) lives on the UI thread. Replies of the HTTP transport
// parse on its thread and post the road's next step to the UI thread; the entry token's answer
// enters the chat room on the IM SDK's thread, under a lock the leave takes too. Each road has
// its own generation, and an answer of a road that was left (or replaced) is dropped. The lists, the cache, the notice and the countdowns sit behind one lock;
// their getters return copies. Failures reach the window's IOpenRuzeRazoCallback through the
// link (room_window_link.h), whichever thread finds them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "login/records/room_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/free_gift_countdowns.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/room_list_records.h"
#include "voice/audio_service.h"
#include "voice/user_speak_callback.h"
#include "voice/voice_room_host.h"

class CurrentRoomBox;
class EmojiManager;

class RuzeRazoManager : public nbase::SupportWeakCallback,
                        public IUserSpeakCallback,
                        public VoiceRoomHost {
 public:
  using FreeGiftListener = std::function<void(const std::string& gift_id, int seconds)>;
  // The manager's state (ruzerazo_manager_impl.h).
  struct Impl;

  // Seconds a free gift waits after it was listed or sent.
  static constexpr int kFreeGiftWaitSeconds = 300;
  // The room state is fetched again once this many seconds passed since the last one.
  static constexpr int64_t kRoomInfoRefreshSeconds = 8;
  // The voice login's time-out, on the misc thread.
  static constexpr int64_t kVoiceTimeoutUs = 10'000'000;

  static RuzeRazoManager* GetInstance();

  RuzeRazoManager(const RuzeRazoManager&) = delete;
  RuzeRazoManager& operator=(const RuzeRazoManager&) = delete;

  // ---- The road (UI thread unless said otherwise). The room window calls one of the two
  // starts from CreateOrJoinRoom and LeaveRuzeRazo from its final message.
  // The own room: created (or reopened) on the service, opened, then voice and IM entry.
  void StartCreateRoad(const std::string& room_title, const std::string& templet);
  // An existing room: voice and IM entry, no create and no open command.
  void StartJoinRoad(const RoomInfo& room);
  // Steps of the road, in the order they run; the starts call them. EnterRuzeRazo may run on
  // any thread (the entry token's answer calls it on the IM SDK's).
  void CreateRuzeRazo(const std::string& name, const std::string& type);
  void OpenRuzeRazo();
  void InitAudioService();
  void OnRoomOpened();
  void EnterRuzeRazo();
  // Cancels the time-outs and the free-gift tick, hides the lobby's box, empties the member
  // cache, leaves the voice channel and the IM chat room. Ends the road.
  void LeaveRuzeRazo();
  void ExitRoomSessions();
  // The room window's destructor: empties the member cache and the admin and host lists.
  void ClearRoomLists();

  // VoiceRoomHost (the engines call these; any thread).
  void OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) override;
  void MarkVoiceAnswered() override;
  void ReportOpenError(const std::wstring& text) override;
  // Asks the IM SDK for the entry token of the current room; its answer enters the room.
  void RequestEnter() override;
  bool IsSpeaker(const std::string& token) override;
  void SendSoundLevel(const std::string& token, float level) override;

  // ---- The current room (UI thread).
  bool IsCreatedByMe() const;
  RoomInfo GetRoomInfo() const;
  // Any thread: every chat-room callback is compared with it.
  int64_t GetRoomId() const;
  // The room window keeps the room's title and template current as it applies room states.
  void SetRoomTitle(const std::string& title);
  // A room-info change ("23") replaces the whole record (title, tag, template).
  void SetRoomInfo(const RoomInfo& room);
  // The IM chat room is entered (the SDK took the enter call) on the current road. Any thread.
  bool IsEntered() const;
  // The engine of the current room, null before one was made (MuteMic, publishing).
  IAudioService* GetAudioService() const;
  // The SDK's record of the entered room and the own member, stored by the window's OnEnter.
  nim_ruzerazo::RuzeRazoInfo GetNimRoomInfo() const;
  void SetNimRoomInfo(const nim_ruzerazo::RuzeRazoInfo& info);
  RoomMember GetMyMember() const;
  void SetMyMember(const RoomMember& member);
  // The room's emoji allowance.
  EmojiManager& GetEmojiManager();

  // ---- The lobby's current-room box (UI thread). The lobby sets it each time it initialises
  // and clears it in its destructor; a clear for another box is ignored.
  void SetCurrentRoomBox(CurrentRoomBox* box);
  void ClearCurrentRoomBox(CurrentRoomBox* box);

  // ---- Member cache (any thread).
  // True with a complete record (avatar, nickname, gender, birthday); else logs, drops an
  // incomplete entry, starts an IM fetch and answers false.
  bool GetMemberInfo(const std::string& token, RoomMember& out);
  bool IsMemberCached(const std::string& token) const;
  void RemoveCachedMember(const std::string& token);
  // Stores (replaces) a member under its token; an empty token is ignored.
  void CacheMember(const RoomMember& member);
  void FetchMember(const std::string& token);
  // Called, on the caching thread and outside the cache's lock, with the token of every member
  // stored from now on; one listener (the room window), null to remove it.
  void SetMemberCachedListener(std::function<void(const std::string& token)> listener);

  // ---- Lists (Fetch* on any thread; the replies rebuild the lists).
  void FetchGifts();
  void FetchFreeGifts();
  void FetchHostList();
  void FetchAdminList();
  void FetchGuardRank();
  bool IsAdmin(const std::string& token) const;
  std::vector<RoomMember> GetAdminList() const;
  bool IsInHostList(const std::string& token) const;
  // A copy of the host list, by token, taken under the lists' lock.
  std::map<std::string, RoomMember> GetHostMap() const;
  // Takes a host off the list held here (the service removed him).
  void EraseHost(const std::string& token);
  std::vector<GuardRankModel> GetGuardRankList() const;
  // Radio rooms only (template 4); level 1 gold, 2 silver, 3 bronze.
  bool HasGuardLevel(const std::string& token, int level) const;

  // ---- Roles and the window's seats.
  bool IsRoomOwner() const;
  std::string GetHostToken();
  bool IsSelfHost();
  bool IsOnSeat(const std::string& token);
  // UI thread: the window fetches the room state (without the missing members).
  void RefreshFormRoomInfo();
  // UI thread: the window refreshes its admin marks.
  void RefreshFormAdminMarks();

  // ---- Room notice.
  void FetchRoomNotice();
  RoomNotice GetRoomNotice() const;
  void SetRoomNotice(const RoomNotice& notice);
  // UI thread: a non-empty text becomes a tip row of the open window.
  void ShowWelcomeMessage(const std::string& text);

  // ---- The room-state clock: true (and remembered) once 8 s passed since the last state.
  // `now_seconds` on the monotonic scale of RoomStateClockNow.
  bool IsRoomInfoRefreshDue(int64_t now_seconds);

  // ---- Free gifts (UI thread unless said otherwise).
  // Any thread: the free gifts as listed, kept for the panel, each waiting its 300 s from now
  // (a gift no longer listed has no countdown); the once-a-second refresh starts on the UI
  // thread while a room is open.
  void SetFreeGifts(std::vector<GiftInfo> gifts);
  // The clock the countdowns run on: the steady clock unless a caller brings its own. The
  // countdowns running start again on it.
  void SetFreeGiftClock(FreeGiftCountdowns::Now now);
  // Seconds left, -1 for a gift without a countdown.
  int GetFreeGiftCountdown(const std::string& gift_id) const;
  // Back to 300 s; an id without a countdown is ignored.
  void ResetFreeGiftCountdown(const std::string& gift_id);
  // The gift panel's listener, called every second per countdown; empty removes it.
  void SetFreeGiftListener(FreeGiftListener listener);

  // ---- IUserSpeakCallback (the engines' threads): posted to the UI thread, then to the
  // attached window.
  void OnUserSpeakByUid(unsigned uid) override;
  void OnUserSpeakByToken(std::string token) override;

 private:
  RuzeRazoManager();
  ~RuzeRazoManager() override;

  // UI thread: the create reply of road `generation`.
  void OnRoomCreated(uint64_t generation, const RoomInfo& room);
  // IM SDK thread: the entry token of road `generation`; enters the chat room with it.
  void OnRuzeRazoRequestEnterCallback(uint64_t generation, int code, const std::string& token);
  // Under the enter lock: the IM enter call; false when the SDK refused it.
  bool EnterChatRoomLocked();
  // UI thread: a notice reply applied (title, lobby box, the first notice's welcome).
  void ApplyRoomNotice(uint64_t generation, const RoomNotice& notice, bool first);
  void StartFreeGiftTimer();
  void OnFreeGiftTick();
  // The reply callback of a list request of the current road: logs `log_line`, parses with
  // toasts, and hands "result" to `apply` when it was accepted, the road is still current and no
  // later request of the same list (the same `log_line`) has been applied.
  std::function<void(bool, int, const std::string&)> ListReply(
      const wchar_t* log_line, std::function<void(const Json::Value&)> apply);

  std::unique_ptr<Impl> impl_;
};

// The room's owner token equals `token`.
bool IsRoomOwnerToken(const std::string& token);
// `token` is in the room's admin list.
bool IsRoomAdminToken(const std::string& token);
// The cached member (complete) is a super manager; an uncached token answers false and is
// fetched.
bool IsSuperManagerToken(const std::string& token);
