// RuzeRazoManager's state, shared by its two source files. Private to the session.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "login/records/room_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/free_gift_countdowns.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/room_list_records.h"
#include "ruzerazo/session/ruzerazo_manager.h"

class CurrentRoomBox;
class EmojiManager;

struct RuzeRazoManager::Impl {
  Impl();
  ~Impl();

  // ---- The road. Each start and each leave begins a new generation; an answer carries the
  // generation it was asked under and is dropped when that is no longer the current one.
  std::atomic<uint64_t> road{0};
  // The road has started and not been left.
  std::atomic<bool> road_open{false};
  std::atomic<int64_t> room_id{0};
  std::atomic<bool> voice_answered{false};
  // The engine whose login the current road waits for; compared, never dereferenced, off the
  // UI thread.
  std::atomic<IAudioService*> waiting_engine{nullptr};

  std::atomic<bool> created_by_me{false};

  // The IM enter runs on the IM SDK's thread (in the entry token's answer) and the leave on the
  // UI thread: a road's generation changes, and the chat room is entered or exited, only under
  // this lock, so an enter either happens before the leave (which then exits) or not at all.
  mutable std::mutex enter_lock;
  bool entered = false;
  std::string enter_token;

  // UI thread only.
  bool voice_login_handled = false;
  // The entry token was asked for on this road (an engine that reports its join again does not
  // enter the chat room twice).
  bool enter_requested = false;
  bool engine_left = true;
  std::unique_ptr<IAudioService> audio_service;
  CurrentRoomBox* room_box = nullptr;
  nbase::WeakCallbackFlag voice_timeout_flag;
  nbase::WeakCallbackFlag free_gift_timer_flag;
  std::unique_ptr<EmojiManager> emoji_manager;

  // ---- Read from other threads too: behind `lock`.
  mutable std::mutex lock;
  RoomInfo room_info;
  nim_ruzerazo::RuzeRazoInfo nim_room_info;
  RoomMember my_member;
  std::map<std::string, RoomMember> member_cache;
  std::shared_ptr<const std::function<void(const std::string&)>> member_cached_listener;
  std::vector<RoomMember> admin_list;
  std::map<std::string, RoomMember> host_map;
  std::vector<GuardRankModel> guard_rank_list;
  RoomNotice room_notice;
  FreeGiftCountdowns free_gifts{std::chrono::seconds(kFreeGiftWaitSeconds)};
  FreeGiftListener free_gift_listener;

  // ---- The order of list answers. Replies of one list may arrive in any order (the service
  // answers side by side): one asked before the last applied would bring back the list that one
  // replaced. Each list (by its log line) numbers its requests; `list_order_lock` is held from
  // the check through the apply, and is taken before `lock`, never after it.
  std::mutex list_order_lock;
  std::map<const wchar_t*, uint64_t> list_asked;
  std::map<const wchar_t*, uint64_t> list_applied;

  bool IsCurrent(uint64_t generation) const { return road_open.load() && road.load() == generation; }
  RoomInfo Room() const {
    std::lock_guard guard(lock);
    return room_info;
  }
};

// Runs `task` now when called on the UI thread, else posts it there.
void RunOnUiThread(std::function<void()> task);
