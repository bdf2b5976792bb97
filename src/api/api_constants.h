// The vocabulary of the service's HTTP APIs as the client speaks it: hosts, secrets,
// request headers, reply envelopes, error texts, room-command codes, legacy form fields and
// every endpoint path.
#pragma once

namespace api_protocol {

// ---- Hosts ---------------------------------------------------------------------------------
inline constexpr char kPassportHost[] = "https://passport.talvo.example";
// ApiClient::Send joins base URL and path with nothing between them, so a host here ends without a
// slash and a path below begins with one. Each array also holds its closing NUL: sizeof is one
// more than the text's length.
inline constexpr char kTradeHost[] = "https://trade.talvo.example";
inline constexpr char kRoomHost[] = "https://room.talvo.example";
inline constexpr char kContentHost[] = "https://api.talvo.example";
// Already a full URL with its own path, so none of the path constants below belongs behind it.
// Legacy calls all go to this address and are told apart by the "method" form field.
inline constexpr char kLegacyApiUrl[] = "https://legacy.talvo.example/api/index";
// The host the service's pictures (avatars, stickers, emoji results) are served from, over
// "http://" or "https://".
inline constexpr char kPictureHost[] = "img.talvo.example";
inline constexpr char kImAppKey[] = "c4eb4b8bf5a6817f7636b6ef891ea2b3";

// ---- Secrets shared with the service -------------------------------------------------------
// Takes part in the "X-Authorization" digest; never sent.
inline constexpr char kSigningKey[] = "Tv7kQ2xR";
// Signs the legacy form; the same text is the IM SDK's local database key.
inline constexpr char kLegacySigningSecret[] = "5d1cd029b9e9c4154788893b8af3dd45";
// A pointer to the array above, not a second copy: a new signing secret is at once a new database
// key. sizeof here gives the size of a pointer, not of the text.
inline constexpr const char* kImDatabaseKey = kLegacySigningSecret;

// ---- Request headers of the main and room-command APIs ---------------------------------------
inline constexpr char kHeaderContentType[] = "Content-Type";
// HTTP header names compare without regard to case. The JSON member names further down do not, so
// only there does a wrong capital make a different name.
inline constexpr char kHeaderRequestedWith[] = "X-Requested-With";
// Most header names have a fixed value of the same stem in the next block: kHeaderVnum goes with
// kVnum, kHeaderSoftVersion with kSoftVersion. The udid, client time, app key and authorization
// have none and must be supplied when the headers are built.
inline constexpr char kHeaderVnum[] = "X-Vnum";
inline constexpr char kHeaderChannel[] = "X-Channel";
inline constexpr char kHeaderDevice[] = "X-Device";
inline constexpr char kHeaderUdid[] = "X-Udid";
inline constexpr char kHeaderClientTime[] = "X-Client-Time";
inline constexpr char kHeaderPubKey[] = "X-Pub-Key";
// Pairs with the fixed text kSignature. The digest that depends on kSigningKey travels in
// "X-Authorization", so a change to the digest leaves this header as it is.
inline constexpr char kHeaderSignature[] = "X-Signature";
inline constexpr char kHeaderBundleId[] = "X-BundleId";
inline constexpr char kHeaderSoftVersion[] = "X-SoftVersion";
// Has a value even without a session: kNoAccessToken is the four-letter text "null", not an empty
// header.
inline constexpr char kHeaderAccessToken[] = "X-AccessToken";
inline constexpr char kHeaderAppKey[] = "X-AppKey";
inline constexpr char kHeaderAuthorization[] = "X-Authorization";
inline constexpr char kHeaderEquipment[] = "X-Equipment";

inline constexpr char kJsonContentType[] = "application/json; charset=utf-8";
inline constexpr char kRequestedWith[] = "XMLHttpRequest";
inline constexpr char kVnum[] = "4.0.1";
inline constexpr char kChannel[] = "qelm";
inline constexpr char kDevice[] = "Windows";
inline constexpr char kPubKey[] = "PHP";
inline constexpr char kSignature[] = "PHP";
inline constexpr char kBundleId[] = "pc.kestrune.talvo";
// Held as text because header values are text. The legacy form has its own kLegacySoftVersion,
// "80", so raising this value changes nothing in legacy requests.
inline constexpr char kSoftVersion[] = "87";
inline constexpr char kEquipment[] = "Microsoft";
// "X-AccessToken" before login.
inline constexpr char kNoAccessToken[] = "null";

// Every main-API and room-command request, in milliseconds.
inline constexpr int kRequestTimeoutMs = 60000;
// Log line of every main-API and room-command request.
inline constexpr wchar_t kRequestLogFormat[] = L"{0}: url={1} body={2}";

// ---- Reply envelopes -------------------------------------------------------------------------
inline constexpr char kKeyCode[] = "code";
// The main envelope is "code", "msg" and "result". A reply {"code":"8000","result":{...}} is a
// success and its payload is the "result" member.
inline constexpr char kKeyMsg[] = "msg";
inline constexpr char kKeyResult[] = "result";
// Reply codes are kept as text, so compare them as text: against a number, or by pointer with ==,
// the test would not do what it seems to.
inline constexpr char kCodeOk[] = "8000";
// The second envelope uses other names and another success code: "mcode" with "200" and "data",
// against "code" with "8000" and "result". Reading a reply with the wrong set finds no code at
// all, so the reader has to know which API answered.
inline constexpr char kKeyRoomCode[] = "mcode";
inline constexpr char kKeyRoomData[] = "data";
inline constexpr char kRoomCodeOk[] = "200";

// Codes callers test after a refused reply.
inline constexpr char kCodeNeedSmsCode[] = "41209";
// Arrives in the same field as kCodeOk. It is an outcome callers act on, so code that folds every
// value other than "8000" into one general failure would lose the distinction.
inline constexpr char kCodeNoOwnRoom[] = "8010";
inline constexpr char kCodeEmojiRefused[] = "8056";
// The leading letter is one reason codes stay text: "R00014" has no integer form, and dropping the
// "R" or the zeros would give a different code.
inline constexpr char kRoomCodeClosed[] = "R00014";

// Texts of the service's account error codes (a reply's "msg"); codes in the gaps have none.
struct ServerErrorText {
  // Narrow, as it is matched against text taken from a UTF-8 reply. It points to a string literal,
  // which lives as long as the program, so an entry owns nothing and can be copied freely.
  const char* code;
  // Wide, ready for display without conversion; like `code`, it points to a literal that nobody
  // frees.
  const wchar_t* text;
};

// Sorted by code, with gaps: "US0005" is followed by "US0009". A lookup must therefore search by
// text, never index by the number, and must cope with finding nothing, for example for "US0006".
// No empty entry marks the end, so the array's own size is the bound. Keep new entries in order
// and their codes unique, or a front-to-back search shows just the first of two.
inline constexpr ServerErrorText kServerErrorTexts[] = {
    {"US0001", L"发送 Dahantc 信息失败"},
    {"US0002", L"账号或者密码错误"},
    {"US0003", L"手机号码已经存在"},
    {"US0004", L"同一设备只能注册三个账号"},
    {"US0005", L"微信号不能为空"},
    {"US0009", L"该用户不存在"},
    {"US0010", L"该用户已被冻结"},
    {"US0011", L"userId user与mobile user信息不一致"},
    {"US0012", L"用户 ID 不能为空"},
    {"US0013", L"通过用户 ID 没有找到大神信息"},
    {"US0014", L"该账户已经注册过"},
    {"US0015", L"手机号不能为空"},
    {"US0016", L"平台类型不能为空"},
    {"US0017", L"昵称非法并长度不能大于60"},
    {"US0018", L"用户已关注"},
    {"US0019", L"未关注过TA"},
    {"US0020", L"不能取消关注官方客服"},
    {"US0021", L"类型不匹配"},
    {"US0022", L"昵称不能为空"},
    {"US0023", L"密码不能为空"},
    {"US0025", L"不能操作自己"},
    {"US0026", L"用户不在黑名单"},
    {"US0027", L"参数缺失"},
    {"US0030", L"备注名只能使用汉字、字母、数字、下划线"},
    {"US0031", L"该用户已存在"},
    {"US0032", L"验证码不能为空"},
    {"US0035", L"验证码错误"},
    {"US0040", L"该手机号码已经注册"},
    {"US0045", L"验证码已过期，请重试"},
    {"US0058", L"该用户不是大神"},
    {"US0066", L"大神已冻结"},
    {"US0076", L"密码错误"},
};

// Wide text for the user, unlike the narrow constants around it that go over the network.
inline constexpr wchar_t kToastConnectionFailed[] = L"服务器连接失败";
inline constexpr wchar_t kToastBadReply[] = L"数据解析错误";
// Milliseconds: 2000 is two seconds.
inline constexpr int kToastDurationMs = 2000;

// ---- Fixed parameter values ----------------------------------------------------------------
inline constexpr char kWholeCountry[] = "全国";  // UTF-8
// Capital "W" here, small in kLegacyPlatform. The two texts are not interchangeable, although both
// name the same system.
inline constexpr char kPlatformWindows[] = "Windows";
// Stands in for an empty reason in StopDispatchOrder, so that "close_reason" does not go out
// blank.
inline constexpr char kDefaultCloseReason[] = "discard";

// ---- Legacy form API -------------------------------------------------------------------------
inline constexpr char kFormMethod[] = "method";
// Names the legacy call to run; its values are the kMethod... constants at the end of this
// section. The main API chooses by path instead.
inline constexpr char kFormPlatform[] = "platform";
inline constexpr char kFormTimespan[] = "timespan";
inline constexpr char kFormScreen[] = "screen";
inline constexpr char kFormDeviceModel[] = "device_model";
inline constexpr char kFormSoftVersion[] = "soft_version";
inline constexpr char kFormSysVersion[] = "sys_version";
inline constexpr char kFormRequest[] = "request";
// A form field, not the "X-Signature" header. The secret behind it is kLegacySigningSecret, while
// the main API's digest uses kSigningKey.
inline constexpr char kFormSignature[] = "signature";

inline constexpr char kLegacyPlatform[] = "windows";
inline constexpr char kLegacyDeviceModel[] = "Microsoft";  // sent as Base64
inline constexpr char kLegacySoftVersion[] = "80";
// A number in text form, since form fields carry only text; the JSON API can send a real number
// through ApiRequest::AddIntParam.
inline constexpr char kLegacyPageSize[] = "200";
// Differs from kBundleId, which the main API sends as a header. Neither can replace the other.
inline constexpr char kLegacyBundleId[] = "com.harvonix.pelipo";

inline constexpr char kLegacyParamPageSize[] = "pagesize";
// The same spelling as kFormPlatform but a constant of its own, so that the form field and the
// parameter can change separately.
inline constexpr char kLegacyParamPlatform[] = "platform";
inline constexpr char kLegacyParamChannel[] = "market_channel";
inline constexpr char kLegacyParamVnum[] = "v_num";
inline constexpr char kLegacyParamBundleId[] = "bundleid";
inline constexpr char kLegacyParamUdid[] = "udid";
inline constexpr char kLegacyParamToken[] = "token";
inline constexpr char kLegacyParamAccessToken[] = "access_token";

// Form encoding, against kJsonContentType for the main API. The body must match:
// ApiRequest::GetBody writes JSON from its parameters, which does not fit this type.
inline constexpr char kLegacyFormContentType[] = "application/x-www-form-urlencoded; charset=utf-8";
inline constexpr char kHeaderConnection[] = "Connection";
inline constexpr char kKeepAlive[] = "Keep-Alive";
inline constexpr char kHeaderCharset[] = "Charset";
inline constexpr char kUtf8[] = "UTF-8";

// Method names are sent as written here, capitals included; they are values of the "method" field
// and not paths.
inline constexpr char kMethodSearchRuzerazo[] = "SearchRuzerazo";
inline constexpr char kMethodGetEmojiGameResult[] = "GetEmojiGameResult";
inline constexpr char kMethodGetDiamondRedPacket[] = "GetDiamondRedPacket";

// ---- Room-command codes, sent as "cmd" and received in room notifications ---------------------
namespace room_command {
// Commands are two-character texts and the leading zero counts: "00" turned into a number and back
// would be "0", which matches nothing here. Compare them as text. The numbering has holes, with no
// constant for "12" or "15", so do not derive one code from another by adding one.
inline constexpr char kLeaveRoom[] = "00";
inline constexpr char kSpeakRequest[] = "01";
inline constexpr char kCancelSpeakRequest[] = "02";
inline constexpr char kSpeakAccept[] = "03";
inline constexpr char kSpeakReject[] = "04";
inline constexpr char kMuteSeat[] = "05";
inline constexpr char kCancelMuteSeat[] = "06";
inline constexpr char kSpeakByHost[] = "07";
inline constexpr char kSpeakFinishedByHost[] = "08";
inline constexpr char kSpeakFinished[] = "09";
inline constexpr char kLockSeat[] = "10";
inline constexpr char kUnlockSeat[] = "11";
inline constexpr char kUpHostSeat[] = "13";
inline constexpr char kLeaveHostSeat[] = "14";
inline constexpr char kMuteMsg[] = "16";
inline constexpr char kCancelMuteMsg[] = "17";
inline constexpr char kChangeToPrepareSection[] = "18";
inline constexpr char kChangeToSelectSection[] = "19";
inline constexpr char kSelect[] = "20";
inline constexpr char kCancelSelect[] = "21";
inline constexpr char kChangeToPublishSection[] = "22";
inline constexpr char kPublish[] = "24";
inline constexpr char kClearWaitList[] = "25";
// Received only.
inline constexpr char kRoomInfoChanged[] = "23";
// Codes with a letter in second place cannot be parsed as decimal numbers, another reason to treat
// the whole set as text.
inline constexpr char kReloadRoomInfo[] = "0X";
inline constexpr char kNoEffect[] = "0Y";
// A different code from "0X" despite the similar name: a handler that tests only one of the two
// misses the other.
inline constexpr char kReloadRoomInfoToo[] = "0Z";
}  // namespace room_command

// ---- Room-command API ------------------------------------------------------------------------
inline constexpr char kPathSpeakCommand[] = "/room/api/v1/speak/command";
// Lies under the same prefix as kPathRoomInfo, with the word "open" where that one takes a room
// id.
inline constexpr char kPathOpenRoom[] = "/room/api/v1/info/open";
// The closing slash must stay, since the id is added directly behind it: with "42" the path is
// "/room/api/v1/close/42", without the slash it would become "/room/api/v1/close42".
inline constexpr char kPathCloseRoom[] = "/room/api/v1/close/";  // + room id
// With "42" this gives "/room/api/v1/info/42". An empty id leaves the bare prefix, which names no
// room, so check the id before building the path.
inline constexpr char kPathRoomInfo[] = "/room/api/v1/info/";    // + room id

// ---- Main JSON API paths ---------------------------------------------------------------------
// Passport host.
inline constexpr char kPathLogin[] = "/passport/login/v1/mobile";
// The passport host's own code flow: this path sends a code, kPathGetAuthCode checks it and
// kPathAuthCodeLogin logs in. The content host has a separate pair further down.
inline constexpr char kPathSendSimCode[] = "/passport/verification/v1/send";
inline constexpr char kPathGetAuthCode[] = "/passport/verification/v1/check";
inline constexpr char kPathAuthCodeLogin[] = "/passport/login/v1/code";
// Trade host.
inline constexpr char kPathMoreOrderCategory[] = "/v1/cat/dispatch/more";
// Nothing in a path tells its host: "/v1/account/..." belongs to the trade host and "/v1/user/..."
// to the content host. The group it stands in is the only record, so a new path goes under the
// host that serves it.
inline constexpr char kPathAccount[] = "/v1/account/findAccount";
inline constexpr char kPathRoomGifts[] = "/v2/room/gift";
inline constexpr char kPathFreeRoomGifts[] = "/v2/room/free/gift";
// Content host.
inline constexpr char kPathSimCodeLogin[] = "/v1/user/code/login";
// Sends the code that kPathSimCodeLogin takes. Both are on the content host and should be used as
// a pair, not mixed with the passport paths above.
inline constexpr char kPathSimCodeForLogin[] = "/v1/user/send/code";
inline constexpr char kPathUserSimpleProfile[] = "/v1/user/simple/info/and/catlist";
inline constexpr char kPathUserBaseInfo[] = "/v1/user/base/info";
inline constexpr char kPathFollowUser[] = "/v1/user/relation/follow";
inline constexpr char kPathUnFollowUser[] = "/v1/user/relation/unFollow";
inline constexpr char kPathFollowList[] = "/v1/user/relation/userFollowList";
inline constexpr char kPathFansList[] = "/v1/user/fans/list";
// Ends in a slash, unlike its neighbours. Send passes the path on as written, so the slash reaches
// the server and is part of the address.
inline constexpr char kPathSearchByKey[] = "/v1/search/get/";
inline constexpr char kPathDispatchCategory[] = "/v1/ruzerazo/dispatch/category";
inline constexpr char kPathDispatchPush[] = "/v1/ruzerazo/dispatch/push";
inline constexpr char kPathDispatchStop[] = "/v1/ruzerazo/dispatch/stop";
inline constexpr char kPathDispatchCount[] = "/v1/ruzerazo/dispatch/count";
inline constexpr char kPathScoreOrder[] = "/v1/ruzerazo/satisfied/degree";
inline constexpr char kPathAuditionRecord[] = "/v1/ruzerazo/record/save";
// Versions belong to single endpoints: this one is "/v2/" while the tab list next to it is "/v1/".
// A shared version prefix would break one of them.
inline constexpr char kPathRoomList[] = "/v2/ruzerazo/home/list";
inline constexpr char kPathRoomTab[] = "/v1/ruzerazo/tab/list";
inline constexpr char kPathTemplateList[] = "/v1/ruzerazo/config";
inline constexpr char kPathOwnRoomStatus[] = "/v1/ruzerazo/user/status";
// A main-API endpoint. The room-command code room_command::kLeaveRoom is a different message to a
// different host.
inline constexpr char kPathLeaveRoom[] = "/v1/ruzerazo/leave";
inline constexpr char kPathCloseRuzeRazo[] = "/v1/ruzerazo/close";
inline constexpr char kPathCreateRoom[] = "/v1/ruzerazo/create";
inline constexpr char kPathEnterRoom[] = "/v1/ruzerazo/enterRuzeRazo";
inline constexpr char kPathRicherRank[] = "/v1/ruzerazo/give/topList";
inline constexpr char kPathCharmRank[] = "/v1/ruzerazo/week/topList";
// The path Reward takes when `charm` is true; kPathRewardMoney is its counterpart.
inline constexpr char kPathRewardCharm[] = "/v1/chat/reward/charm";
inline constexpr char kPathRewardMoney[] = "/v1/chat/reward/money";
inline constexpr char kPathRewardFree[] = "/v1/ruzerazo/free/gift";
inline constexpr char kPathRoomEmojis[] = "/v1/ruzerazo/gif/emoji";
inline constexpr char kPathRoomEmojiCount[] = "/v1/ruzerazo/user/emoji/list";
inline constexpr char kPathUseEmoji[] = "/v1/ruzerazo/emoji/use";
inline constexpr char kPathBuyEmoji[] = "/v1/ruzerazo/emoji/buy";
inline constexpr char kPathRadioSeatConfig[] = "/v1/ruzerazo/seat/config";
inline constexpr char kPathMyRadioGuardInfo[] = "/v1/chat/room/user/seat/info";
inline constexpr char kPathBuyRadioSeat[] = "/v1/chat/room/seat/order";
inline constexpr char kPathRadioGuardRank[] = "/v1/chat/room/seat/list";
inline constexpr char kPathRoundCharm[] = "/v1/ruzerazo/round/charm/list";
inline constexpr char kPathResetRoundCharm[] = "/v1/ruzerazo/reset/round/charm";
inline constexpr char kPathHostList[] = "/v1/ruzerazo/preside/apply/query";
inline constexpr char kPathAddHost[] = "/v1/ruzerazo/preside/apply/add";
inline constexpr char kPathRemoveHost[] = "/v1/ruzerazo/preside/apply/delete";
inline constexpr char kPathAdminList[] = "/v1/ruzerazo/admin/get";
// One path for both directions: no separate path removes an admin, and kAdminSet or kAdminRemove
// says which is meant.
inline constexpr char kPathSetAdmin[] = "/v1/ruzerazo/admin/set";
inline constexpr char kPathBlackList[] = "/v1/ruzerazo/blacker/list";
inline constexpr char kPathInBlack[] = "/v1/ruzerazo/user/ban";
inline constexpr char kPathOutBlack[] = "/v1/ruzerazo/user/unBan";
inline constexpr char kPathBlackReason[] = "/v1/ruzerazo/black/reason";
inline constexpr char kPathKickOut[] = "/v1/ruzerazo/kickOut";
inline constexpr char kPathCollectRoom[] = "/v1/ruzerazo/user/collect";
inline constexpr char kPathUnCollectRoom[] = "/v1/ruzerazo/user/uncollect";
inline constexpr char kPathUpdateNotice[] = "/v1/ruzerazo/update/notice";
inline constexpr char kPathRoomNotice[] = "/v1/ruzerazo/notice";
inline constexpr char kPathRoomPassword[] = "/v1/ruzerazo/setting/password";
inline constexpr char kPathChangeHost[] = "/v1/ruzerazo/host/change";

// ---- Parameter names, spelled as sent -------------------------------------------------------
// Names that are C++ keywords carry a trailing "_".
namespace param {
// Each constant is named after its text, so a call reads like the request it builds. The quoted
// text is what the server sees: renaming the constant is harmless, changing the text is not.
inline constexpr char mobile[] = "mobile";
inline constexpr char password[] = "password";
inline constexpr char code[] = "code";
inline constexpr char sendMode[] = "sendMode";
inline constexpr char bizType[] = "bizType";
inline constexpr char verifyCode[] = "verifyCode";
inline constexpr char authToken[] = "authToken";
inline constexpr char nationCode[] = "nationCode";
inline constexpr char fromToken[] = "fromToken";
inline constexpr char toToken[] = "toToken";
// RequestWithOwnToken fills this in. Adding "token" again replaces the own session token, because
// a later AddParam overwrites an earlier one; other users go under names such as "toToken" or
// "to_token".
inline constexpr char token[] = "token";
inline constexpr char catName[] = "catName";
inline constexpr char playCategory[] = "playCategory";
inline constexpr char ruzeRazoId[] = "ruzeRazoId";
inline constexpr char godGender[] = "godGender";
inline constexpr char playCity[] = "playCity";
inline constexpr char memo[] = "memo";
inline constexpr char godType[] = "godType";
inline constexpr char dispatchPriceId[] = "dispatchPriceId";
inline constexpr char page[] = "page";
inline constexpr char content[] = "content";
inline constexpr char dispatchId[] = "dispatchId";
inline constexpr char priceStart[] = "priceStart";
inline constexpr char priceEnd[] = "priceEnd";
inline constexpr char close_reason[] = "close_reason";
// Not the same parameter as dispatchId. Many names exist in both styles (room_id and roomId,
// gift_id and giftId, user_token and userToken), and the wrong one simply adds a member under
// another name, with no error on this side.
inline constexpr char dispatch_id[] = "dispatch_id";
inline constexpr char fromUser[] = "fromUser";
inline constexpr char toUser[] = "toUser";
inline constexpr char isCancelBlack[] = "isCancelBlack";
inline constexpr char type[] = "type";
inline constexpr char templet[] = "templet";
inline constexpr char pageNo[] = "pageNo";
inline constexpr char pageSize[] = "pageSize";
inline constexpr char room_id[] = "room_id";
inline constexpr char room_title[] = "room_title";
inline constexpr char city_name[] = "city_name";
inline constexpr char data_type[] = "data_type";
// All lower case, as opposed to pageNo; "pagesize" and pageSize differ in the same way. Take the
// spelling of the endpoint in question.
inline constexpr char pageno[] = "pageno";
inline constexpr char pagesize[] = "pagesize";
inline constexpr char giftType[] = "giftType";
inline constexpr char diamond[] = "diamond";
inline constexpr char gift_id[] = "gift_id";
inline constexpr char amount[] = "amount";
inline constexpr char host_token[] = "host_token";
inline constexpr char to_token[] = "to_token";
// Filled by AppendParam, once for each recipient: "a" and then "b" give ["a","b"]. AddParam would
// leave a single text instead of an array.
inline constexpr char to_token_array[] = "to_token_array";
inline constexpr char giftId[] = "giftId";
inline constexpr char to_user_token[] = "to_user_token";
inline constexpr char emojiId[] = "emojiId";
inline constexpr char roomId[] = "roomId";
inline constexpr char isHost[] = "isHost";
inline constexpr char seat_type[] = "seat_type";
inline constexpr char platform[] = "platform";
inline constexpr char presideToken[] = "presideToken";
inline constexpr char isExistRoom[] = "isExistRoom";
inline constexpr char user_token[] = "user_token";
inline constexpr char reason[] = "reason";
inline constexpr char seatIndex[] = "seatIndex";
inline constexpr char operateUserToken[] = "operateUserToken";
inline constexpr char userToken[] = "userToken";
inline constexpr char roomTitle[] = "roomTitle";
inline constexpr char welcomeMessage[] = "welcomeMessage";
inline constexpr char keys[] = "keys";
// The underscore is in the C++ name only; the server receives "typeid".
inline constexpr char typeid_[] = "typeid";
inline constexpr char send_mode[] = "send_mode";
inline constexpr char orderId[] = "orderId";
inline constexpr char score[] = "score";
inline constexpr char advise[] = "advise";
inline constexpr char hostToken[] = "hostToken";
inline constexpr char cmd[] = "cmd";
inline constexpr char seatType[] = "seatType";
inline constexpr char relationToken[] = "relationToken";
inline constexpr char relationIndex[] = "relationIndex";
inline constexpr char roomName[] = "roomName";
inline constexpr char tag[] = "tag";
inline constexpr char template_[] = "template";
inline constexpr char room_no[] = "room_no";
inline constexpr char emoji_id[] = "emoji_id";
inline constexpr char is_host[] = "is_host";
inline constexpr char packet_id[] = "packet_id";
}  // namespace param

// ---- Parameter values the endpoints fix ------------------------------------------------------
inline constexpr char kSendModeSms[] = "1";
// These fixed values are texts, so AddParam sends "3" in quotes; AddIntParam would send a bare 3,
// which is another JSON type.
inline constexpr char kBizTypeLogin[] = "3";
inline constexpr char kNationCodeChina[] = "86";
inline constexpr char kGodTypeAny[] = "0";
inline constexpr char kGiftTypeRoom[] = "1";
inline constexpr char kRankDataType[] = "2";
inline constexpr char kAdminSet[] = "1";
// The opposite of kAdminSet on the same path, so mixing up the two reverses the action.
inline constexpr char kAdminRemove[] = "2";
// A text: passed to AddParam it becomes the JSON string "false", not the boolean.
inline constexpr char kIsExistRoomFalse[] = "false";
inline constexpr char kFansPageSize[] = "10";
inline constexpr char kSearchPageNo[] = "0";
// GetFansList lets the caller choose a page, but SearchByKey has no paging arguments, so this and
// kSearchPageNo fix the one page a search can ask for.
inline constexpr char kSearchPageSize[] = "100";
// Not to be confused with kBizTypeLogin, "3": both concern login, but they are values of different
// parameters.
inline constexpr char kSmsTypeLogin[] = "6";

}  // namespace api_protocol
