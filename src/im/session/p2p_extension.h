// The P2PExtension: the JSON object every private message carries as its server extension,
// from which private chat takes names and avatars. A message without a valid one is shown
// by no reader.
#pragma once

#include <json/value.h>

#include <string>

#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"

namespace p2p_ext {

// The sender's part, filled by BuildMyUserExtension.
inline constexpr char kToken[] = "token";
inline constexpr char kAvatar[] = "avatar";
inline constexpr char kName[] = "name";
inline constexpr char kGender[] = "gender";
inline constexpr char kVipLevel[] = "vipLevel";
inline constexpr char kVipStatus[] = "vipStatus";
// The receiver's part, added by the conversation that sends.
inline constexpr char kAvatarTo[] = "avatarTo";
inline constexpr char kNameTo[] = "nameTo";
inline constexpr char kVipLevelTo[] = "vipLevelTo";
inline constexpr char kVipStatusTo[] = "vipStatusTo";

}  // namespace p2p_ext

// Fills the six sender keys from the logged-in account (vipLevel and vipStatus go out empty:
// no reply fills them).
void BuildMyUserExtension(Json::Value& extension);

// The peer's name and avatar as a message names them: "nameTo"/"avatarTo" for one the local
// user sent, "name"/"avatar" for one received. Empty texts when the extension is no object
// or a member is no string.
struct P2PPeerNames {
  std::string name;
  std::string avatar;
};
P2PPeerNames GetP2PPeerNames(const nim::IMMessage& msg);

// True when the server extension is a JSON object whose name and avatar for the peer (above)
// are each absent or a string. An empty or missing name or avatar is allowed: such a peer is
// shown under his account, where requiring them would hide his messages and his session.
bool IsValidP2PMessage(const nim::IMMessage& msg);

// For a session whose last message is a text, `text` becomes its body (UTF-8 to UTF-16); for
// any other type it is left as it was.
void GetP2PTextBody(const nim::SessionData& session, std::wstring& text);
