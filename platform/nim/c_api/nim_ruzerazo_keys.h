// Keys of the JSON texts of libnim_ruzerazo's calls and callbacks beside the records' own
// (im_room_protocol.h), shared by the SDK and the program's wrapper.
#pragma once

namespace nim_ruzerazo_keys {

// Enter result.
inline constexpr char kRoomInfo[] = "room_info";
inline constexpr char kMemberInfo[] = "member_info";
// Member query.
inline constexpr char kQueryType[] = "type";  // 0 fixed, 1 temporary
inline constexpr char kQueryOffset[] = "offset";  // members who entered before it (ms; 0: now)
inline constexpr char kQueryLimit[] = "limit";
// Member attribute.
inline constexpr char kAttrAccount[] = "account_id";
inline constexpr char kAttrAttribute[] = "attribute";
inline constexpr char kAttrOpt[] = "opt";

// Enter steps: 1 to 4 progress, 5 the result.
inline constexpr int kEnterStepResult = 5;
// Link conditions.
inline constexpr int kLinkOk = 0;
inline constexpr int kLinkDown = 1;
inline constexpr int kLinkDead = 2;

}  // namespace nim_ruzerazo_keys
