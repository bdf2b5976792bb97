// Every endpoint function: host, path, method and body as the service receives them, with
// the signed headers, and the request's log line. Sent through the real transport to a local
// HTTPS server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/request_headers.h"
#include "api/room_command.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "app/text_util.h"
#include "login/context/app_context.h"
#include "platform/base/encoding_util.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_http.h"
#include "registered_test_thread.h"
#include "scoped_temp_dir.h"
#include "unit/api/api_test_support.h"
#include "unit/platform/nim/local_tls_server.h"

namespace {

using talvo_test::LocalTlsServer;
using talvo_test::ReplyRecorder;
using talvo_test::ScopedServiceEnv;

// One row of the tables below: `call` runs the endpoint with fixed arguments and the remaining
// fields say what must come of it. Rows that leave out `log_body` get an empty string, which tells
// `Check` to derive the log text from `body`.
struct EndpointCase {
  const char* name;  // the endpoint's name, then what the case is about
  // The reply callback is passed in by `Check`, so each sending gets its own recorder. A
  // `std::function` also holds lambdas that capture, as the one for `StartDispatchOrder` does with
  // its order.
  std::function<void(const ReplyCallback&)> call;
  const char* host;
  std::string path;
  std::string body;      // "" for a GET
  // What the log shows, when it is not the body with every "SECRET-..." text masked.
  std::string log_body;
};

// These four are compared with both the Host header received and the URL logged. Requests for any
// of them arrive at the one local server, so the header is what tells the hosts apart.
constexpr char kContent[] = "api.talvo.example";
constexpr char kPassport[] = "passport.talvo.example";
constexpr char kTrade[] = "trade.talvo.example";
constexpr char kRoom[] = "room.talvo.example";

// Every value that grants access (the own session token, other users' tokens, passwords, SMS
// codes) is written "SECRET-..." in the cases below: the log must show its field with the value
// masked, and nothing of the value.
constexpr char kSecretMark[] = "SECRET-";

// Works out the expected log text from the expected body: `{"room_id":"r1","token":"SECRET-own"}`
// becomes `{"room_id":"r1","token":"******"}`. Marked array elements are replaced one by one, so
// three tokens give three masks.
std::string MaskedForLog(const std::string& body) {
  // Matches from the opening quote through the mark to the next quote. A marked value must
  // therefore contain no quote itself, or the rest of it would be left standing.
  static const std::regex secret(std::string("\"") + kSecretMark + "[^\"]*\"");
  return std::regex_replace(body, secret, "\"******\"");
}

// Only the id is set, as it is the one part of an emoji that the expected requests carry.
RoomEmoji Emoji(const std::string& id) {
  RoomEmoji emoji;
  emoji.id = id;
  return emoji;
}

// The endpoints of the content, passport and trade hosts. No row passes the own token
// "SECRET-own": the functions take it from the account that `SetUpTestSuite` stores. Numbers are
// significant too, since some page numbers go out as JSON strings ("pageNo":"2") and others as
// integers ("pageNo":1).
std::vector<EndpointCase> MainApiCases() {
  // The player kind "2" (old players) is the window's alone: the push still sends "godType" "0".
  DispatchOrderRequest order{"cat", "play", "rz", "g", "memo", "2", "price", "text", "p",
                             "10", "20"};
  // Expected bodies are compared as exact text, so their keys must be written in sorted order. The
  // three `Reward` rows show its branches: a single receiver goes out as `to_token`, several as
  // `to_token_array` in the caller's order (c, a, b), and none leaves both fields out. `Login` and
  // `ChangeHost` spell out their log text because a value masked there does not carry the mark, so
  // `MaskedForLog` would leave it readable.
  return {
      {"Login", [](auto cb) { api::Login("138", "123456", cb); }, kPassport,
       "/passport/login/v1/mobile",
       R"({"mobile":"138","password":"e10adc3949ba59abbe56e057f20f883e"})",
       R"({"mobile":"138","password":"******"})"},
      {"SimCodeLogin", [](auto cb) { api::SimCodeLogin("138", "SECRET-1234", cb); }, kContent,
       "/v1/user/code/login", R"({"code":"SECRET-1234","mobile":"138"})"},
      {"SendSimCode", [](auto cb) { api::SendSimCode("138", cb); }, kPassport,
       "/passport/verification/v1/send", R"({"bizType":"3","mobile":"138","sendMode":"1"})"},
      {"GetAuthCode", [](auto cb) { api::GetAuthCode("138", "SECRET-99", cb); }, kPassport,
       "/passport/verification/v1/check", R"({"bizType":"3","mobile":"138","verifyCode":"SECRET-99"})"},
      {"AuthCodeLogin", [](auto cb) { api::AuthCodeLogin("138", "SECRET-at", cb); }, kPassport,
       "/passport/login/v1/code", R"({"authToken":"SECRET-at","mobile":"138","nationCode":"86"})"},
      {"SimCodeForLogin", [](auto cb) { api::SimCodeForLogin("138", cb); }, kContent,
       "/v1/user/send/code", R"({"mobile":"138","send_mode":"1","typeid":"6"})"},
      {"GetUserSimpleProfile", [](auto cb) { api::GetUserSimpleProfile("SECRET-u", cb); }, kContent,
       "/v1/user/simple/info/and/catlist", R"({"fromToken":"SECRET-own","toToken":"SECRET-u"})"},
      {"GetUserBaseInfo", [](auto cb) { api::GetUserBaseInfo("SECRET-u", cb); }, kContent,
       "/v1/user/base/info", R"({"token":"SECRET-own","user_token":"SECRET-u"})"},
      {"GetAccount", [](auto cb) { api::GetAccount(cb); }, kTrade, "/v1/account/findAccount",
       R"({"token":"SECRET-own"})"},
      {"FollowUser", [](auto cb) { api::FollowUser("SECRET-u", cb); }, kContent,
       "/v1/user/relation/follow", R"({"fromUser":"SECRET-own","isCancelBlack":1,"toUser":"SECRET-u"})"},
      {"UnFollowUser", [](auto cb) { api::UnFollowUser("SECRET-u", cb); }, kContent,
       "/v1/user/relation/unFollow", R"({"fromUser":"SECRET-own","toUser":"SECRET-u"})"},
      {"GetFollowList", [](auto cb) { api::GetFollowList(cb); }, kContent,
       "/v1/user/relation/userFollowList", R"({"token":"SECRET-own"})"},
      {"GetFansList", [](auto cb) { api::GetFansList("2", cb); }, kContent, "/v1/user/fans/list",
       R"({"pageNo":"2","pageSize":"10","token":"SECRET-own"})"},
      {"SearchByKey", [](auto cb) { api::SearchByKey("k", cb); }, kContent, "/v1/search/get/",
       R"({"keys":"k","pageno":"0","pagesize":"100","token":"SECRET-own"})"},
      {"GetRuzeRazoList", [](auto cb) { api::GetRuzeRazoList("hot", "", 1, 20, cb); }, kContent,
       "/v2/ruzerazo/home/list",
       R"({"pageNo":1,"pageSize":20,"templet":"","token":"SECRET-own","type":"hot"})"},
      {"GetRuzeRazoTab", [](auto cb) { api::GetRuzeRazoTab(cb); }, kContent,
       "/v1/ruzerazo/tab/list", R"({"token":"SECRET-own"})"},
      {"GetMyTemplateList", [](auto cb) { api::GetMyTemplateList(cb); }, kContent,
       "/v1/ruzerazo/config", R"({"token":"SECRET-own"})"},
      {"GetMySelfRoomStatus", [](auto cb) { api::GetMySelfRoomStatus(cb); }, kContent,
       "/v1/ruzerazo/user/status", R"({"token":"SECRET-own"})"},
      {"EnterRuzeRazo", [](auto cb) { api::EnterRuzeRazo("r1", cb); }, kContent,
       "/v1/ruzerazo/enterRuzeRazo", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"LeaveRuzeRazo", [](auto cb) { api::LeaveRuzeRazo("r1", cb); }, kContent,
       "/v1/ruzerazo/leave", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"CreateRuzeRazo", [](auto cb) { api::CreateRuzeRazo("title", "3", cb); }, kContent,
       "/v1/ruzerazo/create",
       R"({"city_name":"全国","room_title":"title","templet":"3","token":"SECRET-own"})"},
      {"CloseRuzeRazo", [](auto cb) { api::CloseRuzeRazo("r1", "2", cb); }, kContent,
       "/v1/ruzerazo/close", R"({"room_id":"r1","templet":"2","token":"SECRET-own"})"},
      {"CollectRoom", [](auto cb) { api::CollectRoom("r1", cb); }, kContent,
       "/v1/ruzerazo/user/collect", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"UnCollectRoom", [](auto cb) { api::UnCollectRoom("r1", cb); }, kContent,
       "/v1/ruzerazo/user/uncollect", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"GetRoomNoticeInfo", [](auto cb) { api::GetRoomNoticeInfo("r1", cb); }, kContent,
       "/v1/ruzerazo/notice", R"({"ruzeRazoId":"r1","token":"SECRET-own"})"},
      {"UpdateRoomNoticeInfo",
       [](auto cb) { api::UpdateRoomNoticeInfo("r1", "t", "c", "w", cb); }, kContent,
       "/v1/ruzerazo/update/notice",
       R"({"content":"c","roomId":"r1","roomTitle":"t","token":"SECRET-own","welcomeMessage":"w"})"},
      {"UpdateRuzerazoPassword", [](auto cb) { api::UpdateRuzerazoPassword("r1", "SECRET-pw", cb); },
       kContent, "/v1/ruzerazo/setting/password",
       R"({"password":"SECRET-pw","roomId":"r1","token":"SECRET-own"})"},
      {"GetRoomRicherRank", [](auto cb) { api::GetRoomRicherRank("r1", cb); }, kContent,
       "/v1/ruzerazo/give/topList",
       R"({"data_type":"2","pageno":0,"pagesize":20,"room_id":"r1","token":"SECRET-own"})"},
      {"GetRoomCharmRank", [](auto cb) { api::GetRoomCharmRank("r1", cb); }, kContent,
       "/v1/ruzerazo/week/topList",
       R"({"data_type":"2","pageno":0,"pagesize":20,"room_id":"r1","token":"SECRET-own"})"},
      {"GetRoomGifts", [](auto cb) { api::GetRoomGifts(cb); }, kTrade, "/v2/room/gift",
       R"({"giftType":"1","token":"SECRET-own"})"},
      {"GetFreeRoomGifts", [](auto cb) { api::GetFreeRoomGifts(cb); }, kTrade,
       "/v2/room/free/gift", R"({"giftType":"1","token":"SECRET-own"})"},
      {"Reward to one", [](auto cb) { api::Reward("r1", "SECRET-to", "SECRET-h", "5", "1", "g", {"SECRET-x"}, cb, false); },
       kContent, "/v1/chat/reward/money",
       R"({"amount":"1","diamond":"5","gift_id":"g","host_token":"SECRET-h","room_id":"r1","to_token":"SECRET-to","token":"SECRET-own"})"},
      {"Reward to many",
       [](auto cb) { api::Reward("r1", "", "SECRET-h", "5", "1", "g", {"SECRET-c", "SECRET-a", "SECRET-b"}, cb, true); },
       kContent, "/v1/chat/reward/charm",
       R"({"amount":"1","diamond":"5","gift_id":"g","host_token":"SECRET-h","room_id":"r1","to_token_array":["SECRET-c","SECRET-a","SECRET-b"],"token":"SECRET-own"})"},
      {"Reward to none", [](auto cb) { api::Reward("r1", "", "SECRET-h", "5", "1", "g", {}, cb, false); },
       kContent, "/v1/chat/reward/money",
       R"({"amount":"1","diamond":"5","gift_id":"g","host_token":"SECRET-h","room_id":"r1","token":"SECRET-own"})"},
      {"RewardFree", [](auto cb) { api::RewardFree("r1", "SECRET-to", "g", cb); }, kContent,
       "/v1/ruzerazo/free/gift",
       R"({"giftId":"g","room_id":"r1","to_user_token":"SECRET-to","token":"SECRET-own"})"},
      {"GetRoomEmojis", [](auto cb) { api::GetRoomEmojis(cb); }, kContent,
       "/v1/ruzerazo/gif/emoji", "null"},
      {"GetRoomEmojiCount", [](auto cb) { api::GetRoomEmojiCount(cb); }, kContent,
       "/v1/ruzerazo/user/emoji/list", R"({"token":"SECRET-own"})"},
      {"sendSpecialEmoji", [](auto cb) { api::sendSpecialEmoji("r1", Emoji("e"), "1", cb); },
       kContent, "/v1/ruzerazo/emoji/use",
       R"({"emojiId":"e","isHost":"1","roomId":"r1","token":"SECRET-own"})"},
      {"BuyEmoji", [](auto cb) { api::BuyEmoji(Emoji("e"), cb); }, kContent,
       "/v1/ruzerazo/emoji/buy", R"({"emojiId":"e","token":"SECRET-own"})"},
      {"GetRadioSeatConfig", [](auto cb) { api::GetRadioSeatConfig(cb); }, kContent,
       "/v1/ruzerazo/seat/config", "null"},
      {"GetMyRadioGuardInfo", [](auto cb) { api::GetMyRadioGuardInfo("SECRET-h", cb); }, kContent,
       "/v1/chat/room/user/seat/info", R"({"host_token":"SECRET-h","token":"SECRET-own"})"},
      {"BuyRadioSeat", [](auto cb) { api::BuyRadioSeat("r1", "1", "SECRET-h", cb); }, kContent,
       "/v1/chat/room/seat/order",
       R"({"host_token":"SECRET-h","platform":"Windows","room_id":"r1","seat_type":"1","token":"SECRET-own"})"},
      {"GetRadioGuardRank", [](auto cb) { api::GetRadioGuardRank("SECRET-h", cb); }, kContent,
       "/v1/chat/room/seat/list", R"({"host_token":"SECRET-h"})"},
      {"GetRoundCharm", [](auto cb) { api::GetRoundCharm("r1", cb); }, kContent,
       "/v1/ruzerazo/round/charm/list", R"({"roomId":"r1","token":"SECRET-own"})"},
      {"ResetRoundCharm", [](auto cb) { api::ResetRoundCharm("r1", cb); }, kContent,
       "/v1/ruzerazo/reset/round/charm", R"({"roomId":"r1","token":"SECRET-own"})"},
      {"GetHostList", [](auto cb) { api::GetHostList("r1", cb); }, kContent,
       "/v1/ruzerazo/preside/apply/query", R"({"roomId":"r1","token":"SECRET-own"})"},
      {"AddHost", [](auto cb) { api::AddHost("r1", "SECRET-u", cb); }, kContent,
       "/v1/ruzerazo/preside/apply/add", R"({"presideToken":"SECRET-u","roomId":"r1"})"},
      {"RemoveHost", [](auto cb) { api::RemoveHost("r1", "SECRET-u", cb); }, kContent,
       "/v1/ruzerazo/preside/apply/delete",
       R"({"isExistRoom":"false","presideToken":"SECRET-u","roomId":"r1"})"},
      {"ChangeHost", [](auto cb) { api::ChangeHost("r1", "", cb); }, kContent,
       "/v1/ruzerazo/host/change", R"({"host_token":"","room_id":"r1","token":"SECRET-own"})",
       R"({"host_token":"******","room_id":"r1","token":"******"})"},
      {"GetAdminList", [](auto cb) { api::GetAdminList("r1", cb); }, kContent,
       "/v1/ruzerazo/admin/get", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"SetAdmin", [](auto cb) { api::SetAdmin("r1", "SECRET-m", cb); }, kContent,
       "/v1/ruzerazo/admin/set", R"({"room_id":"r1","token":"SECRET-own","type":"1","user_token":"SECRET-m"})"},
      {"RemoveAdmin", [](auto cb) { api::RemoveAdmin("r1", "SECRET-m", cb); }, kContent,
       "/v1/ruzerazo/admin/set", R"({"room_id":"r1","token":"SECRET-own","type":"2","user_token":"SECRET-m"})"},
      {"GetBlackList", [](auto cb) { api::GetBlackList("r1", cb); }, kContent,
       "/v1/ruzerazo/blacker/list", R"({"room_id":"r1","token":"SECRET-own"})"},
      {"InBlack", [](auto cb) { api::InBlack("r1", "SECRET-u", "why", "3", "4", cb); }, kContent,
       "/v1/ruzerazo/user/ban",
       R"({"operateUserToken":"SECRET-own","reason":"why","room_id":"r1","seatIndex":"3","templet":"4","user_token":"SECRET-u"})"},
      {"OutBlack", [](auto cb) { api::OutBlack("r1", "SECRET-u", cb); }, kContent,
       "/v1/ruzerazo/user/unBan", R"({"operateUserToken":"SECRET-own","room_id":"r1","user_token":"SECRET-u"})"},
      {"GetBlackReasonList", [](auto cb) { api::GetBlackReasonList("4", cb); }, kContent,
       "/v1/ruzerazo/black/reason", R"({"type":"4"})"},
      {"SeverKickOut", [](auto cb) { api::SeverKickOut("r1", "SECRET-u", "2", "1", cb); }, kContent,
       "/v1/ruzerazo/kickOut",
       R"({"roomId":"r1","seatIndex":"2","templet":"1","token":"SECRET-own","userToken":"SECRET-u"})"},
      {"GetDispatchOrderCategory", [](auto cb) { api::GetDispatchOrderCategory(cb); }, kContent,
       "/v1/ruzerazo/dispatch/category", "null"},
      {"GetMoreOrderCategory", [](auto cb) { api::GetMoreOrderCategory(cb); }, kTrade,
       "/v1/cat/dispatch/more", R"({"token":"SECRET-own"})"},
      {"StartDispatchOrder", [order](auto cb) { api::StartDispatchOrder(order, "d9", cb); },
       kContent, "/v1/ruzerazo/dispatch/push",
       R"({"catName":"cat","content":"text","dispatchId":"d9","dispatchPriceId":"price","godGender":"g","godType":"0","memo":"memo","page":"p","playCategory":"play","playCity":"全国","priceEnd":"20","priceStart":"10","ruzeRazoId":"rz","token":"SECRET-own"})"},
      {"StopDispatchOrder", [](auto cb) { api::StopDispatchOrder("d9", "", cb); }, kContent,
       "/v1/ruzerazo/dispatch/stop",
       R"({"close_reason":"discard","dispatch_id":"d9","token":"SECRET-own"})"},
      {"StopDispatchOrder with reason", [](auto cb) { api::StopDispatchOrder("d9", "reward", cb); },
       kContent, "/v1/ruzerazo/dispatch/stop",
       R"({"close_reason":"reward","dispatch_id":"d9","token":"SECRET-own"})"},
      {"ScoreOrderByBoss", [](auto cb) { api::ScoreOrderByBoss("r1", "o", "5", "ok", cb); },
       kContent, "/v1/ruzerazo/satisfied/degree",
       R"({"advise":"ok","orderId":"o","roomId":"r1","score":"5","token":"SECRET-own"})"},
      {"GetCurrentOrderNo", [](auto cb) { api::GetCurrentOrderNo("r1", "SECRET-h", cb); }, kContent,
       "/v1/ruzerazo/dispatch/count", R"({"hostToken":"SECRET-h","roomId":"r1"})"},
      {"SaveAuditionRecord", [](auto cb) { api::SaveAuditionRecord("d9", "SECRET-u", "1", cb); },
       kContent, "/v1/ruzerazo/record/save", R"({"dispatchId":"d9","type":"1","userToken":"SECRET-u"})"},
  };
}

// Most of these commands share one path and differ only in the two-digit `cmd` and the fields
// beside it, so a mixed-up command shows in the body alone. The codes have gaps (there is no 12,
// 15 or 23 here), so they cannot be derived from the position in the list.
std::vector<EndpointCase> RoomCommandCases() {
  constexpr char kSpeak[] = "/room/api/v1/speak/command";
  // `GetRoomInfo` has an empty body, which makes `Check` expect a GET. In the escaped rows the
  // slashes, the question mark and the space of the room id are percent-encoded, so "4 2" becomes
  // "4%202" and the id stays one path segment.
  return {
      {"LeaveRoom", [](auto cb) { cmd::LeaveRoom("42", "1", cb); }, kRoom, kSpeak,
       R"({"cmd":"00","roomId":"42","seatIndex":"1","token":"SECRET-own"})"},
      {"SpeakRequest", [](auto cb) { cmd::SpeakRequest("42", "5", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"01","relationToken":"SECRET-u","roomId":"42","seatType":"5","token":"SECRET-own"})"},
      {"CancelSpeakRequest", [](auto cb) { cmd::CancelSpeakRequest("42", cb); }, kRoom, kSpeak,
       R"({"cmd":"02","roomId":"42","token":"SECRET-own"})"},
      {"SpeakAccept", [](auto cb) { cmd::SpeakAccept("42", "5", "3", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"03","relationIndex":"3","relationToken":"SECRET-u","roomId":"42","seatType":"5","token":"SECRET-own"})"},
      {"SpeakReject", [](auto cb) { cmd::SpeakReject("42", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"04","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"MuteSeat", [](auto cb) { cmd::MuteSeat("42", "3", cb); }, kRoom, kSpeak,
       R"({"cmd":"05","relationIndex":"3","roomId":"42","token":"SECRET-own"})"},
      {"CancelMuteSeat", [](auto cb) { cmd::CancelMuteSeat("42", "3", cb); }, kRoom, kSpeak,
       R"({"cmd":"06","relationIndex":"3","roomId":"42","token":"SECRET-own"})"},
      {"SpeakByHost", [](auto cb) { cmd::SpeakByHost("42", "3", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"07","relationIndex":"3","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"SpeakFinishedByHost", [](auto cb) { cmd::SpeakFinishedByHost("42", "3", "SECRET-u", cb); }, kRoom,
       kSpeak,
       R"({"cmd":"08","relationIndex":"3","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"SpeakFinished", [](auto cb) { cmd::SpeakFinished("42", "1", cb); }, kRoom, kSpeak,
       R"({"cmd":"09","roomId":"42","seatIndex":"1","token":"SECRET-own"})"},
      {"LockSeat", [](auto cb) { cmd::LockSeat("42", "3", cb); }, kRoom, kSpeak,
       R"({"cmd":"10","relationIndex":"3","roomId":"42","token":"SECRET-own"})"},
      {"UnlockSeat", [](auto cb) { cmd::UnlockSeat("42", "3", cb); }, kRoom, kSpeak,
       R"({"cmd":"11","relationIndex":"3","roomId":"42","token":"SECRET-own"})"},
      {"UpHostSeat", [](auto cb) { cmd::UpHostSeat("42", "3", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"13","relationIndex":"3","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"LeaveHostSeat", [](auto cb) { cmd::LeaveHostSeat("42", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"14","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"MuteMsg", [](auto cb) { cmd::MuteMsg("42", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"16","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"CancelMuteMsg", [](auto cb) { cmd::CancelMuteMsg("42", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"17","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"ChangeToPrepareSection", [](auto cb) { cmd::ChangeToPrepareSection("42", cb); }, kRoom,
       kSpeak, R"({"cmd":"18","roomId":"42","token":"SECRET-own"})"},
      {"ChangeToSelectSection", [](auto cb) { cmd::ChangeToSelectSection("42", cb); }, kRoom,
       kSpeak, R"({"cmd":"19","roomId":"42","token":"SECRET-own"})"},
      {"Select", [](auto cb) { cmd::Select("42", "6", "SECRET-u", "7", cb); }, kRoom, kSpeak,
       R"({"cmd":"20","relationIndex":"6","relationToken":"SECRET-u","roomId":"42","seatIndex":"7","token":"SECRET-own"})"},
      {"CancelSelect", [](auto cb) { cmd::CancelSelect("42", "6", "SECRET-u", "7", cb); }, kRoom, kSpeak,
       R"({"cmd":"21","relationIndex":"6","relationToken":"SECRET-u","roomId":"42","seatIndex":"7","token":"SECRET-own"})"},
      {"ChangeToPublishSection", [](auto cb) { cmd::ChangeToPublishSection("42", cb); }, kRoom,
       kSpeak, R"({"cmd":"22","roomId":"42","token":"SECRET-own"})"},
      {"Publish", [](auto cb) { cmd::Publish("42", "6", "SECRET-u", cb); }, kRoom, kSpeak,
       R"({"cmd":"24","relationIndex":"6","relationToken":"SECRET-u","roomId":"42","token":"SECRET-own"})"},
      {"ClearWaitList", [](auto cb) { cmd::ClearWaitList("42", "0", cb); }, kRoom, kSpeak,
       R"({"cmd":"25","roomId":"42","seatType":"0","token":"SECRET-own"})"},
      {"OpenRuzeRazo", [](auto cb) { cmd::OpenRuzeRazo("42", "name", "tag", "2", cb); }, kRoom,
       "/room/api/v1/info/open",
       R"({"roomId":"42","roomName":"name","tag":"tag","template":"2","token":"SECRET-own"})"},
      {"CloseRoom", [](auto cb) { cmd::CloseRoom("42", cb); }, kRoom, "/room/api/v1/close/42",
       R"({"token":"SECRET-own"})"},
      {"GetRoomInfo", [](auto cb) { cmd::GetRoomInfo("42", cb); }, kRoom,
       "/room/api/v1/info/42", ""},
      // A room id cannot reach another path.
      {"GetRoomInfo escaped", [](auto cb) { cmd::GetRoomInfo("../close/42?x", cb); }, kRoom,
       "/room/api/v1/info/..%2Fclose%2F42%3Fx", ""},
      {"CloseRoom escaped", [](auto cb) { cmd::CloseRoom("4 2", cb); }, kRoom,
       "/room/api/v1/close/4%202", R"({"token":"SECRET-own"})"},
  };
}

// Each test gets its own local server, service settings and temporary log file, while the account
// is set once for the whole suite. `Check` does the common work: it sends a row, compares the log
// line, waits for the reply and compares what the server received.
class EndpointsTest : public testing::Test {
 protected:
  // The account lives in the process-wide `AppContext`. Its token turns up in the request bodies
  // and its access token in the X-AccessToken header; the device id set here is expected in
  // X-Udid.
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = "SECRET-own";
    account.accessToken = "access-own";
    AppContext::GetInstance()->SetAccountInfo(account);
    AppContext::GetInstance()->SetUdid("udid-test");
  }
  // Puts an empty account back so that later suites in the same process do not run as this user.
  // The device id is left as set.
  static void TearDownTestSuite() { AppContext::GetInstance()->SetAccountInfo(AccountInfo()); }

  void SetUp() override {
    // The log is a singleton too, so its file and level must be read before `Configure` replaces
    // them.
    saved_log_file_ = LogFile::GetInstance()->GetLogFile();
    saved_log_level_ = LogFile::GetInstance()->GetLogLevel();
    LogFile::GetInstance()->Configure(nbase::UTF8ToWide(log_path_), kLogApp);
  }
  // Runs before the members are destroyed, so the log is pointed away from the temporary directory
  // before `log_dir_` goes.
  void TearDown() override {
    LogFile::GetInstance()->Configure(saved_log_file_, saved_log_level_);
  }

  // The last line written to the log, without its time prefix and line end.
  std::string LastLogLine() const {
    // A log file that does not exist yet counts as empty text, which leads to an empty line and
    // not to a failure here.
    std::string text = nbase::ReadFileToString(log_path_).value_or("");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // With only one line in the file `rfind` finds nothing and returns `npos`; adding 1 wraps it
    // to 0, so the whole text is taken.
    std::string line = text.substr(text.rfind('\n') + 1);
    const size_t prefix_end = line.find("] ");
    // The first "] " ends the prefix and the 2 skips it, so "...] api::Login: url=" gives
    // "api::Login: url=". A line without that mark is returned whole.
    return prefix_end == std::string::npos ? line : line.substr(prefix_end + 2);
  }

  // Sends each case and checks what the server got and what the log says. The log tag is
  // `tag_prefix` and the endpoint's name.
  void Check(const std::vector<EndpointCase>& cases, const std::string& tag_prefix) {
    for (const EndpointCase& c : cases) {
      SCOPED_TRACE(c.name);
      // The server keeps the requests of earlier rows, so the count is taken anew for each row and
      // must grow by exactly one.
      const size_t before = server_.requests().size();
      ReplyRecorder reply;
      // The callback holds a pointer to `reply`, which is why each row waits for its reply before
      // the recorder goes out of scope.
      c.call(reply.Callback());
      // Cuts the name at its first space: "Reward to many" gives the tag "api::Reward". A name
      // without a space makes `find` return `npos`, and `substr` then keeps all of it.
      const std::string tag = tag_prefix + std::string(c.name).substr(0, std::string(c.name).find(' '));
      // An explicit log text comes first; next, a request without a body is logged as "null",
      // which is also how a request without parameters prints; otherwise the text is derived from
      // the body.
      const std::string log_body = !c.log_body.empty() ? c.log_body
                                   : c.body.empty()    ? "null"
                                                       : MaskedForLog(c.body);
      // Read before waiting for the reply: on this thread the request line must already be in the
      // file when the endpoint function returns.
      const std::string line = LastLogLine();
      EXPECT_EQ(line, tag + ": url=https://" + c.host + c.path + " body=" + log_body);
      // Does not depend on the expected text, so a secret copied by mistake into a row's
      // `log_body` is caught as well.
      EXPECT_EQ(line.find(kSecretMark), std::string::npos) << line;
      // A failed `ASSERT` leaves `Check` altogether, so the rows after it are not tried.
      ASSERT_TRUE(reply.Wait());
      EXPECT_TRUE(reply.ok());
      EXPECT_EQ(reply.reply(), R"({"code":"8000"})");
      // Holds a copy of the list, so `got` below stays valid whatever the server records
      // meanwhile.
      const auto requests = server_.requests();
      ASSERT_EQ(requests.size(), before + 1);
      const auto& got = requests.back();
      EXPECT_EQ(got.Header("Host"), c.host);
      EXPECT_EQ(got.path, c.path);
      // The method follows from the body: the rows without one are fetched with GET. Endpoints
      // without parameters still POST, with "null" as their body.
      EXPECT_EQ(got.method, c.body.empty() ? "GET" : "POST");
      EXPECT_EQ(got.body, c.body);
      ExpectSignedHeaders(got);
    }
  }

  static void ExpectSignedHeaders(const LocalTlsServer::Request& got) {
    // The 14 headers the client sets, in their order; the transport adds only its own.
    std::vector<std::string> names;
    for (const auto& [name, value] : got.headers) {
      // Host, Accept and Content-Length are left out because the transport adds them. Any other
      // header it added would lengthen the list and fail the comparison below.
      if (name != "Host" && name != "Accept" && name != "Content-Length") names.push_back(name);
    }
    // Compares names and order together, so a header that is missing, doubled, added or moved
    // fails here. Values are checked afterwards.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Content-Type", "X-Requested-With", "X-Vnum", "X-Channel", "X-Device",
                         "X-Udid", "X-Client-Time", "X-Pub-Key", "X-Signature", "X-BundleId",
                         "X-SoftVersion", "X-AccessToken", "X-Authorization", "X-Equipment"}));
    EXPECT_EQ(got.Header("X-Udid"), "udid-test");
    EXPECT_EQ(got.Header("X-AccessToken"), "access-own");
    EXPECT_EQ(got.Header("X-Equipment"), "Microsoft");
    // The service recomputes the digest from the headers it got and the key it knows.
    const auto expected = BuildRequestHeaders(got.Header("X-Udid"), got.Header("X-Client-Time"),
                                              got.Header("X-AccessToken"));
    // The headers are rebuilt from the received device id, time and access token. Using the
    // received X-Client-Time and not the current clock is what makes the signature comparable.
    for (const auto& [name, value] : expected) {
      // X-AppKey is in the built list but not among the headers expected on the wire, so it cannot
      // be looked up in the request.
      if (name != "X-AppKey") { EXPECT_EQ(got.Header(name), value) << name; }
    }
  }

  // Answers each request alike with status 200 and this body, the text `Check` expects back
  // unchanged. Declared before `env_`, which needs its address and certificate file; members are
  // destroyed in reverse, so the settings are undone while the server still exists.
  LocalTlsServer server_{[](const auto&) { return LocalTlsServer::Response{200, R"({"code":"8000"})"}; }};
  ScopedServiceEnv env_{server_.address(), server_.ca_file()};
  ScopedTempDir log_dir_;
  // Built from `log_dir_`, so it has to stay declared after it: members are initialised in
  // declaration order.
  std::string log_path_ = log_dir_.path() + "api.log";
  std::wstring saved_log_file_;
  int saved_log_level_ = 0;
};

TEST_F(EndpointsTest, MainApiRequestsCarryTheirHostPathAndParameters) {
  Check(MainApiCases(), "api::");
}

TEST_F(EndpointsTest, RoomCommandsGoToTheRoomHost) { Check(RoomCommandCases(), "cmd::"); }

// The legacy methods go to their own URL as a signed form, without the JSON API's headers and
// without a log line.
TEST_F(EndpointsTest, LegacyMethodsPostTheirFormToTheLegacyUrl) {
  // These rows hold just a fragment of the JSON, because the legacy form wraps the method's
  // parameters together with others such as the token.
  const struct {
    const char* method;
    std::function<void(const ReplyCallback&)> call;
    const char* params;  // the method's own JSON parameters, in key order
  } cases[] = {
      {"SearchRuzerazo", [](auto cb) { api::SearchRuzerazo("8003", cb); }, R"("room_no":"8003")"},
      {"GetEmojiGameResult", [](auto cb) { api::GetEmojiGameResult("r1", Emoji("e"), "1", cb); },
       R"("emoji_id":"e","is_host":"1")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The whole log is kept, not just its last line, so that a line written anywhere during the
    // call shows as a difference.
    const std::string log_before = nbase::ReadFileToString(log_path_).value_or("");
    ReplyRecorder reply;
    c.call(reply.Callback());
    ASSERT_TRUE(reply.Wait());
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(nbase::ReadFileToString(log_path_).value_or(""), log_before);

    // Each round waits for its reply before looking, so the newest request is the one just sent.
    const auto got = server_.requests().back();
    EXPECT_EQ(got.Header("Host"), "legacy.talvo.example");
    EXPECT_EQ(got.path, "/api/index");
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(got.Header("Connection"), "Keep-Alive");
    EXPECT_EQ(got.Header("Charset"), "UTF-8");
    // `rfind` with position 0 can only match at the start, so it returns 0 exactly for names that
    // begin with "X-".
    for (const auto& [name, value] : got.headers) EXPECT_NE(name.rfind("X-", 0), 0u) << name;

    std::smatch form;
    // Takes the two fields from the raw form, and needs `method` to come before `request` with an
    // ampersand on both sides of each. `[^&]*` stops each value at its end.
    ASSERT_TRUE(std::regex_search(got.body, form, std::regex("&method=([^&]*)&.*&request=([^&]*)&")));
    EXPECT_EQ(form[1].str(), c.method);
    // The `request` field carries its JSON in Base64. The result is optional, and the check below
    // ends the test before an empty one is dereferenced.
    const auto json = nbase::Base64Decode(form[2].str());
    ASSERT_TRUE(json.has_value());
    // Searched as one piece of text, so the parameters must stand next to each other in key order,
    // as in `"emoji_id":"e","is_host":"1"`.
    EXPECT_NE(json->find(c.params), std::string::npos) << *json;
    EXPECT_NE(json->find(R"("token":"SECRET-own")"), std::string::npos) << *json;
  }
}

// No endpoint puts a query in its URL, but the request line masks one all the same.
TEST_F(EndpointsTest, RequestLineMasksSecretsInTheUrlQuery) {
  ReplyRecorder reply;
  ApiRequest request("/v1/x?room=7&token=SECRET-q");
  request.AddParam("code", "SECRET-c");
  // Goes to the client directly, since the URL and the tag can then be chosen freely; the last
  // argument is the tag that opens the log line.
  ApiClient::GetInstance()->Send("https://api.talvo.example", true, request, reply.Callback(),
                                 "api::X");
  // Masking goes by name in both places: `room=7` stays readable, while `token` in the query and
  // `code` in the body lose their values within the same line.
  EXPECT_EQ(LastLogLine(),
            R"(api::X: url=https://api.talvo.example/v1/x?room=7&token=****** body={"code":"******"})");
  // Keeps `reply` alive until the callback that points to it has run.
  ASSERT_TRUE(reply.Wait());
}

// Sent from the UI thread, the request lines are masked and written by the misc thread, in the
// order sent: none is written while the misc thread is busy.
TEST_F(EndpointsTest, RequestLinesFromTheUiThreadAreWrittenOnTheMiscThreadInOrder) {
  // Registers a thread under the id of the UI thread, so that the `Send` calls below count as
  // coming from it. The other tests call from the test's own thread, where the line is written at
  // once.
  RegisteredTestThread ui(kThreadUI);
  RegisteredTestThread misc(kThreadGlobalMisc);
  ASSERT_TRUE(ui.Start());
  ASSERT_TRUE(misc.Start());
  // Gone before the threads: a failed check below cannot leave the misc thread waiting.
  std::promise<void> release;
  // Occupies the misc thread until `release` is fulfilled, so whatever is posted to it later has
  // to queue. `share` turns the future into a copyable one, which a lambda stored as a task can
  // hold.
  ASSERT_TRUE(PostTask(kThreadGlobalMisc, [released = release.get_future().share()] { released.wait(); }));
  ReplyRecorder first;
  ReplyRecorder second;
  std::promise<void> sent;
  // Both requests are sent from one task, which fixes their order on the UI thread. The lambda
  // refers to locals of the test, so the test must wait for `sent` before going on.
  ASSERT_TRUE(PostTask(kThreadUI, [&] {
    ApiClient::GetInstance()->Send("https://api.talvo.example", true, ApiRequest("/v1/first"), first.Callback(),
                                   "api::First");
    ApiClient::GetInstance()->Send("https://api.talvo.example", true, ApiRequest("/v1/second?token=SECRET-q"),
                                   second.Callback(), "api::Second");
    // Fulfilled only after both `Send` calls have returned, so from then on any line they write
    // directly would be in the file.
    sent.set_value();
  }));
  // Also shows that sending does not block the UI thread: both calls finish while the misc thread
  // is still held up.
  ASSERT_EQ(sent.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(nbase::ReadFileToString(log_path_).value_or("").find("api::First"), std::string::npos)
      << "nothing written on the UI thread";

  // Lets the blocking task end; the misc thread then works through what was queued behind it.
  release.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The second line is the last one expected, so once it ends the file the first must have been
  // written too. The deadline turns a line that never comes into a failed check below and not an
  // endless loop.
  while (LastLogLine().rfind("api::Second", 0) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(LastLogLine(), "api::Second: url=https://api.talvo.example/v1/second?token=****** body=null");
  const std::string log = nbase::ReadFileToString(log_path_).value_or("");
  // If the first line were missing, `find` would return `npos`, the largest value, so this
  // comparison fails for a lost line as well as for a wrong order.
  EXPECT_LT(log.find("api::First: url=https://api.talvo.example/v1/first"), log.find("api::Second")) << log;
  // Both recorders are locals that the callbacks point to, so each reply is awaited before the
  // test ends.
  EXPECT_TRUE(first.Wait());
  EXPECT_TRUE(second.Wait());
}

TEST_F(EndpointsTest, ReplyArrivesOnceOnTheTransportThread) {
  ReplyRecorder reply;
  api::GetAccount(reply.Callback());
  ASSERT_TRUE(reply.Wait());
  // Callers are therefore called back off their own thread and have to post to the UI thread
  // themselves before touching any window.
  EXPECT_NE(reply.thread(), std::this_thread::get_id());
  EXPECT_EQ(reply.calls(), 1);
}

TEST_F(EndpointsTest, ConcurrentCallersEachReachTheirOwnHost) {
  // Calls from several threads at once: each request keeps the host its endpoint chose.
  constexpr int kPerThread = 15;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<ReplyRecorder>> replies;
  // All 45 recorders exist before the first thread starts, so the vector does not change while the
  // threads read it. They are held by pointer because a recorder contains a mutex and cannot be
  // moved.
  for (int i = 0; i < 3 * kPerThread; ++i) replies.push_back(std::make_unique<ReplyRecorder>());
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t, &replies] {
      for (int i = 0; i < kPerThread; ++i) {
        // Gives each call its own slot: thread 0 uses 0 to 14, thread 1 uses 15 to 29 and thread 2
        // uses 30 to 44. No two calls share a recorder.
        const ReplyCallback callback = replies[t * kPerThread + i]->Callback();
        // Each thread stays with one host, so three different hosts are in use at the same time. A
        // host kept in shared state would sooner or later be picked up by the wrong request.
        if (t == 0) api::GetAccount(callback);          // trade
        if (t == 1) api::SendSimCode("138", callback);  // passport
        if (t == 2) cmd::GetRoomInfo("7", callback);    // room
      }
    });
  }
  // Joining only means the calls have been made; the replies arrive later on the transport's
  // thread and are awaited one by one below.
  for (auto& thread : threads) thread.join();
  for (auto& reply : replies) ASSERT_TRUE(reply->Wait());
  for (const auto& got : server_.requests()) {
    // The order of arrival is not fixed, so the path tells which endpoint a request came from, and
    // the Host header must then be the one belonging to it.
    if (got.path == "/v1/account/findAccount") { EXPECT_EQ(got.Header("Host"), kTrade); }
    if (got.path == "/passport/verification/v1/send") { EXPECT_EQ(got.Header("Host"), kPassport); }
    if (got.path == "/room/api/v1/info/7") { EXPECT_EQ(got.Header("Host"), kRoom); }
  }
  // The server is new for this test, so 3 * 15 = 45 requests must have arrived; a lost or repeated
  // one changes the count.
  EXPECT_EQ(server_.requests().size(), 3u * kPerThread);
}

}  // namespace
