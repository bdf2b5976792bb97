// Protocol vocabulary of talvo-service: the secrets it shares with the client, the reply
// envelopes, result codes and the paths it answers. One place, so the client side and the
// service can be checked against each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvo::service::protocol {

// ---- Secrets shared with the client -------------------------------------------------------
// Signing key of the main JSON API and the room-command API ("X-AppKey"): part of the
// "X-Authorization" digest, never sent over the wire.
inline constexpr std::string_view kAppSigningKey = "Tv7kQ2xR";
// Signing secret of the legacy form API; the client uses the same text as its IM database key.
inline constexpr std::string_view kLegacySigningSecret = "5d9a3c7e1f2b8046a7e3c9d15b0f6284";
// The IM login: the client's IM app key, and the fixed IM password every account logs in with
// (its session token being the IM account).
inline constexpr std::string_view kImAppKey = "c41f8e2b7d06a9e53f1b8c4d2e7a0f69";
inline constexpr std::string_view kImPassword = "907381";

// ---- Hosts ----------------------------------------------------------------------------------
// One listener serves them all. Every route names its host, and a path belongs to the host of
// its most specific route: a request that reaches a path through another host (a client that
// chose the wrong base URL) is not found (HTTP 404), as is any host or path outside the
// service. Names compare without regard to case.
inline constexpr std::string_view kPassportHost = "passport.talvo.example";
inline constexpr std::string_view kTradeHost = "trade.talvo.example";
inline constexpr std::string_view kRoomHost = "room.talvo.example";
inline constexpr std::string_view kContentHost = "api.talvo.example";
inline constexpr std::string_view kLegacyHost = "legacy.talvo.example";
inline constexpr std::string_view kImageHost = "img.talvo.example";

// ---- Main envelope {"code", "msg", "result"} -------------------------------------------------
inline constexpr std::string_view kKeyCode = "code";
inline constexpr std::string_view kKeyMsg = "msg";
inline constexpr std::string_view kKeyResult = "result";
inline constexpr std::string_view kCodeOk = "8000";
// ---- Room envelope {"mcode", "msg", "data"} --------------------------------------------------
inline constexpr std::string_view kKeyRoomCode = "mcode";
inline constexpr std::string_view kKeyRoomData = "data";
inline constexpr std::string_view kRoomCodeOk = "200";

// ---- Failure codes ---------------------------------------------------------------------------
// A request whose signature does not check out is refused with HTTP 200 and the envelope of its
// API carrying this code and kMsgSignatureRefused ("code" for the main and legacy API, "mcode"
// for the room-command API). HTTP 200 keeps the transport's success flag true, so the client
// shows the service's message rather than a connection failure.
inline constexpr std::string_view kCodeSignatureRefused = "4001";
inline constexpr std::string_view kMsgSignatureRefused = "签名校验失败";
// The body is not the JSON object (or legacy form) the endpoint expects.
inline constexpr std::string_view kCodeBadRequest = "4000";
inline constexpr std::string_view kMsgBadRequest = "请求格式错误";
// The signed time ("X-Client-Time") is missing or further than kMaxClockSkewMs from the
// service's clock: a replayed or stale request. The message is what the client shows.
inline constexpr std::string_view kCodeStaleRequest = "4003";
inline constexpr std::string_view kMsgStaleRequest = "请求已过期，请校准电脑时间后重试";
inline constexpr long long kMaxClockSkewMs = 10 * 60 * 1000;
// No access token, or one that has ended, or a session token ("token", "fromToken", ...) that
// is not the access token's account: the request acts for nobody.
inline constexpr std::string_view kCodeTokenInvalid = "4002";
inline constexpr std::string_view kMsgTokenInvalid = "登录已失效，请重新登录";
// A path of its host's API that this service does not answer yet.
inline constexpr std::string_view kCodeNotAvailable = "4004";
inline constexpr std::string_view kMsgNotAvailable = "该功能暂未开放";
// The password was right but this account must also confirm an SMS code.
inline constexpr std::string_view kCodeNeedSmsCode = "41209";
inline constexpr std::string_view kMsgNeedSmsCode = "请输入短信验证码";
// Generic refusal; "msg" then carries a readable text.
inline constexpr std::string_view kCodeFailed = "8001";
inline constexpr std::string_view kMsgRoomNotOpen = "房间未开启";
inline constexpr std::string_view kMsgRoomNotFound = "房间不存在";
// The service could not answer (its state failed); the request may be tried again.
inline constexpr std::string_view kCodeInternal = "5000";
inline constexpr std::string_view kMsgInternal = "服务器内部错误";
// Account errors: the code travels as both "code" and "msg"; the client maps it to its text.
// The SMS gateway could not deliver a code (the number is no mobile number it can reach).
inline constexpr std::string_view kErrSmsNotSent = "US0001";
inline constexpr std::string_view kErrWrongPassword = "US0002";   // wrong account or password
inline constexpr std::string_view kErrNoSuchUser = "US0009";
inline constexpr std::string_view kErrUserFrozen = "US0010";
inline constexpr std::string_view kErrMissingParam = "US0027";
inline constexpr std::string_view kErrEmptyCode = "US0032";
inline constexpr std::string_view kErrWrongCode = "US0035";
inline constexpr std::string_view kErrCodeExpired = "US0045";

