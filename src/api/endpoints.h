// The main JSON API: one function per endpoint. Each fills its request, sends it as a signed
// JSON POST to its host and returns; the reply reaches `callback` on the transport's thread,
// to be read with ParseReply. "token" parameters are the own session token, filled in here.
#pragma once

#include <string>
#include <vector>

#include "api/dispatch_order_request.h"
#include "api/reply_callback.h"
#include "ruzerazo/session/records/room_emoji.h"

namespace api {

// ---- Login and account -----------------------------------------------------------------------
// Sends the MD5 of the typed password, never the password itself.
void Login(const std::string& mobile, const std::string& password, const ReplyCallback& callback);
// Redeems the code that SimCodeForLogin had sent; both use content-host paths. A code from
// SendSimCode belongs to the passport flow and goes to GetAuthCode.
void SimCodeLogin(const std::string& mobile, const std::string& code, const ReplyCallback& callback);
void SendSimCode(const std::string& mobile, const ReplyCallback& callback);
// The middle step of the passport flow: SendSimCode sends the code, this call checks it, and
// AuthCodeLogin then takes an `auth_token` in place of the code.
void GetAuthCode(const std::string& mobile, const std::string& verify_code,
                 const ReplyCallback& callback);
void AuthCodeLogin(const std::string& mobile, const std::string& auth_token,
                   const ReplyCallback& callback);
void SimCodeForLogin(const std::string& mobile, const ReplyCallback& callback);
// `to_token` is the user asked about. The caller's own token is not an argument here.
void GetUserSimpleProfile(const std::string& to_token, const ReplyCallback& callback);
void GetUserBaseInfo(const std::string& user_token, const ReplyCallback& callback);
// Takes no user: the request can identify the account only by what the client adds itself, so call
// it with a session in place.
void GetAccount(const ReplyCallback& callback);

// ---- Follows, fans and search ----------------------------------------------------------------
void FollowUser(const std::string& to_user, const ReplyCallback& callback, int is_cancel_black = 1);
void UnFollowUser(const std::string& to_user, const ReplyCallback& callback);
void GetFollowList(const ReplyCallback& callback);
// The page is a text here, while GetRuzeRazoList takes an int. The page size is not the caller's
// to choose; see kFansPageSize.
void GetFansList(const std::string& page_no, const ReplyCallback& callback);
// Without a page argument a caller cannot go beyond the fixed page set by kSearchPageNo and
// kSearchPageSize.
void SearchByKey(const std::string& keys, const ReplyCallback& callback);

// ---- Lobby and rooms -------------------------------------------------------------------------
void GetRuzeRazoList(const std::string& type, const std::string& templet, int page_no,
                     int page_size, const ReplyCallback& callback);
void GetRuzeRazoTab(const ReplyCallback& callback);
void GetMyTemplateList(const ReplyCallback& callback);
void GetMySelfRoomStatus(const ReplyCallback& callback);
void EnterRuzeRazo(const std::string& room_id, const ReplyCallback& callback);
// The main API's leave call. It is separate from the "00" room command, so sending one does not
// send the other.
void LeaveRuzeRazo(const std::string& room_id, const ReplyCallback& callback);
void CreateRuzeRazo(const std::string& room_title, const std::string& templet,
                    const ReplyCallback& callback);
// Needs the room's `templet` as well as its id. The room-command API has a close path of its own,
// kPathCloseRoom.
void CloseRuzeRazo(const std::string& room_id, const std::string& templet,
                   const ReplyCallback& callback);
void CollectRoom(const std::string& room_id, const ReplyCallback& callback);
void UnCollectRoom(const std::string& room_id, const ReplyCallback& callback);
void GetRoomNoticeInfo(const std::string& room_id, const ReplyCallback& callback);
// Four texts in a row: the compiler accepts them in any order, so check a call against the names,
// `content` before `welcome_message` in particular.
void UpdateRoomNoticeInfo(const std::string& room_id, const std::string& room_title,
                          const std::string& content, const std::string& welcome_message,
                          const ReplyCallback& callback);
void UpdateRuzerazoPassword(const std::string& room_id, const std::string& password,
                            const ReplyCallback& callback);
// Legacy form method "SearchRuzerazo".
void SearchRuzerazo(const std::string& room_no, const ReplyCallback& callback);

// ---- Gifts, rankings, emoji and guard seats --------------------------------------------------
void GetRoomRicherRank(const std::string& room_id, const ReplyCallback& callback,
                       int page_no = 0, int page_size = 20);
// Paging stands behind the callback because default arguments must come last. A call with only
// room and callback asks for page 0 with 20 entries; adding 1 asks for page 1, still with 20.
void GetRoomCharmRank(const std::string& room_id, const ReplyCallback& callback,
                      int page_no = 0, int page_size = 20);
void GetRoomGifts(const ReplyCallback& callback);
void GetFreeRoomGifts(const ReplyCallback& callback);
// Sends "to_token" when `to_token` is set, else one "to_token_array" entry per element of
// `to_tokens`; `charm` chooses the charm path.
void Reward(const std::string& room_id, const std::string& to_token,
            const std::string& host_token, const std::string& diamond, const std::string& amount,
            const std::string& gift_id, const std::vector<std::string>& to_tokens,
            const ReplyCallback& callback, bool charm);
// One recipient for each call and no amount, unlike Reward, so a gift to three users takes three
// calls.
void RewardFree(const std::string& room_id, const std::string& to_user_token,
                const std::string& gift_id, const ReplyCallback& callback);
void GetRoomEmojis(const ReplyCallback& callback);
void GetRoomEmojiCount(const ReplyCallback& callback);
// `is_host` is a text as sent, not a bool.
void sendSpecialEmoji(const std::string& room_id, const RoomEmoji& emoji,
                      const std::string& is_host, const ReplyCallback& callback);
// Has no room argument, unlike sendSpecialEmoji, so the purchase is not tied to a room by the
// caller.
void BuyEmoji(const RoomEmoji& emoji, const ReplyCallback& callback);
// Legacy form method "GetEmojiGameResult"; `callback` may be empty.
void GetEmojiGameResult(const std::string& room_id, const RoomEmoji& emoji,
                        const std::string& is_host, const ReplyCallback& callback);
void GetRadioSeatConfig(const ReplyCallback& callback);
// `host_token` names the host whose seats are meant; whose guard info is asked for follows from
// the own session.
void GetMyRadioGuardInfo(const std::string& host_token, const ReplyCallback& callback);
// `host_token` comes last of the three texts. Swapping it with `seat_type` still compiles.
void BuyRadioSeat(const std::string& room_id, const std::string& seat_type,
                  const std::string& host_token, const ReplyCallback& callback);
// Asked by host and not by room, so a room id passed here compiles but names nobody.
void GetRadioGuardRank(const std::string& host_token, const ReplyCallback& callback);
void GetRoundCharm(const std::string& room_id, const ReplyCallback& callback);
void ResetRoundCharm(const std::string& room_id, const ReplyCallback& callback);

// ---- Hosts, admins, blacklist ----------------------------------------------------------------
void GetHostList(const std::string& room_id, const ReplyCallback& callback);
// Room first, then the person: the same order as in RemoveHost, ChangeHost and the admin calls,
// all of which take plain texts.
void AddHost(const std::string& room_id, const std::string& user_token,
             const ReplyCallback& callback);
void RemoveHost(const std::string& room_id, const std::string& user_token,
                const ReplyCallback& callback);
void ChangeHost(const std::string& room_id, const std::string& host_token,
                const ReplyCallback& callback);
void GetAdminList(const std::string& room_id, const ReplyCallback& callback);
void SetAdmin(const std::string& room_id, const std::string& member_token,
              const ReplyCallback& callback);
// Has the same arguments as SetAdmin; the two differ in the value sent, kAdminRemove against
// kAdminSet.
void RemoveAdmin(const std::string& room_id, const std::string& member_token,
                 const ReplyCallback& callback);
void GetBlackList(const std::string& room_id, const ReplyCallback& callback);
// Five texts in a row. `reason` comes before `seat_index`, so a call adapted from SeverKickOut
// must put the reason third: room, user, reason, seat, templet.
void InBlack(const std::string& room_id, const std::string& user_token, const std::string& reason,
             const std::string& seat_index, const std::string& templet,
             const ReplyCallback& callback);
// Lifting a ban needs only the room and the user; the reason, seat and templet given to InBlack
// are not asked for again.
void OutBlack(const std::string& room_id, const std::string& user_token,
              const ReplyCallback& callback);
void GetBlackReasonList(const std::string& type, const ReplyCallback& callback);
// The same order as InBlack without the reason. The index is a text here too.
void SeverKickOut(const std::string& room_id, const std::string& user_token,
                  const std::string& seat_index, const std::string& templet,
                  const ReplyCallback& callback);

// ---- Order dispatch --------------------------------------------------------------------------
void GetDispatchOrderCategory(const ReplyCallback& callback);
// Its path is listed under the trade host, while that of GetDispatchOrderCategory is under the
// content host, so one can fail while the other works.
void GetMoreOrderCategory(const ReplyCallback& callback);
// The dispatch id is an argument of its own because DispatchOrderRequest has no field for it. Not
// every field goes out as filled: a `godType` of "2" is still sent as "0".
void StartDispatchOrder(const DispatchOrderRequest& order, const std::string& dispatch_id,
                        const ReplyCallback& callback);
// An empty reason is sent as "discard".
void StopDispatchOrder(const std::string& dispatch_id, const std::string& reason,
                       const ReplyCallback& callback);
// All four values are texts, the score included, so a number has to be converted by the caller.
void ScoreOrderByBoss(const std::string& room_id, const std::string& order_id,
                      const std::string& score, const std::string& advise,
                      const ReplyCallback& callback);
void GetCurrentOrderNo(const std::string& room_id, const std::string& host_token,
                       const ReplyCallback& callback);
// Keyed by dispatch and user, not by room, so the caller must still have the dispatch id at hand.
void SaveAuditionRecord(const std::string& dispatch_id, const std::string& user_token,
                        const std::string& type, const ReplyCallback& callback);

}  // namespace api
