// What the room session keeps about the open room: the member cache, the admin, host and guard
// lists, the notice, the gift catalogues with the free-gift countdowns, the room-state clock,
// the window's seats and the speaking reports.
#include <algorithm>
#include <utility>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/current_room_box.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_state_clock.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/room_session_texts.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/room_window_port.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/ruzerazo_manager_impl.h"
#include "ui/http/http_service.h"

namespace texts = room_session;

namespace {

constexpr int kRadioRoomTemplate = 4;
// Download-cache kinds of the gift pictures and animations.
constexpr HttpResourceType kGiftImageResource = HttpResourceType(2);
constexpr HttpResourceType kGiftAnimationResource = HttpResourceType(6);
// In microseconds, so the tick comes once a second.
constexpr int64_t kFreeGiftTickUs = 1'000'000;

// One empty field out of the four makes the record incomplete, and GetMemberInfo then throws it
// away and fetches the member again.
bool IsComplete(const RoomMember& member) {
  return !member.avatar.empty() && !member.nickname.empty() && !member.gender.empty() &&
         !member.birthday.empty();
}

// The gifts of a catalogue reply, their picture and animation asked of the download cache.
std::vector<GiftInfo> ReadGifts(const Json::Value& result) {
  std::vector<GiftInfo> gifts;
  for (const Json::Value& element : JsonElements(result)) {
    GiftInfo gift(element);
    // Both downloads are requested before the gift is moved into the list, because the move may
    // leave its id and addresses empty.
    GetHttpResourcePath(kGiftImageResource, gift.id, ThumbUrl48(gift.giftImg));
    GetHttpResourcePath(kGiftAnimationResource, gift.id, gift.animationUrl);
    gifts.push_back(std::move(gift));
  }
  return gifts;
}

bool HeldLevel(const std::string& text) { return GuardLevels::Held(text); }

}  // namespace

// ---- Member cache

bool RuzeRazoManager::GetMemberInfo(const std::string& token, RoomMember& out) {
  {
    std::lock_guard guard(impl_->lock);
    const auto it = impl_->member_cache.find(token);
    if (it != impl_->member_cache.end()) {
      // `out` is overwritten even when the record turns out incomplete, so a caller may rely on it
      // only after a true answer.
      out = it->second;
      if (IsComplete(out)) return true;
      QLOG_APP(texts::kLogMemberIncomplete);
      // With the entry gone, IsMemberCached answers false as well until a new record is stored.
      impl_->member_cache.erase(it);
    } else {
      QLOG_APP(texts::kLogMemberNotCached) << LoggedAccount(token);
    }
  }
  // Called after the lock is released. The answer is stored later through CacheMember, so this
  // call still returns false and the caller has to ask again. A fetched record that is still
  // incomplete is stored too, and the next call drops it and fetches once more.
  FetchMember(token);
  return false;
}

// Tells only that an entry exists. An incomplete record counts here, while GetMemberInfo would
// refuse it.
bool RuzeRazoManager::IsMemberCached(const std::string& token) const {
  std::lock_guard guard(impl_->lock);
  return impl_->member_cache.count(token) != 0;
}

void RuzeRazoManager::RemoveCachedMember(const std::string& token) {
  std::lock_guard guard(impl_->lock);
  impl_->member_cache.erase(token);
}

void RuzeRazoManager::CacheMember(const RoomMember& member) {
  if (member.token.empty()) return;
  std::shared_ptr<const std::function<void(const std::string&)>> listener;
  {
    std::lock_guard guard(impl_->lock);
    impl_->member_cache[member.token] = member;
    // The pointer is copied under the lock and the call made after it, so the listener may ask the
    // manager for members without a deadlock on this non-recursive mutex. A listener replaced in
    // between can still get this one call.
    listener = impl_->member_cached_listener;
  }
  if (listener && *listener) (*listener)(member.token);
}

void RuzeRazoManager::SetMemberCachedListener(std::function<void(const std::string& token)> listener) {
  std::lock_guard guard(impl_->lock);
  // An empty function is stored as a null pointer. Sharing a const function lets CacheMember take
  // a pointer under the lock instead of copying the function for each member.
  impl_->member_cached_listener =
      listener ? std::make_shared<const std::function<void(const std::string&)>>(std::move(listener)) : nullptr;
}