// ---- SMS -------------------------------------------------------------------------------------
// Codes have four digits (the login window's code fields take four). The demo code is accepted
// for every mobile number, beside the codes actually sent (which go to the log).
inline constexpr std::size_t kSmsCodeDigits = 4;
inline constexpr std::string_view kDemoSmsCode = "2580";
inline constexpr int kSmsCodeLifetimeSeconds = 300;
inline constexpr int kAuthTokenLifetimeSeconds = 300;
// The SMS gateway delivers only to mainland mobile numbers: this many digits, the first "1".
inline constexpr std::size_t kMobileNumberDigits = 11;

// ---- Request headers of the main and room-command APIs, in digest order ----------------------
inline constexpr std::string_view kHeaderAppKey = "X-AppKey";
inline constexpr std::string_view kHeaderAuthorization = "X-Authorization";
// Milliseconds since 1970 (whole seconds), signed into "X-Authorization".
inline constexpr std::string_view kHeaderClientTime = "X-Client-Time";
// The access token issued at login (the login reply's "accessToken"; "null" before login): it
// names the account a request acts for.
inline constexpr std::string_view kHeaderAccessToken = "X-AccessToken";
inline constexpr std::string_view kSignedHeaders[] = {
    "Content-Type", "X-Requested-With", "X-Vnum",       "X-Channel",
    "X-Device",     "X-Udid",           "X-Client-Time", "X-Pub-Key",
    "X-Signature",  "X-BundleId",       "X-SoftVersion", "X-AccessToken",
};

// ---- Legacy form API ---------------------------------------------------------------------------
inline constexpr std::string_view kLegacyPath = "/api/index";
inline constexpr std::string_view kFormMethod = "method";
inline constexpr std::string_view kFormRequest = "request";
inline constexpr std::string_view kFormSignature = "signature";
// The legacy API's parameter (inside "request") that carries the access token.
inline constexpr std::string_view kFormAccessToken = "access_token";
inline constexpr std::string_view kMethodSearchRoom = "SearchRuzerazo";
inline constexpr std::string_view kMethodEmojiGameResult = "GetEmojiGameResult";
inline constexpr std::string_view kMethodGrabRedPacket = "GetDiamondRedPacket";
// Red packets' refusals.
inline constexpr std::string_view kCodeRedPacketMissing = "8070";
inline constexpr std::string_view kMsgRedPacketMissing = "红包不存在";
inline constexpr std::string_view kCodeRedPacketNotYet = "8071";
inline constexpr std::string_view kMsgRedPacketNotYet = "红包倒计时尚未结束";
inline constexpr std::string_view kCodeRedPacketAgain = "8072";
inline constexpr std::string_view kMsgRedPacketAgain = "您已经抢过这个红包了";
inline constexpr std::string_view kCodeRedPacketEmpty = "8073";
inline constexpr std::string_view kMsgRedPacketEmpty = "红包已被抢完";

