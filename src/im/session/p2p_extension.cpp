#include "im/session/p2p_extension.h"

#include <string>

#include "im/im_account.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"

namespace {

const Json::Value* StringMember(const Json::Value& object, const char* key) {
  const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
  return member && member->isString() ? member : nullptr;
}

// The extension's members naming the peer: the To side for the local user's own message.
struct PeerMembers {
  const Json::Value* name = nullptr;
  const Json::Value* avatar = nullptr;
  bool mistyped = false;  // one of them is there but no string
};

PeerMembers FindPeerMembers(const nim::IMMessage& msg) {
  const Json::Value& ext = msg.msg_setting_.server_ext_;
  if (!ext.isObject()) return {};
  const bool own = nim_comp::IsSelfImAccount(msg.sender_accid_);
  const char* name_key = own ? p2p_ext::kNameTo : p2p_ext::kName;
  const char* avatar_key = own ? p2p_ext::kAvatarTo : p2p_ext::kAvatar;
  PeerMembers members{StringMember(ext, name_key), StringMember(ext, avatar_key)};
  members.mistyped = (!members.name && ext.isMember(name_key)) || (!members.avatar && ext.isMember(avatar_key));
  return members;
}

}  // namespace

void BuildMyUserExtension(Json::Value& extension) {
  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  extension[p2p_ext::kToken] = account.token;
  extension[p2p_ext::kAvatar] = account.avatar;
  extension[p2p_ext::kName] = account.nickname;
  extension[p2p_ext::kGender] = account.gender;
  extension[p2p_ext::kVipLevel] = account.vipLevel;
  extension[p2p_ext::kVipStatus] = account.vipStatus;
}

P2PPeerNames GetP2PPeerNames(const nim::IMMessage& msg) {
  const PeerMembers members = FindPeerMembers(msg);
  return {members.name ? members.name->asString() : "",
          members.avatar ? members.avatar->asString() : ""};
}

bool IsValidP2PMessage(const nim::IMMessage& msg) {
  return msg.msg_setting_.server_ext_.isObject() && !FindPeerMembers(msg).mistyped;
}

void GetP2PTextBody(const nim::SessionData& session, std::wstring& text) {
  if (session.msg_type_ == nim::kNIMMessageTypeText) text = nbase::UTF8ToWide(session.msg_content_);
}
