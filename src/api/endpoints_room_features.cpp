// Gifts, rankings, emoji and guard seats.
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/endpoints.h"
#include "api/legacy_request.h"
#include "api/user_token.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace api {

namespace {

// Common body of both rankings, which differ in path alone. Page number and size are passed on
// unchecked, so zero or negative values reach the request as given. The data type is fixed, so
// callers cannot choose another.
ApiRequest RankRequest(const char* path, const std::string& room_id, int page_no,
                       int page_size) {
  ApiRequest request = RequestWithOwnToken(path);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::data_type, ap::kRankDataType);
  request.AddIntParam(param::pageno, page_no);
  request.AddIntParam(param::pagesize, page_size);
  return request;
}

// Adds the fixed room gift type, so the paid and free lists ask for the same kind of gift and are
// told apart by the path.
ApiRequest RoomGiftsRequest(const char* path) {
  ApiRequest request = RequestWithOwnToken(path);
  request.AddParam(param::giftType, ap::kGiftTypeRoom);
  return request;
}

// The own token, then "roomId".
ApiRequest RoundCharmRequest(const char* path, const std::string& room_id) {
  ApiRequest request = RequestWithOwnToken(path);
  request.AddParam(param::roomId, room_id);
  return request;
}

}  // namespace

// In both ranking calls the two page integers follow the callback and sit side by side, page
// number first; swapping them compiles.
void GetRoomRicherRank(const std::string& room_id, const ReplyCallback& callback, int page_no,
                       int page_size) {
  PostJson(GetContentHost(), RankRequest(ap::kPathRicherRank, room_id, page_no, page_size),
           callback, "api::GetRoomRicherRank");
}

void GetRoomCharmRank(const std::string& room_id, const ReplyCallback& callback, int page_no,
                      int page_size) {
  PostJson(GetContentHost(), RankRequest(ap::kPathCharmRank, room_id, page_no, page_size),
           callback, "api::GetRoomCharmRank");
}

// The two gift lists come from the trade host, although Reward and RewardFree, which send the
// gifts, post to the content host.
void GetRoomGifts(const ReplyCallback& callback) {
  PostJson(GetTradeHost(), RoomGiftsRequest(ap::kPathRoomGifts), callback, "api::GetRoomGifts");
}

void GetFreeRoomGifts(const ReplyCallback& callback) {
  PostJson(GetTradeHost(), RoomGiftsRequest(ap::kPathFreeRoomGifts), callback,
           "api::GetFreeRoomGifts");
}

// Sends a gift to one receiver or to several. The charm flag changes nothing but the path; the
// parameters are the same for both kinds. Diamond and amount are text, passed on without being
// parsed or checked against each other.
void Reward(const std::string& room_id, const std::string& to_token,
            const std::string& host_token, const std::string& diamond, const std::string& amount,
            const std::string& gift_id, const std::vector<std::string>& to_tokens,
            const ReplyCallback& callback, bool charm) {
  ApiRequest request = RequestWithOwnToken(charm ? ap::kPathRewardCharm : ap::kPathRewardMoney);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::diamond, diamond);
  request.AddParam(param::gift_id, gift_id);
  request.AddParam(param::amount, amount);
  request.AddParam(param::host_token, host_token);
  // A single receiver wins: with to_token "a" and to_tokens {"b", "c"}, only "a" is sent. With
  // to_token empty, the list is used instead and goes under a different key.
  if (!to_token.empty()) {
    request.AddParam(param::to_token, to_token);
  } else {
    // One AppendParam call is made per token under the same array key, in list order: {"b", "c"}
    // gives two calls. Duplicates are not removed, and an empty list adds nothing.
    for (const std::string& token : to_tokens) request.AppendParam(param::to_token_array, token);
  }
  PostJson(GetContentHost(), request, callback, "api::Reward");
}

// Takes one receiver and no amount, diamond or host. Its keys are giftId and to_user_token where
// Reward has gift_id and to_token, so the two cannot share a builder as they stand.
void RewardFree(const std::string& room_id, const std::string& to_user_token,
                const std::string& gift_id, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathRewardFree);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::giftId, gift_id);
  request.AddParam(param::to_user_token, to_user_token);
  PostJson(GetContentHost(), request, callback, "api::RewardFree");
}

