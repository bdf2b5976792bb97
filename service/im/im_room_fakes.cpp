// Members of the operator's making (`ctl room-fake-members`): on no link, announced (301) and
// taken out (302) like real members, so a room can be filled with as many as a test needs.
// Their extension is what a client's enter carries: VIP levels, god icons and enter times vary.
#include <json/writer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "service/im/im_rooms.h"
#include "service/store.h"

namespace talvo::service {

namespace {

namespace room = im_room;

// The demo accounts whose pictures the fake members borrow (uid 10001..10013 have avatars).
constexpr std::int64_t kFirstAvatarUid = 10001;
// With uids from 10001 and index % 13, index 12 borrows the picture of 10013 and index 13 starts
// again at 10001.
constexpr int kAvatars = 13;
constexpr int kVipLevels = 8;  // 0..7
// The mobile of the account whose god_cat_logos are lent to the fake members; if no such account
// is found, none of them shows an icon.
constexpr char kGodIconsOf[] = "13800000001";
// RemoveFakeMembers knows its own by this prefix, so AddFakeMembers has to build every account
// with it.
constexpr char kFakePrefix[] = "fake-";

// Gives the extension as one line of JSON text. All that varies follows from index and icons, so
// the same serial gives the same profile.
std::string FakeExt(const std::string& token, const std::string& nick, const std::string& avatar,
                    int index, const std::vector<std::string>& icons) {
  Json::Value ext(Json::objectValue);
  ext["token"] = token;
  ext["nickname"] = nick;
  ext["name"] = nick;
  ext["avatar"] = avatar;
  ext["gender"] = index % 2 == 0 ? "1" : "2";
  // Years run from 1985 to 2004 and months from 1 to 9, so the fixed "0" always makes a two-digit
  // month: index 29 gives 1994-03-15.
  ext["birthday"] = std::to_string(1985 + index % 20) + "-0" + std::to_string(1 + index % 9) + "-15";
  ext["diamond_vip_level_v2"] = std::to_string(index % kVipLevels);
  ext["wek_no"] = std::to_string(900000 + index);
  ext["is_god"] = icons.empty() ? "0" : "1";
  ext["is_admin"] = "0";
  ext["superManager"] = "0";
  if (!icons.empty()) {
    Json::Value list(Json::arrayValue);
    for (const std::string& icon : icons) list.append(icon);
    ext["god_icons"] = list;
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, ext);
}

}  // namespace

// Returns how many members the room holds afterwards, real ones included, not how many were added.
// Only an open room (status 1) takes fakes; otherwise error is set.
std::optional<int> ImRooms::AddFakeMembers(const std::string& name, int count,
                                           std::string* error) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  const auto record = id ? context_.store.FindRoomByChatRoom(*id) : std::nullopt;
  if (!record || record->status != 1) {
    *error = "no open room " + name;
    return std::nullopt;
  }
  std::vector<std::string> logos;
  if (auto god = context_.store.FindUserByMobile(kGodIconsOf)) logos = god->god_cat_logos;
  // Creates the live room if nobody has entered it yet, so a test can fill a room before the first
  // client comes.
  Room& chat_room = rooms_[*id];
  chat_room.room_id = record->room_id;
  for (int i = 0; i < count; ++i) {
    // The serial runs on from call to call, so a second batch gets new accounts instead of
    // overwriting the first.
    const int index = ++fake_serial_;
    Member member;
    member.account = kFakePrefix + std::to_string(*id) + "-" + std::to_string(index);
    member.nick = "路人" + std::to_string(index);
    member.avatar = "https://img.talvo.example/static/avatar/" +
                    std::to_string(kFirstAvatarUid + index % kAvatars) + ".png";
    // Every third one shows none, one or both god icons in turn.
    const std::size_t icons = std::min<std::size_t>(logos.size(), index % 3);
    // With two logos, index 5 asks for 5 % 3 = 2 and gets both; the min above keeps the range
    // inside a shorter list.
    member.ext = FakeExt(member.account, member.nick, member.avatar, index,
                         std::vector<std::string>(logos.begin(), logos.begin() + icons));
    member.type = room::kMemberTemporary;
    member.enter_time_ms = NextEnterTime();
    const Member& added = chat_room.members[member.account] = member;
    Json::Value notice(Json::objectValue);
    notice[room::kKeyRoomId] = Json::Int64(*id);
    notice[room::kKeyNotification] = Notification(room::kNotifyMemberIn, added, added, added.ext);
    Broadcast(*id, im_link::BuildFrame(room::kTypeNotice, 0, std::nullopt, notice));
  }
  return static_cast<int>(chat_room.members.size());
}

// Takes out up to count fakes and returns how many members are left. Unlike adding, it doesn't ask
// that the room be open.
std::optional<int> ImRooms::RemoveFakeMembers(const std::string& name, int count,
                                              std::string* error) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  if (!id) {
    *error = "no room " + name;
    return std::nullopt;
  }
  auto chat_room = rooms_.find(*id);
  if (chat_room == rooms_.end()) return 0;
  // The newest first, as a page lists them.
  std::vector<std::pair<std::int64_t, std::string>> fakes;
  // Accounts are copied out first, because RemoveMember erases from the very map this loop walks.
  for (const auto& [account, member] : chat_room->second.members) {
    if (member.link_id == 0 && account.starts_with(kFakePrefix)) {
      fakes.emplace_back(member.enter_time_ms, account);
    }
  }
  std::sort(fakes.rbegin(), fakes.rend());
  if (fakes.size() > static_cast<std::size_t>(count)) fakes.resize(count);
  for (const auto& [time, account] : fakes) {
    // The -1 means no exit frame to the member itself; the others still get the leave notice.
    RemoveMember(*id, account, room::kNotifyMemberOut, nullptr, "", -1);
  }
  // Looked up again because RemoveMember drops the room with its last member, which would leave
  // the earlier iterator dangling.
  auto left = rooms_.find(*id);
  return left == rooms_.end() ? 0 : static_cast<int>(left->second.members.size());
}

}  // namespace talvo::service
