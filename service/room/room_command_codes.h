// The room protocol's vocabulary on the service side: command codes, the keys of a posted
// command and of the broadcast record, seat kinds, blind-date sections, custom-message types
// and the refusal texts. The client's side of the same words is in src/ruzerazo.
#pragma once

#include <string_view>

namespace talvo::service::room_cmd {

// ---- Command codes ("cmd") --------------------------------------------------------------------
inline constexpr std::string_view kLeaveRoom = "00";
inline constexpr std::string_view kSpeakRequest = "01";
inline constexpr std::string_view kCancelSpeakRequest = "02";
inline constexpr std::string_view kSpeakAccept = "03";
inline constexpr std::string_view kSpeakReject = "04";
inline constexpr std::string_view kMuteSeat = "05";
inline constexpr std::string_view kCancelMuteSeat = "06";
inline constexpr std::string_view kSpeakByHost = "07";
inline constexpr std::string_view kSpeakFinishedByHost = "08";
inline constexpr std::string_view kSpeakFinished = "09";
inline constexpr std::string_view kLockSeat = "10";
inline constexpr std::string_view kUnlockSeat = "11";
inline constexpr std::string_view kUpHostSeat = "13";
inline constexpr std::string_view kLeaveHostSeat = "14";
inline constexpr std::string_view kMuteMsg = "16";
inline constexpr std::string_view kCancelMuteMsg = "17";
inline constexpr std::string_view kPrepareSection = "18";
inline constexpr std::string_view kSelectSection = "19";
inline constexpr std::string_view kSelect = "20";
inline constexpr std::string_view kCancelSelect = "21";
inline constexpr std::string_view kPublishSection = "22";
inline constexpr std::string_view kRoomInfoChanged = "23";  // sent by the service only
inline constexpr std::string_view kPublish = "24";
inline constexpr std::string_view kClearWaitList = "25";

// ---- Keys of a posted command -----------------------------------------------------------------
inline constexpr std::string_view kParamToken = "token";
inline constexpr std::string_view kParamRoomId = "roomId";
inline constexpr std::string_view kParamCmd = "cmd";
inline constexpr std::string_view kParamSeatIndex = "seatIndex";
inline constexpr std::string_view kParamSeatType = "seatType";
inline constexpr std::string_view kParamRelationIndex = "relationIndex";
inline constexpr std::string_view kParamRelationToken = "relationToken";

// ---- Keys of the broadcast record (notification 312's extension) ------------------------------
inline constexpr const char* kInfoToken = "token";
inline constexpr const char* kInfoAvatar = "avatar";
inline constexpr const char* kInfoBirthday = "birthday";
inline constexpr const char* kInfoCmd = "cmd";
inline constexpr const char* kInfoGender = "gender";
inline constexpr const char* kInfoNickname = "nickname";
inline constexpr const char* kInfoRoomId = "roomId";
inline constexpr const char* kInfoSeatIndex = "seatIndex";
inline constexpr const char* kInfoIsAdmin = "isAdmin";
inline constexpr const char* kInfoVipLevel = "diamond_vip_level_v2";
inline constexpr const char* kInfoVipStatus = "vipStatus";
inline constexpr const char* kInfoCharm = "charm";
inline constexpr const char* kInfoSelectIndex = "selectIndex";
inline constexpr const char* kInfoSelectToken = "selectToken";
inline constexpr const char* kInfoSelectAvatar = "selectAvatar";
inline constexpr const char* kInfoSelectNickname = "selectNickname";
inline constexpr const char* kInfoIsTop = "isTop";
inline constexpr const char* kInfoInLove = "inLove";
inline constexpr const char* kInfoTag = "tag";
inline constexpr const char* kInfoRoomName = "roomName";
inline constexpr const char* kInfoTemplate = "template";
inline constexpr const char* kInfoSeatType = "seatType";
inline constexpr const char* kInfoVersion = "version";
inline constexpr const char* kInfoEpoch = "epoch";

// ---- Keys of the room state (the room-information reply) --------------------------------------
inline constexpr const char* kStateVersion = "version";
inline constexpr const char* kStateEpoch = "epoch";
inline constexpr const char* kStateRoomId = "roomId";
inline constexpr const char* kStateRoomName = "roomName";
inline constexpr const char* kStateTag = "tag";
inline constexpr const char* kStateTemplate = "template";
inline constexpr const char* kStateSection = "section";
inline constexpr const char* kStateSurplusTime = "surplusTime";
inline constexpr const char* kStateMasterSeat = "masterSeat";
inline constexpr const char* kStateSeatList = "seatList";
inline constexpr const char* kStateWaitingList = "waitingList";
inline constexpr const char* kStateRadioWaitList = "radioWaitInfoList";
inline constexpr const char* kSeatIsMute = "isMute";
inline constexpr const char* kSeatIsOpen = "isOpen";
inline constexpr const char* kSeatIndex = "seatIndex";
inline constexpr const char* kSeatToken = "token";
inline constexpr const char* kSeatCharm = "charm";
inline constexpr const char* kSeatIsTop = "isTop";
inline constexpr const char* kSeatSelectIndex = "selectIndex";
inline constexpr const char* kSeatSelectToken = "selectToken";
inline constexpr const char* kSeatPublished = "published";
inline constexpr const char* kSeatCountDown = "countDown";
inline constexpr const char* kRadioWaitToken = "token";
inline constexpr const char* kRadioWaitSeatType = "seatType";

// ---- Seats, templates, sections ---------------------------------------------------------------
inline constexpr int kSeatCount = 8;
inline constexpr int kTemplateDispatch = 1;
inline constexpr int kTemplateBlindDate = 2;
inline constexpr int kTemplatePlain = 3;
inline constexpr int kTemplateRadio = 4;
// A radio room's guard-seat levels, as speak requests name them in "seatType".
inline constexpr int kGuardLevelGold = 1;
inline constexpr int kGuardLevelBronze = 3;
inline constexpr int kSeatKindMale = 6;
inline constexpr int kSeatKindFemale = 7;
inline constexpr int kHighestSeatKind = 7;
inline constexpr int kSectionPrepare = 0;
inline constexpr int kSectionSelect = 1;
inline constexpr int kSectionPublish = 2;
// The select section's countdown, which a member entering during it is told the rest of.
inline constexpr int kSelectSeconds = 300;

// A chat mute ("16") lasts five minutes unless "17" lifts it.
inline constexpr int kChatMuteSeconds = 5 * 60;

// ---- Custom messages (IM type 100) -----------------------------------------------------------
inline constexpr int kImTypeText = 0;
inline constexpr int kImTypeCustom = 100;
inline constexpr const char* kCustomType = "type";
inline constexpr const char* kCustomData = "data";
// Relayed from members.
inline constexpr int kCustomUserNotice = 301;
inline constexpr int kCustomSeatEmoji = 316;
inline constexpr int kCustomSoundLevel = 319;
inline constexpr int kCustomRoomTip = 412;
inline constexpr const char* kSoundLevelUserId = "userId";
// Sent by the service.
inline constexpr int kCustomGift = 303;
inline constexpr int kCustomFreeGift = 309;
inline constexpr int kCustomRedPacket = 409;
inline constexpr int kCustomCharmTop = 402;   // a gift made a new first of the charm ranking
inline constexpr int kCustomRicherTop = 403;  // ... of the contribution ranking
inline constexpr const char* kTopNewTop = "new_top";
inline constexpr const char* kTopRoomId = "roomId";
inline constexpr int kCustomAdminSet = 501;
inline constexpr int kCustomAdminRemoved = 502;
inline constexpr int kCustomPassword = 503;
inline constexpr int kCustomGuardOpened = 317;  // a guard seat bought in a radio room
// A user took the boss seat of the dispatch-order room's running order.
inline constexpr int kCustomOrder = 406;
inline constexpr const char* kOrderBossToken = "boss_token";
inline constexpr const char* kOrderBossNickname = "boss_nickname";
inline constexpr const char* kOrderVipLevel = "diamond_vip_level";
inline constexpr const char* kOrderBirthday = "birthday";
inline constexpr const char* kOrderGender = "gender";
inline constexpr const char* kOrderMsg = "msg";
inline constexpr const char* kOrderDispatchId = "dispatch_id";
inline constexpr std::string_view kOrderBossSeated = "坐上了老板位";
// The account the service's own custom messages come from; no user has it.
inline constexpr std::string_view kServiceAccount = "talvo_room_service";
inline constexpr std::string_view kServiceNick = "系统消息";

// ---- A kick's notify extension, as the room window writes it ---------------------------------
// {"reason": ...}: "black_add" when the kick ends a blacklisting, whose exit is the ban's (5).
inline constexpr const char* kKickExtReason = "reason";
inline constexpr std::string_view kKickForBlacklist = "black_add";

// ---- Refusals ("msg" beside an "mcode" other than "200") --------------------------------------
inline constexpr std::string_view kMsgNoCommand = "缺少指令";
inline constexpr std::string_view kMsgUnknownCommand = "不支持的指令";
inline constexpr std::string_view kMsgNotMember = "您不在房间内";
inline constexpr std::string_view kMsgUserNotMember = "该用户不在房间内";
inline constexpr std::string_view kMsgNotAllowed = "您没有权限执行该操作";
inline constexpr std::string_view kMsgOnlyOneself = "只能对自己执行该操作";
inline constexpr std::string_view kMsgBadSeatIndex = "麦位序号无效";
inline constexpr std::string_view kMsgBadSeatType = "麦位类型无效";
inline constexpr std::string_view kMsgNotGuard = "您还没有开通该守护席位";
inline constexpr std::string_view kMsgSeatLocked = "该麦位已关闭";
inline constexpr std::string_view kMsgSeatTaken = "该麦位已有人";
inline constexpr std::string_view kMsgNotOnSeat = "该用户不在这个麦位上";
inline constexpr std::string_view kMsgAlreadySeated = "该用户已在麦上";
inline constexpr std::string_view kMsgAlreadyWaiting = "已在排麦列表中";
inline constexpr std::string_view kMsgNotWaiting = "不在排麦列表中";
inline constexpr std::string_view kMsgHostSeatTaken = "主持位已有人";
inline constexpr std::string_view kMsgNotOnHostSeat = "不在主持位上";
inline constexpr std::string_view kMsgWrongTemplate = "当前房间模板不支持该操作";
inline constexpr std::string_view kMsgWrongSection = "当前阶段不能执行该操作";
inline constexpr std::string_view kMsgSameSex = "只能选择异性嘉宾";
inline constexpr std::string_view kMsgNoSelection = "还没有选择";

}  // namespace talvo::service::room_cmd