// The emoji list is asked for without a token, while GetRoomEmojiCount sends the own token, so
// only the second request names the user.
void GetRoomEmojis(const ReplyCallback& callback) {
  PostJson(GetContentHost(), ApiRequest(ap::kPathRoomEmojis), callback, "api::GetRoomEmojis");
}

void GetRoomEmojiCount(const ReplyCallback& callback) {
  PostJson(GetContentHost(), RequestWithOwnToken(ap::kPathRoomEmojiCount), callback,
           "api::GetRoomEmojiCount");
}

// Of the emoji only its id is sent. The is_host flag is text, not a bool, and is passed on as the
// caller writes it.
void sendSpecialEmoji(const std::string& room_id, const RoomEmoji& emoji,
                      const std::string& is_host, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathUseEmoji);
  request.AddParam(param::emojiId, emoji.id);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::isHost, is_host);
  PostJson(GetContentHost(), request, callback, "api::sendSpecialEmoji");
}

void BuyEmoji(const RoomEmoji& emoji, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathBuyEmoji);
  request.AddParam(param::emojiId, emoji.id);
  PostJson(GetContentHost(), request, callback, "api::BuyEmoji");
}

// Uses the legacy form API instead of PostJson, so the keys are emoji_id and is_host rather than
// emojiId and isHost, and the user's tokens come from the LegacyRequest constructor.
void GetEmojiGameResult(const std::string& room_id, const RoomEmoji& emoji,
                        const std::string& is_host, const ReplyCallback& callback) {
  LegacyRequest request(ap::kMethodGetEmojiGameResult);
  request.AddParam(param::emoji_id, emoji.id);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::is_host, is_host);
  // Build the body after the last AddParam: this is where the parameters are encoded and signed,
  // so one added later would not be in the text. The string must stay alive while its raw pointer
  // is in use, hence the named local.
  const std::string body = request.BuildBody();
  SendLegacyRequest(body.data(), static_cast<int>(body.size()), callback);
}

void GetRadioSeatConfig(const ReplyCallback& callback) {
  PostJson(GetContentHost(), ApiRequest(ap::kPathRadioSeatConfig), callback,
           "api::GetRadioSeatConfig");
}

// Two identities are sent: the own token for the user asking, and host_token for the host whose
// guard information is wanted.
void GetMyRadioGuardInfo(const std::string& host_token, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathMyRadioGuardInfo);
  request.AddParam(param::host_token, host_token);
  PostJson(GetContentHost(), request, callback, "api::GetMyRadioGuardInfo");
}

// The platform is fixed to the Windows constant. No price is sent, only the seat type, room and
// host.
void BuyRadioSeat(const std::string& room_id, const std::string& seat_type,
                  const std::string& host_token, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathBuyRadioSeat);
  request.AddParam(param::host_token, host_token);
  request.AddParam(param::room_id, room_id);
  request.AddParam(param::seat_type, seat_type);
  request.AddParam(param::platform, ap::kPlatformWindows);
  PostJson(GetContentHost(), request, callback, "api::BuyRadioSeat");
}

// Ranks by host alone; unlike GetMyRadioGuardInfo it adds no own token, so the request does not
// say who is asking.
void GetRadioGuardRank(const std::string& host_token, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathRadioGuardRank);
  request.AddParam(param::host_token, host_token);
  PostJson(GetContentHost(), request, callback, "api::GetRadioGuardRank");
}

void GetRoundCharm(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoundCharmRequest(ap::kPathRoundCharm, room_id), callback,
           "api::GetRoundCharm");
}

// Builds the same request as GetRoundCharm; the path alone separates reading from resetting, so
// take care when copying one to make the other.
void ResetRoundCharm(const std::string& room_id, const ReplyCallback& callback) {
  PostJson(GetContentHost(), RoundCharmRequest(ap::kPathResetRoundCharm, room_id), callback,
           "api::ResetRoundCharm");
}

}  // namespace api