void RuzeRazoManager::FetchMember(const std::string& token) {
  const int64_t room_id = impl_->room_id.load();
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      room_id, {token},
      ToWeakCallback([this, token](int64_t reply_room, int code,
                            const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        QLOG_APP(texts::kLogFetchMember) << code << reply_room;
        // The room may have changed while the request was under way. An answer for a room that is
        // no longer the current one is dropped, so its members do not enter the new room's cache.
        if (code != nim_ruzerazo::kResSuccess || reply_room != impl_->room_id.load() ||
            members.empty()) {
          return;
        }
        if (auto info = RecordAnswering(reply_room, members, token)) CacheMember(RoomMemberFromSdk(*info));
      }));
}

// ---- Lists

std::function<void(bool, int, const std::string&)> RuzeRazoManager::ListReply(
    const wchar_t* log_line, std::function<void(const Json::Value&)> apply) {
  // Road and request number are fixed when the request is made, not when its answer arrives. With
  // no road open the request still goes out, but IsCurrent will refuse the answer.
  const uint64_t generation = impl_->road.load();
  uint64_t asked = 0;
  {
    std::lock_guard order(impl_->list_order_lock);
    // Numbers start at 1 and are counted per `log_line` pointer, not per text, so every request of
    // one list must pass the same constant.
    asked = ++impl_->list_asked[log_line];
  }
  return ToWeakCallback([this, generation, asked, log_line, apply = std::move(apply)](
                            bool ok, int code, const std::string& reply) {
    QLOG_APP(log_line) << ok << code << MaskSecretsInReply(reply);
    Json::Value result;
    std::string reply_code;
    std::string msg;
    // A failed reply leaves `list_applied` alone, so an older good answer that arrives after it
    // can still be applied.
    if (!ParseReply(ok, reply, result, true, reply_code, msg)) return;
    if (!impl_->IsCurrent(generation)) {
      QLOG_APP(texts::kLogStaleAnswer) << log_line;
      return;
    }
    // Held until `apply` returns, so two answers of one list cannot overtake each other between
    // check and store. `apply` must therefore not start another list request itself, since
    // ListReply takes this same lock; follow-up work is posted instead. For the same reason no
    // Fetch call that uses ListReply may be made while `lock` is held.
    std::lock_guard order(impl_->list_order_lock);
    uint64_t& applied = impl_->list_applied[log_line];
    // Example: requests 1 and 2 are out and answer 2 comes first, so `applied` becomes 2; answer 1
    // then fails the check, as 1 < 2, and is dropped. Arriving in order, both are applied.
    if (asked < applied) {
      QLOG_APP(texts::kLogOlderListAnswer) << log_line;
      return;
    }
    applied = asked;
    apply(result);
  });
}

void RuzeRazoManager::FetchAdminList() {
  api::GetAdminList(impl_->Room().room_id, ListReply(texts::kLogAdminList, [this](const Json::Value& result) {
    std::vector<RoomMember> admins = RoomMembersFromUsers(result);
    {
      std::lock_guard guard(impl_->lock);
      // Refreshes only members already in the cache. Other admins are not added, and the
      // cached-member listener is not called for either. The loop has to run before the list is
      // moved away below.
      for (const RoomMember& admin : admins) {
        const auto cached = impl_->member_cache.find(admin.token);
        if (cached != impl_->member_cache.end()) cached->second = admin;
      }
      impl_->admin_list = std::move(admins);
    }
    // Posted rather than called, as the reply may be on another thread and the list order lock is
    // still held here.
    PostTask(kThreadUI, ToWeakCallback([this] { RefreshFormAdminMarks(); }));
  }));
}

bool RuzeRazoManager::IsAdmin(const std::string& token) const {
  std::lock_guard guard(impl_->lock);
  return std::any_of(impl_->admin_list.begin(), impl_->admin_list.end(),
                     [&token](const RoomMember& admin) { return admin.token == token; });
}

std::vector<RoomMember> RuzeRazoManager::GetAdminList() const {
  std::lock_guard guard(impl_->lock);
  return impl_->admin_list;
}

void RuzeRazoManager::FetchHostList() {
  api::GetHostList(impl_->Room().room_id, ListReply(texts::kLogHostList, [this](const Json::Value& result) {
    std::map<std::string, RoomMember> hosts;
    // The key is read before the move assignment takes the host's contents. If a token is listed
    // twice, the later record wins.
    for (RoomMember& host : RoomMembersFromUsers(result)) hosts[host.token] = std::move(host);
    // The map is built before locking and swapped in whole, so readers see either the old list or
    // the new one, never a half-filled one.
    std::lock_guard guard(impl_->lock);
    impl_->host_map = std::move(hosts);
  }));
}