// ---- Paths -------------------------------------------------------------------------------------
// Passport host.
inline constexpr std::string_view kPathLogin = "/passport/login/v1/mobile";
inline constexpr std::string_view kPathSendSmsCode = "/passport/verification/v1/send";
inline constexpr std::string_view kPathCheckSmsCode = "/passport/verification/v1/check";
inline constexpr std::string_view kPathAuthCodeLogin = "/passport/login/v1/code";
// Trade host (the order categories are not answered yet).
inline constexpr std::string_view kPathMoreOrderCategory = "/v1/cat/dispatch/more";
inline constexpr std::string_view kPathAccount = "/v1/account/findAccount";
inline constexpr std::string_view kPathRoomGifts = "/v2/room/gift";
inline constexpr std::string_view kPathFreeRoomGifts = "/v2/room/free/gift";
// Content host.
inline constexpr std::string_view kPathSmsCodeLogin = "/v1/user/code/login";
inline constexpr std::string_view kPathSmsCodeForLogin = "/v1/user/send/code";
inline constexpr std::string_view kPathUserProfile = "/v1/user/simple/info/and/catlist";
inline constexpr std::string_view kPathUserBaseInfo = "/v1/user/base/info";
inline constexpr std::string_view kPathRoomTabs = "/v1/ruzerazo/tab/list";
inline constexpr std::string_view kPathRoomList = "/v2/ruzerazo/home/list";
inline constexpr std::string_view kPathEnterRoom = "/v1/ruzerazo/enterRuzeRazo";
inline constexpr std::string_view kPathOwnRoomStatus = "/v1/ruzerazo/user/status";
inline constexpr std::string_view kPathRoomEmojis = "/v1/ruzerazo/gif/emoji";
inline constexpr std::string_view kPathCreateRoom = "/v1/ruzerazo/create";
inline constexpr std::string_view kPathLeaveRoom = "/v1/ruzerazo/leave";
inline constexpr std::string_view kPathCloseOwnRoom = "/v1/ruzerazo/close";
inline constexpr std::string_view kPathAdminList = "/v1/ruzerazo/admin/get";
inline constexpr std::string_view kPathHostList = "/v1/ruzerazo/preside/apply/query";
inline constexpr std::string_view kPathKickOut = "/v1/ruzerazo/kickOut";
inline constexpr std::string_view kPathRoomNotice = "/v1/ruzerazo/notice";
inline constexpr std::string_view kPathEmojiAllowance = "/v1/ruzerazo/user/emoji/list";
inline constexpr std::string_view kPathBuyEmoji = "/v1/ruzerazo/emoji/buy";
inline constexpr std::string_view kPathUseEmoji = "/v1/ruzerazo/emoji/use";
inline constexpr std::string_view kPathRicherRank = "/v1/ruzerazo/give/topList";
inline constexpr std::string_view kPathCharmRank = "/v1/ruzerazo/week/topList";
inline constexpr std::string_view kPathGuardList = "/v1/chat/room/seat/list";
inline constexpr std::string_view kPathSeatConfig = "/v1/ruzerazo/seat/config";
inline constexpr std::string_view kPathMyGuardSeats = "/v1/chat/room/user/seat/info";
inline constexpr std::string_view kPathBuyGuardSeat = "/v1/chat/room/seat/order";
inline constexpr std::string_view kPathDispatchCategory = "/v1/ruzerazo/dispatch/category";
inline constexpr std::string_view kPathDispatchPush = "/v1/ruzerazo/dispatch/push";
inline constexpr std::string_view kPathDispatchStop = "/v1/ruzerazo/dispatch/stop";
inline constexpr std::string_view kPathDispatchCount = "/v1/ruzerazo/dispatch/count";
inline constexpr std::string_view kPathAuditionRecord = "/v1/ruzerazo/record/save";
inline constexpr std::string_view kPathScoreOrder = "/v1/ruzerazo/satisfied/degree";
inline constexpr std::string_view kPathFollow = "/v1/user/relation/follow";
inline constexpr std::string_view kPathUnFollow = "/v1/user/relation/unFollow";
inline constexpr std::string_view kPathFollowList = "/v1/user/relation/userFollowList";
inline constexpr std::string_view kPathFansList = "/v1/user/fans/list";
inline constexpr std::string_view kPathSearchUsers = "/v1/search/get/";
inline constexpr std::string_view kPathRewardCharm = "/v1/chat/reward/charm";
inline constexpr std::string_view kPathRewardMoney = "/v1/chat/reward/money";
inline constexpr std::string_view kPathRewardFree = "/v1/ruzerazo/free/gift";
inline constexpr std::string_view kPathRoundCharm = "/v1/ruzerazo/round/charm/list";
inline constexpr std::string_view kPathResetRoundCharm = "/v1/ruzerazo/reset/round/charm";
inline constexpr std::string_view kPathSetAdmin = "/v1/ruzerazo/admin/set";
inline constexpr std::string_view kPathRoomPassword = "/v1/ruzerazo/setting/password";
// Room creation and editing: the templates an account may create rooms of, the notice's update,
// and the limits of what an owner types (characters, not bytes).
inline constexpr std::string_view kPathTemplateList = "/v1/ruzerazo/config";
inline constexpr std::string_view kPathUpdateNotice = "/v1/ruzerazo/update/notice";
inline constexpr std::size_t kMostRoomTitleChars = 40;
inline constexpr std::size_t kMostNoticeChars = 300;
inline constexpr std::size_t kRoomPasswordDigits = 4;
inline constexpr std::string_view kMsgRoomTitleTooLong = "房间标题不能超过40个字";
inline constexpr std::string_view kMsgNoticeTooLong = "公告和欢迎语不能超过300个字";
inline constexpr std::string_view kMsgBadRoomPassword = "房间密码须为4位数字";
inline constexpr std::string_view kPathChangeHost = "/v1/ruzerazo/host/change";
inline constexpr std::string_view kPathAddHost = "/v1/ruzerazo/preside/apply/add";
inline constexpr std::string_view kPathRemoveHost = "/v1/ruzerazo/preside/apply/delete";
inline constexpr std::string_view kPathBlackList = "/v1/ruzerazo/blacker/list";
inline constexpr std::string_view kPathInBlack = "/v1/ruzerazo/user/ban";
inline constexpr std::string_view kPathOutBlack = "/v1/ruzerazo/user/unBan";
inline constexpr std::string_view kPathBlackReasons = "/v1/ruzerazo/black/reason";
inline constexpr std::string_view kErrOperateSelf = "US0025";
inline constexpr std::string_view kErrNotBlacklisted = "US0026";
inline constexpr std::string_view kMsgBlackOwner = "不能将房主拉入黑名单";
inline constexpr std::string_view kMsgBlackAdmin = "不能将管理员拉入黑名单";
inline constexpr std::string_view kPathCollectRoom = "/v1/ruzerazo/user/collect";
inline constexpr std::string_view kPathUnCollectRoom = "/v1/ruzerazo/user/uncollect";
inline constexpr std::string_view kMsgBadAdminType = "操作类型错误";
inline constexpr std::string_view kMsgAdminOwner = "房主不能设为管理员";
inline constexpr std::string_view kMsgTooManyAdmins = "管理员最多4位";
inline constexpr std::size_t kMostAdmins = 4;
inline constexpr std::string_view kMsgHostListed = "该用户已在主持列表中";
inline constexpr std::string_view kMsgNotOwnerOrAdmin = "只有房主或管理员可以操作";
inline constexpr std::string_view kMsgGiftNotFound = "礼物不存在";
inline constexpr std::string_view kMsgNoRecipient = "请选择收礼人";
inline constexpr std::string_view kMsgNotEnoughDiamonds = "钻石不足";
inline constexpr std::string_view kMsgBadGiftAmount = "送礼数量应为1到99999";
inline constexpr std::string_view kMsgGiftToSelf = "不能给自己送礼物";
inline constexpr std::string_view kMsgRecipientNotInRoom = "收礼人不在房间内";
inline constexpr std::string_view kMsgFreeGiftWaiting = "每满5分钟就可以发送免费礼物，还在倒计时中！";
// Room emoji: a priced one used while not held (or run out) is 8056.
inline constexpr std::string_view kCodeEmojiNotHeld = "8056";
inline constexpr std::string_view kMsgEmojiNotHeld = "该表情未购买或已过期";
inline constexpr std::string_view kMsgEmojiNotFound = "表情不存在";
inline constexpr std::string_view kMsgEmojiNotForSale = "该表情不可购买";
inline constexpr std::string_view kMsgEmojiNotGame = "该表情不是游戏表情";
inline constexpr std::string_view kEmojiForEver = "永久";
inline constexpr std::int64_t kMostEmojiDays = 3650;
// Room rankings: the first 20 of each.
inline constexpr int kRankingSize = 20;
// Room-command API (room host).
inline constexpr std::string_view kPathOpenRoom = "/room/api/v1/info/open";
inline constexpr std::string_view kPathCloseRoom = "/room/api/v1/close/";  // + room id
inline constexpr std::string_view kPathRoomInfo = "/room/api/v1/info/";    // + room id
inline constexpr std::string_view kPathSpeakCommand = "/room/api/v1/speak/command";
inline constexpr std::string_view kCodeRoomClosed = "R00014";  // room envelope: a closed room
inline constexpr std::string_view kMsgNoRoomTitle = "请输入房间标题";
inline constexpr std::string_view kMsgBadTemplate = "请选择房间模板";
inline constexpr std::string_view kMsgTemplateClosed = "该房间模板暂未开放";
inline constexpr std::string_view kMsgNotOwner = "只有房主可以操作";
inline constexpr std::string_view kMsgNotRoomManager = "只有房主、管理员或主持人可以操作";
inline constexpr std::string_view kMsgUserNotFound = "用户不存在";
inline constexpr std::string_view kMsgKickOwner = "不能将房主请出房间";
inline constexpr std::string_view kMsgKickSelf = "不能将自己请出房间";
inline constexpr std::string_view kMsgKickAdmin = "管理员不能将其他管理员请出房间";
// A listed host's "status": waiting for the service's confirmation, or confirmed.
inline constexpr const char* kHostPending = "1";
inline constexpr const char* kHostConfirmed = "0";
inline constexpr std::string_view kMsgFollowSelf = "不能关注自己";
inline constexpr std::string_view kMsgNotHost = "只有当前主持人才可以派单";
inline constexpr std::string_view kMsgNoCategory = "请选择品类";
inline constexpr std::string_view kMsgOrderNotFound = "派单不存在";
inline constexpr std::string_view kMsgOrderEnded = "派单已结束";
inline constexpr std::string_view kMsgAllPushed = "已推送给了所有大神";
inline constexpr std::string_view kMsgBadPage = "页码无效";
inline constexpr std::string_view kMsgBadAuditionType = "记录类型无效";
// Order ratings: from a boss of the order, once, 1 to 5 stars, a comment of at most 300 characters.
inline constexpr std::string_view kMsgNotOrderBoss = "只有该单的老板才可以评价";
inline constexpr std::string_view kMsgBadScore = "评分须为1到5星";
inline constexpr std::string_view kMsgAdviceTooLong = "评价最多300字";
inline constexpr std::string_view kMsgAlreadyRated = "该单已评价";
inline constexpr std::size_t kMostAdviceChars = 300;
inline constexpr std::string_view kMsgBadGuardLevel = "守护类型无效";
inline constexpr std::string_view kMsgNotRadioHost = "该用户不是电台主持人";
// Room host: every path below this prefix answers the room envelope.
inline constexpr std::string_view kRoomApiPrefix = "/room/api/";
// Image host: static pictures (GET, unsigned).
inline constexpr std::string_view kStaticPrefix = "/static/";
// The areas of the passport and content APIs (the room API's is kRoomApiPrefix): a path there
// that no endpoint answers yet gets kCodeNotAvailable in its API's envelope rather than a 404.
// The trade API has no area of its own: each of its paths is named above.
inline constexpr std::string_view kPassportApiPrefix = "/passport/";
inline constexpr std::string_view kContentApiPrefixes[] = {"/v1/", "/v2/"};

// ---- Room-list query ---------------------------------------------------------------------------
inline constexpr std::string_view kListTypeHot = "hot";
inline constexpr std::string_view kListTypeCollect = "collect";

// ---- Follows and fans ----------------------------------------------------------------------------
// A fans page holds this many unless "pageSize" asks for 1..kMaxFansPageSize.
inline constexpr int kDefaultFansPageSize = 10;
inline constexpr int kMaxFansPageSize = 100;
// A search text (users' "keys", rooms' "room_no") longer than this many characters is refused
// with kErrMissingParam, the client's one code for a bad parameter.
inline constexpr std::size_t kMaxSearchTextChars = 100;
// A user search page holds this many unless "pagesize" asks for fewer.
inline constexpr int kMaxSearchPageSize = 100;

// ---- Own-room status ("result" of kPathOwnRoomStatus) -------------------------------------------
inline constexpr int kOwnRoomFrozen = 0;
inline constexpr int kOwnRoomExists = 1;
inline constexpr int kOwnRoomNone = 3;

}  // namespace talvo::service::protocol