bool RuzeRazoManager::IsInHostList(const std::string& token) const {
  std::lock_guard guard(impl_->lock);
  return impl_->host_map.count(token) != 0;
}

std::map<std::string, RoomMember> RuzeRazoManager::GetHostMap() const {
  std::lock_guard guard(impl_->lock);
  return impl_->host_map;
}

// Changes only the local copy. The next host-list reply replaces the whole map, so a host the
// service still lists comes back.
void RuzeRazoManager::EraseHost(const std::string& token) {
  std::lock_guard guard(impl_->lock);
  impl_->host_map.erase(token);
}

void RuzeRazoManager::FetchGuardRank() {
  // Asked by the host's token, which comes from the window, and not by the room id as the admin
  // and host lists are.
  api::GetRadioGuardRank(GetHostToken(), ListReply(texts::kLogGuardRank, [this](const Json::Value& result) {
    std::vector<GuardRankModel> ranking;
    for (const Json::Value& entry : JsonElements(result)) ranking.emplace_back(entry);
    std::lock_guard guard(impl_->lock);
    impl_->guard_rank_list = std::move(ranking);
  }));
}

std::vector<GuardRankModel> RuzeRazoManager::GetGuardRankList() const {
  std::lock_guard guard(impl_->lock);
  return impl_->guard_rank_list;
}

bool RuzeRazoManager::HasGuardLevel(const std::string& token, int level) const {
  std::lock_guard guard(impl_->lock);
  // Checked first, so a ranking still held here gives no levels in a room with another template.
  if (impl_->room_info.templet != kRadioRoomTemplate) return false;
  const auto entry = std::find_if(impl_->guard_rank_list.begin(), impl_->guard_rank_list.end(),
                                  [&token](const GuardRankModel& m) { return m.user_token == token; });
  if (entry == impl_->guard_rank_list.end()) return false;
  // Each level looks at its own field only: holding gold answers true for level 1 but says nothing
  // about level 3. Levels outside 1 to 3 answer false.
  switch (level) {
    case 1: return HeldLevel(entry->seat_type.gold);
    case 2: return HeldLevel(entry->seat_type.silver);
    case 3: return HeldLevel(entry->seat_type.bronze);
    default: return false;
  }
}

// ---- Roles and the window's seats

bool RuzeRazoManager::IsRoomOwner() const {
  // A room created on this road needs no owner token in its record to count as the user's own.
  if (impl_->created_by_me) return true;
  const std::string owner = impl_->Room().GetOwnerToken();
  // The empty check keeps a record without an owner from matching an account token that is empty
  // too.
  return !owner.empty() && owner == AppContext::GetInstance()->GetToken();
}

// The token stays empty when there is no room window to ask, so callers must treat empty as no
// host.
std::string RuzeRazoManager::GetHostToken() {
  std::string token;
  WithRoomWindowPort([&token](RoomWindowPort& port) { token = port.GetHostToken(); });
  return token;
}

bool RuzeRazoManager::IsSelfHost() {
  const std::string host = GetHostToken();
  return !host.empty() && host == AppContext::GetInstance()->GetToken();
}

bool RuzeRazoManager::IsOnSeat(const std::string& token) {
  bool on_seat = false;
  WithRoomWindowPort([&](RoomWindowPort& port) { on_seat = port.IsOnSeat(token); });
  return on_seat;
}

bool RuzeRazoManager::IsSpeaker(const std::string& token) {
  // Without a host GetHostToken returns an empty text, which an empty `token` would equal; this
  // check keeps that from counting as a speaker.
  if (token.empty()) return false;
  return IsOnSeat(token) || token == GetHostToken();
}

void RuzeRazoManager::RefreshFormRoomInfo() {
  WithRoomWindowPort([](RoomWindowPort& port) { port.FetchRoomInfo(false); });
}

void RuzeRazoManager::RefreshFormAdminMarks() {
  WithRoomWindowPort([](RoomWindowPort& port) { port.RefreshAdminMarks(); });
}

// ---- Room notice

void RuzeRazoManager::FetchRoomNotice() {
  // Captured separately from ListReply's own check, because the road can still change between that
  // check and the posted UI step, which compares it again.
  const uint64_t generation = impl_->road.load();
  api::GetRoomNoticeInfo(impl_->Room().room_id, ListReply(texts::kLogNotice, [this, generation](const Json::Value& result) {
    const RoomNotice notice(result);
    bool first = false;
    {
      std::lock_guard guard(impl_->lock);
      // Must be read before the stored notice is replaced. A notice stored earlier through
      // SetRoomNotice with a room id also counts, and the welcome is then not shown.
      first = impl_->room_notice.roomId.empty();
      impl_->room_notice = notice;
    }
    // Runs after the lock is released, since IsRoomOwner may read the room record under the same
    // lock.
    if (IsRoomOwner()) WriteUserConfig(texts::kConfigRoomTitle, nbase::UTF8ToWide(notice.title));
    PostTask(kThreadUI, ToWeakCallback([this, generation, notice, first] {
               ApplyRoomNotice(generation, notice, first);
             }));
  }));
}

void RuzeRazoManager::ApplyRoomNotice(uint64_t generation, const RoomNotice& notice, bool first) {
  if (!impl_->IsCurrent(generation)) return;
  SetRoomTitle(notice.title);
  // The box is null while the lobby has not set one.
  if (impl_->room_box) impl_->room_box->ShowCurrentRoom(nbase::UTF8ToWide(notice.title));
  if (first && !notice.welcomeMessage.empty()) ShowWelcomeMessage(notice.welcomeMessage);
}

RoomNotice RuzeRazoManager::GetRoomNotice() const {
  std::lock_guard guard(impl_->lock);
  return impl_->room_notice;
}

// Stores the notice only. The room title, the lobby's box and the welcome tip are left as they
// are, unlike after a fetched notice.
void RuzeRazoManager::SetRoomNotice(const RoomNotice& notice) {
  std::lock_guard guard(impl_->lock);
  impl_->room_notice = notice;
}

void RuzeRazoManager::ShowWelcomeMessage(const std::string& text) {
  if (text.empty()) return;
  WithRoomWindowPort([&text](RoomWindowPort& port) { port.QueueTip(text); });
}

// ---- The room-state clock

bool RuzeRazoManager::IsRoomInfoRefreshDue(int64_t now_seconds) {
  // Zero means no state has been stamped yet. Measured against zero, the elapsed time would be the
  // whole clock reading, and the first call would nearly always be due.
  if (GetLastRoomStateTime() == 0) MarkRoomStateArrived();
  const int64_t since = now_seconds - GetLastRoomStateTime();
  // Example: with the last state at 100, a call at 107 gives 7 and is not due; at 108 it gives 8,
  // is due and moves the stamp to 108, so the next is due at 116. A stamp later than `now_seconds`
  // is not due either.
  if (since < 0 || since < kRoomInfoRefreshSeconds) return false;
  // Stamped when the refresh is granted, not when its reply arrives, so calls made in the meantime
  // do not start a second fetch.
  SetLastRoomStateTime(now_seconds);
  return true;
}

// ---- Gifts

void RuzeRazoManager::FetchGifts() {
  api::GetRoomGifts(ListReply(texts::kLogGifts, [](const Json::Value& result) {
    AppContext::GetInstance()->SetGiftList(ReadGifts(result));
  }));
}

void RuzeRazoManager::FetchFreeGifts() {
  api::GetFreeRoomGifts(ListReply(texts::kLogFreeGifts, [this](const Json::Value& result) {
    SetFreeGifts(ReadGifts(result));
  }));
}

void RuzeRazoManager::SetFreeGifts(std::vector<GiftInfo> gifts) {
  {
    std::lock_guard guard(impl_->lock);
    // Clearing first removes the countdowns of gifts no longer listed. Those still listed start
    // over at the full wait, even if they were nearly done.
    impl_->free_gifts.Clear();
    for (GiftInfo& gift : gifts) {
      // Set through the reference, so the mark is part of the list handed to the app context
      // below.
      gift.free = 1;
      impl_->free_gifts.Start(gift.id);
    }
  }
  PostTask(kThreadUI, ToWeakCallback([this] { StartFreeGiftTimer(); }));
  // Comes last because it gives the list away, and the loop above still needed the ids.
  AppContext::GetInstance()->SetFreeGiftList(std::move(gifts));
}

void RuzeRazoManager::SetFreeGiftClock(FreeGiftCountdowns::Now now) {
  std::lock_guard guard(impl_->lock);
  FreeGiftCountdowns countdowns(std::chrono::seconds(kFreeGiftWaitSeconds), std::move(now));
  // Only the ids are carried over. A gift with 120 seconds left on the old clock has 300 again on
  // the new one.
  for (const auto& [id, seconds] : impl_->free_gifts.All()) countdowns.Start(id);
  impl_->free_gifts = std::move(countdowns);
}

void RuzeRazoManager::StartFreeGiftTimer() {
  // One tick per room: a later free-gift reply only resets the countdowns.
  if (impl_->free_gift_timer_flag.HasUsed() || !impl_->road_open.load()) return;
  // Bound to its own flag, so the tick can be cancelled without dropping the manager's other
  // pending callbacks.
  PostRepeatedTask(kThreadUI, impl_->free_gift_timer_flag.ToWeakCallback([this] { OnFreeGiftTick(); }),
                   kFreeGiftTickUs, -1);
}

void RuzeRazoManager::OnFreeGiftTick() {
  std::vector<std::pair<std::string, int>> ticked;
  FreeGiftListener listener;
  {
    std::lock_guard guard(impl_->lock);
    // Countdowns and listener are copied together, so a listener may reset a gift or remove itself
    // during the calls. The rest of this round still uses the copies, and the change shows from
    // the next tick.
    ticked = impl_->free_gifts.All();
    listener = impl_->free_gift_listener;
  }
  // Outside the lock: the panel's listener may ask for a countdown.
  if (!listener) return;
  for (const auto& [id, seconds] : ticked) listener(id, seconds);
}

int RuzeRazoManager::GetFreeGiftCountdown(const std::string& gift_id) const {
  std::lock_guard guard(impl_->lock);
  return impl_->free_gifts.SecondsLeft(gift_id);
}

void RuzeRazoManager::ResetFreeGiftCountdown(const std::string& gift_id) {
  std::lock_guard guard(impl_->lock);
  impl_->free_gifts.Restart(gift_id);
}

void RuzeRazoManager::SetFreeGiftListener(FreeGiftListener listener) {
  std::lock_guard guard(impl_->lock);
  impl_->free_gift_listener = std::move(listener);
}

// ---- Speaking: to the UI thread first, then to the window if there is one.

// A report still queued when the room is left (or another is entered) is dropped: the engine's
// last marks must not show after the leave.
void RuzeRazoManager::OnUserSpeakByUid(unsigned uid) {
  // Read here, before posting. Both a start and a leave begin a new generation, so comparing the
  // number in the task is enough to spot a road that has ended.
  const uint64_t road = impl_->road.load();
  PostTask(kThreadUI, ToWeakCallback([this, uid, road] {
             if (impl_->road.load() != road) return;
             unsigned shown = uid;
             // An id of 0 is taken as the user himself and replaced by the account's own number,
             // converted from text, so that the window can find his mark.
             if (shown == 0) {
               shown = static_cast<unsigned>(
                   StringToInt64(AppContext::GetInstance()->GetAccountInfo().wekNo));
             }
             WithRoomWindowPort([shown](RoomWindowPort& port) { port.ShowSpeakingByUid(shown); });
           }));
}

void RuzeRazoManager::OnUserSpeakByToken(std::string token) {
  const uint64_t road = impl_->road.load();
  PostTask(kThreadUI, ToWeakCallback([this, road, token = std::move(token)] {
             if (impl_->road.load() != road) return;
             WithRoomWindowPort([&token](RoomWindowPort& port) { port.ShowSpeakingByToken(token); });
           }));
}

// ---- Free functions on the instance

bool IsRoomOwnerToken(const std::string& token) {
  // An empty token is refused first, as it would equal the owner token of a record that has none.
  return !token.empty() && token == RuzeRazoManager::GetInstance()->GetRoomInfo().GetOwnerToken();
}

bool IsRoomAdminToken(const std::string& token) { return RuzeRazoManager::GetInstance()->IsAdmin(token); }

bool IsSuperManagerToken(const std::string& token) {
  RoomMember member;
  // `member` is read only after a true answer. False can also mean that the member is not known
  // yet, and a later call may answer differently once the fetch has stored him.
  return RuzeRazoManager::GetInstance()->GetMemberInfo(token, member) && member.superManager == "1";
}
