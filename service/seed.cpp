/*
 * Fills the SQLite database with demo and benchmark rows and writes the pictures they point to
 * below static_dir. Constant tables hold the demo content, and SeedDemoData runs the seeders over
 * them in an order where users exist before later steps update them. The picture helpers write or
 * copy a file and return its URL, which goes into the row. The benchmark seeders work by uid, id
 * or template range: they delete rows of an earlier run and insert as many as asked, so they can
 * be repeated with another count. Users get random tokens, apart from the system account with its
 * fixed one.
 */
#include "service/seed.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "service/auth.h"
#include "service/png_writer.h"
#include "service/protocol.h"
#include "service/store.h"

namespace talvo::service {
namespace {

// One users row before its derived columns are added: SeedUsers makes the avatar URL, token,
// wek_no, level and god_id itself. avatar_missing has a default, so only a row that needs it names
// it.
struct DemoUser {
  std::int64_t uid;
  const char* mobile;
  const char* nickname;
  const char* gender;
  // Text in the form YYYY-MM-DD, empty when the user gave none.
  const char* birthday;
  const char* sign;
  std::int64_t balance;
  int need_sms;
  // Stored as given, not worked out from the blanks. Uid 10004 sets it and also has no nickname,
  // gender or birthday, so the flag and the data agree.
  int info_absent;
  int frozen;
  // Fills both is_auth and is_god, and makes the god_id from the uid: 10001 gets "g10001", while
  // users with 0 get an empty one.
  int is_god;
  // Given to the badge drawing for the avatar; without effect when avatar_missing is set.
  std::uint32_t colour;
  bool avatar_missing = false;  // its avatar URL names no picture (HTTP 404)
};

// uid 10001..10005 are the accounts for trying the login modes; the others own rooms.
const DemoUser kUsers[] = {
    {10001, "13800000001", "小鹿主持", "2", "1998-05-20", "欢迎来派单厅", 5000, 0, 0, 0, 1, 0xe57373},
    {10002, "13800000002", "星河", "1", "1996-11-02", "需要短信验证的账号", 1200, 1, 0, 0, 0, 0x64b5f6},
    {10003, "13800000003", "阿澈", "1", "2000-01-15", "", 200, 0, 0, 0, 0, 0x81c784},
    {10004, "13800000004", "", "", "", "", 0, 0, 1, 0, 0, 0xbdbdbd},
    {10005, "13800000005", "冻结用户", "2", "1999-09-09", "", 0, 0, 0, 1, 0, 0x9e9e9e},
    {10006, "13800000006", "月老", "1", "1990-07-07", "", 800, 0, 0, 0, 0, 0xf06292},
    {10007, "13800000007", "树洞君", "1", "1995-03-03", "", 300, 0, 0, 0, 0, 0x7986cb},
    {10008, "13800000008", "晚安姐姐", "2", "1993-12-24", "", 900, 0, 0, 0, 0, 0xffb74d},
    {10009, "13800000009", "开黑队长", "1", "1997-08-08", "", 400, 0, 0, 0, 1, 0x4db6ac},
    {10010, "13800000010", "丘比特", "2", "1994-02-14", "", 100, 0, 0, 0, 0, 0xba68c8},
    {10011, "13800000011", "小音符", "2", "2001-06-01", "", 150, 0, 0, 0, 0, 0x4fc3f7},
    {10012, "13800000012", "午后主播", "1", "1992-10-10", "", 600, 0, 0, 0, 0, 0xa1887f},
    {10013, "13800000013", "麦霸", "1", "1998-04-04", "", 500, 0, 0, 0, 0, 0x26c6da},
    {10014, "13800000014", "新来的", "2", "2002-09-01", "", 50, 0, 0, 0, 0, 0xcfd8dc, true},
};

// One rooms row. The owner is also stored as the room's host, and the background and seat frame
// are shared by all demo rooms.
struct DemoRoom {
  const char* room_id;
  const char* room_no;
  // Needs 64 bits: 5000000001 is already above 4294967295, the largest unsigned 32-bit value.
  std::int64_t chat_room_id;
  // Must be a uid from kUsers, so that the room's owner and host can be looked up.
  std::int64_t owner_uid;
  const char* title;
  const char* tag;
  const char* tag_color;
  int templet;
  const char* mixed;
  // Empty for a room without a password.
  const char* password;
  int status;
  // Also the source of the stored total income, which is online * 37: 128 people give "4736".
  int online;
  // 1 also gives the room its top title and gold top colour; 0 leaves both empty.
  int is_top;
};

// Templates: 1 dispatch order, 2 blind date, 3 plain, 4 radio; 5 is one the client does not
// open yet. Chat-room ids lie above the 32-bit range on purpose.
const DemoRoom kRooms[] = {
    {"100001", "8001", 5000000001, 10001, "小鹿的派单厅", "派单", "#FF7A45", 1, "1", "", 1, 128, 1},
    {"100002", "8002", 5000000002, 10006, "心动相亲角", "相亲", "#F759AB", 2, "2", "", 1, 86, 0},
    {"100003", "8003", 5000000003, 10007, "深夜树洞", "交友", "#597EF7", 3, "1", "8888", 1, 35, 0},
    {"100004", "8004", 5000000004, 10008, "晚安电台", "电台", "#9254DE", 4, "2", "", 1, 210, 1},
    {"100005", "8005", 5000000005, 10009, "王者开黑派单", "派单", "#FF7A45", 1, "1", "", 1, 57, 0},
    {"100006", "8006", 5000000006, 10010, "周末相亲派对", "相亲", "#F759AB", 2, "1", "", 0, 0, 0},
    {"100007", "8007", 5000000007, 10011, "音乐分享会", "交友", "#597EF7", 3, "2", "", 1, 12, 0},
    {"100008", "8008", 5000000008, 10012, "午后电台", "电台", "#9254DE", 4, "1", "1234", 1, 40, 0},
    {"100009", "8009", 5000000009, 10013, "K歌大赛", "K歌", "#13C2C2", 5, "1", "", 1, 66, 0},
    {"100010", "8010", 5000000010, 10014, "新人报到", "交友", "#597EF7", 3, "2", "", 1, 3, 0},
};

// A tab of the room list. Its order comes from its place in kTabs, not from its id.
struct DemoTab {
  const char* id;
  // The room template the tab stands for, as text: "1" belongs to rooms whose templet is 1. Empty
  // for tabs tied to no single template.
  const char* template_id;
  const char* name;
};

const DemoTab kTabs[] = {
    {"1", "", "热门"}, {"2", "1", "派单"}, {"3", "2", "相亲"},
    {"4", "3", "交友"}, {"5", "4", "电台"}, {"6", "", "收藏"},
};

// One gift of the catalogue. Its place in kGifts gives the sort number and the variant of its
// badge.
struct DemoGift {
  const char* id;
  const char* title;
  const char* price;
  int free;
  const char* animation;  // its file in the program's res/gift/ (scripts/gen_gift_animations.py), or ""
  // Stored even when the animation file is not found, since it is taken from here and not from the
  // copied file.
  int fullscreen;
  std::uint32_t colour;
};

// Ids must stay below kBenchFirstGiftId, because SeedBenchGifts deletes every gift from that id
// on.
const DemoGift kGifts[] = {
    {"1", "棒棒糖", "1", 0, "", 0, 0xff8a80},  {"2", "玫瑰", "10", 0, "", 0, 0xe53935},
    {"3", "爱心", "52", 0, "", 0, 0xf06292},    {"4", "钻戒", "999", 0, "4_effect.webp", 0, 0x80deea},
    {"5", "跑车", "1314", 0, "5_effect.webp", 1, 0xffd54f},  {"6", "城堡", "5200", 0, "6_effect.gif", 1, 0xb39ddb},
    {"101", "小花", "0", 1, "", 0, 0xffab91},   {"102", "掌声", "0", 1, "", 0, 0xa5d6a7},
};

// One emoji of the catalogue. The id also names its picture files and, through EmojiGameOutcomes,
// decides whether result pictures are made.
struct DemoEmoji {
  const char* id;
  const char* name;
  const char* need_unlock;
  const char* emotion_type;
  // Empty where no price is set. Only emoji "6" has one, and it is the one kEmojiPurchases lists
  // as bought.
  const char* price;
  std::uint32_t colour;
};

// A further emoji with random results also needs a case in EmojiGameOutcomes, or no result
// pictures are written for it.
const DemoEmoji kEmojis[] = {
    {"1", "骰子", "0", "1", "", 0x90caf9}, {"2", "猜拳", "0", "1", "", 0xce93d8},
    {"3", "开心", "0", "0", "", 0xfff176}, {"4", "害羞", "1", "0", "", 0xf8bbd0},
    {"5", "爱你", "1", "0", "", 0xef9a9a}, {"6", "鼓掌", "1", "0", "10", 0xc5e1a5},
};

// (room, admin uid), (room, blacklisted uid) and (user uid, collected room).
const std::pair<const char*, std::int64_t> kAdmins[] = {{"100001", 10003}, {"100004", 10001}};
// User 10003 is barred from 100002 yet is an admin of 100001, so one account shows both roles.
const std::pair<const char*, std::int64_t> kBlacklist[] = {{"100002", 10003}};
// The collected rooms include 100006, the only one with status 0, and 100003, which has a
// password, so a collection is not made of open rooms alone.
const std::pair<std::int64_t, const char*> kCollects[] = {
    {10001, "100004"}, {10001, "100006"}, {10003, "100001"}, {10003, "100003"}};

// Announcement and welcome text of a room. A room not listed in kNotices gets no row at all, while
// 100007 has a row with an empty welcome.
struct DemoNotice {
  const char* room_id;
  const char* content;
  const char* welcome;
};
const DemoNotice kNotices[] = {
    {"100001", "派单请先看公告，文明聊天。", "欢迎来到小鹿的派单厅！"},
    {"100004", "晚安电台每晚十点开播。", "晚上好，欢迎收听晚安电台。"},
    {"100007", "分享你喜欢的歌。", ""},
};

// (uid, emojis unlocked today, a new one since the last ask) and (uid, bought emoji id).
const std::tuple<std::int64_t, int, int> kEmojiAllowances[] = {{10001, 2, 1}, {10003, 1, 0}, {10006, 3, 0}};
// The bought emoji must be an id of kEmojis.
const std::pair<std::int64_t, const char*> kEmojiPurchases[] = {{10001, "6"}};

// The guards of the radio room 100004's host (10008): (guard uid, level, days left).
constexpr std::int64_t kGuardedHost = 10008;
// The guards are accounts from kUsers. The host is not in the tuple; SeedRooms binds kGuardedHost
// in front of these values.
const std::tuple<std::int64_t, const char*, int> kGuards[] = {
    {10003, "silver", 12}, {10001, "gold", 30}, {10006, "bronze", 3}};

// The demo user's social circle: people he follows (uid kFollowedFirstUid on, mobile
// 137000001NN) with nicknames in Latin letters of either case, Chinese, digits, symbols and
// none, so his follow list fills every kind of group. Some follow him back: his fans and friends.
constexpr std::int64_t kSocialUid = 10001;
// Index i of the nickname list becomes uid 10101 + i, so the sixty people take 10101 to 10160,
// clear of the demo accounts and the system account, which end at 10015.
constexpr std::int64_t kFollowedFirstUid = 10101;
// The position decides the uid, gender, birthday and follow time. A name put in the middle shifts
// all later uids, and kOffers and kAbouts would then describe other people: 10105 is "bob" at
// index 4, and 10131 is "张伟" at index 30.
const char* const kFollowedNicknames[] = {
    "Alice", "amy", "Andy", "Ben", "bob", "Carol", "cindy", "David", "Eva", "Frank",
    "Grace", "henry", "Ivy", "Jack", "kate", "Leo", "Mia", "nick", "Olivia", "Paul",
    "Queenie", "Rose", "sam", "Tom", "Uma", "Victor", "Wendy", "Xander", "Yuki", "zoe",
    "张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄丽", "周杰", "吴敏",
    "徐强", "孙悦", "马超", "朱琳", "胡歌", "郭涛", "何欢", "高原", "林夕", "罗兰",
    "123", "520", "007", "9527", "", "", "★星星", "_Kiki", "😀笑脸", "Ａlice",
};
// Taken from the array, so the loops in SeedSocial follow its length.
constexpr int kFollowedCount = static_cast<int>(std::size(kFollowedNicknames));
// Of them, those whose (index * 7) % 60 falls below this follow him back: 23 spread over the list.
constexpr int kFansOfDemoUser = 23;
// The seeded follows began a minute apart from this time on (2024-03-01 00:00 UTC).
constexpr std::int64_t kFollowsSince = 1709251200;

// The service categories players offer: id, name, logo picture, unit, price per unit and the
// logo's colour.
struct DemoCategory {
  // The id stored with an offer. kOffers does not use it but the index, which is one less here: id
  // "1" is at index 0.
  const char* id;
  const char* name;
  // Path below static_dir; WriteImage draws a badge there and the offers store its URL.
  const char* logo;
  const char* unit;
  // A base price. SeedOffers adds 0, 5, 10 or 15 to it, depending on the player and category.
  int price;
  std::uint32_t colour;
};
// kOffers points into this array by index, so reordering it or inserting before the end changes
// what players offer.
const DemoCategory kCategories[] = {
    {"1", "王者荣耀", "catlogo/wzry.png", "局", 10, 0xffb300},
    {"2", "和平精英", "catlogo/hpjy.png", "局", 12, 0x43a047},
    {"3", "英雄联盟", "catlogo/lol.png", "局", 15, 0x1e88e5},
    {"4", "绝地求生", "catlogo/pubg.png", "局", 18, 0x8d6e63},
    {"5", "声优聊天", "catlogo/chat.png", "小时", 30, 0xec407a},
    {"6", "唱歌", "catlogo/sing.png", "首", 5, 0xab47bc},
    {"7", "情感咨询", "catlogo/advice.png", "半小时", 25, 0x26a69a},
    {"8", "哄睡", "catlogo/sleep.png", "小时", 40, 0x5c6bc0},
};

// Who offers which categories (indexes into kCategories, in the player's order): the two
// players among the demo accounts, and some of the people the demo user follows, one of them
// every category, more than a list row has room for.
struct DemoOffer {
  std::int64_t uid;
  // Each index must be from 0 to 7, as SeedOffers uses it without a check. The order of the
  // indexes becomes the stored position, counted from 0.
  std::vector<int> categories;
};
// 10001 and 10009 are the two kUsers rows with is_god set. The other uids come from
// kFollowedNicknames and exist only after SeedSocial has run.
const DemoOffer kOffers[] = {
    {10001, {0, 1}},       {10009, {0, 1}},          {10101, {0, 1, 2, 3, 4, 5, 6, 7}},
    {10105, {5}},          {10131, {4, 6, 7}},       {10132, {0}},
};

// Hobbies and job shown on homepages; everybody else has neither.
struct DemoAbout {
  std::int64_t uid;
  const char* hobbies;
  const char* position;
};
// An empty string leaves that one field blank: 10105 has a job but no hobbies, 10131 the reverse.
const DemoAbout kAbouts[] = {
    {10001, "唱歌、旅行、猫", "主持人"}, {10002, "摄影", "学生"},
    {10009, "王者荣耀、篮球", "电竞教练"}, {10101, "看电影、画画", "设计师"},
    {10105, "", "程序员"},                 {10131, "健身", ""},
};

// An account of the service's own (its token is one of the accounts the client treats as system
// accounts), which writes to users through `ctl message`.
constexpr std::int64_t kSystemUid = 10015;

// A fixed time instead of the current one, so rooms and gifts carry the same creation time at
// every seeding.
constexpr const char* kCreateTime = "2024-03-01 20:00:00";

// Only joins the parts and does not look for a file. SeedUsers depends on this for the avatar that
// must have a URL but no picture.
std::string ImageUrl(const std::string& relative) {
  return "https://" + std::string(protocol::kImageHost) + std::string(protocol::kStaticPrefix) +
         relative;
}

// Writes the picture and returns its URL.
std::string WriteImage(const std::filesystem::path& static_dir, const std::string& relative,
                       int size, std::uint32_t colour, int variant) {
  const auto path = static_dir / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << EncodePng(MakeBadgeImage(size, colour, variant));
  // A file that could not be opened leaves the stream failed as well, so this one test covers
  // opening and writing. The exception passes through the seeders, none of which catches it.
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return ImageUrl(relative);
}

// The demo emoji's pictures are drawn from a colour-emoji font by scripts/gen_emoji_pictures.py
// into the program's res/emoji/ folder, next to this program. Without that folder (a service
// copied elsewhere) a drawn badge stands in.
std::string PictureOrBadge(const std::filesystem::path& static_dir, const std::string& relative,
                           const std::string& drawn_name, int size, std::uint32_t colour,
                           int variant) {
  std::error_code error;
  // On Linux this link leads to the running executable, so the folder is found whatever the
  // working directory is. On failure the path is empty and error is set.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto drawn = program.parent_path() / "res" / "emoji" / drawn_name;
  // error is tested before is_regular_file overwrites it with its own result, so the order of the
  // two conditions matters.
  if (!error && std::filesystem::is_regular_file(drawn, error)) {
    const auto path = static_dir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(drawn, path, std::filesystem::copy_options::overwrite_existing, error);
    // A failed copy is not fatal: control falls through to the badge, which is written to the same
    // relative path and so gets the same URL.
    if (!error) return ImageUrl(relative);
  }
  return WriteImage(static_dir, relative, size, colour, variant);
}

// A gift's animation as the program ships it, copied to be served from static/gift/; without
// it (a service built without its resources) the gift has none, rather than a still picture.
std::string ShippedAnimation(const std::filesystem::path& static_dir, const std::string& name) {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto shipped = program.parent_path() / "res" / "gift" / name;
  // The empty string tells SeedCatalogues to store the gift as one without animation.
  if (error || !std::filesystem::is_regular_file(shipped, error)) return "";
  const std::string relative = "gift/" + name;
  const auto path = static_dir / relative;
  std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::copy_file(shipped, path, std::filesystem::copy_options::overwrite_existing, error);
  // copy_file sets error anew, so this reads the result of the copy. A folder that could not be
  // created shows here too, since the copy into it then fails.
  return error ? std::string() : ImageUrl(relative);
}

void SeedUsers(SqliteDb& db, const std::filesystem::path& static_dir) {
  // All seeded accounts share one password, so its hash is computed once.
  const std::string password_md5 = Md5Hex(kDemoPassword);
  auto insert = db.Prepare(
      "INSERT INTO users (uid, user_id, mobile, password_md5, token, nickname, avatar, gender, "
      "birthday, sign, wek_no, diamond_vip_level, god_id, is_auth, is_god, balance, need_sms, "
      "info_absent, frozen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
      "?15, ?16, ?17, ?18, ?19)");
  int variant = 0;
  for (const auto& u : kUsers) {
    const std::string uid = std::to_string(u.uid);
    const std::string avatar_path = "avatar/" + uid + ".png";
    // For a missing avatar the URL looks like any other, but nothing is written to the path behind
    // it.
    const std::string avatar = u.avatar_missing
                                   ? ImageUrl(avatar_path)
                                   : WriteImage(static_dir, avatar_path, 96, u.colour, variant);
    // Counts users with a missing avatar too, so the variant always equals the user's index in
    // kUsers.
    ++variant;
    insert.Reset();
    // The values must follow the order of ?1 to ?19. wek_no shifts the uid, so 10001 becomes
    // "66001"; the level is uid % 5, which gives 4 for 10004 and 0 for 10005. is_god is bound
    // twice on purpose, first for is_auth.
    insert.BindAll(u.uid, uid, u.mobile, password_md5, RandomHex(16), u.nickname, avatar,
                   u.gender, u.birthday, u.sign, std::to_string(u.uid - 10000 + 66000),
                   std::to_string(u.uid % 5), u.is_god ? "g" + uid : std::string(),
                   u.is_god, u.is_god, u.balance, u.need_sms, u.info_absent, u.frozen);
    insert.Run();
  }
  insert.Reset();
  // This account gets a fixed token where the others get a random one, because the client
  // recognises system accounts by their token. It shares the demo password and the wek_no rule,
  // giving "66015".
  insert.BindAll(kSystemUid, std::to_string(kSystemUid), kSystemMobile, password_md5,
                 std::string(kSystemAccountToken), "系统通知",
                 WriteImage(static_dir, "avatar/" + std::to_string(kSystemUid) + ".png", 96,
                            0x546e7a, variant),
                 "", "", "", std::to_string(kSystemUid - 10000 + 66000), "0", std::string(), 0, 0,
                 0, 0, 0, 0);
  insert.Run();
}

// After every user: the offers name followed people too.
void SeedOffers(SqliteDb& db, const std::filesystem::path& static_dir) {
  std::vector<std::string> logos;
  int variant = 1;
  // One file per category, in the order of kCategories, so that an index from kOffers also finds
  // its logo URL. All offers of a category share the picture.
  for (const auto& c : kCategories) logos.push_back(WriteImage(static_dir, c.logo, 48, c.colour, variant++));
  auto offer = db.Prepare(
      "INSERT INTO god_categories (uid, position, cat_logo, cat_id, cat_name, unit, "
      "property_value, score, memo, cat_level, price, origin_price, unit_count, has_discount, "
      "discount_ratio) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  for (const auto& o : kOffers) {
    int position = 0;
    for (int index : o.categories) {
      const DemoCategory& c = kCategories[index];
      // Prices and counts differ between players and categories, the same at every seeding.
      const int step = static_cast<int>(o.uid % 7) + index;
      // For 10001 and category index 1, uid % 7 is 5, so step is 6. The price is then 12 + 6 % 4 *
      // 5 = 22.
      const int price = c.price + step % 4 * 5;
      // True for every third sum of uid and index: 10001 + 0 gives no discount, 10001 + 1 = 10002
      // does.
      const bool discount = (o.uid + index) % 3 == 0;
      offer.Reset();
      // With a discount the price column gets 80 percent in whole units and origin_price the full
      // amount: 22 becomes 17, since 176 / 10 drops the rest. The score runs from "4.5" to "4.9"
      // as step % 5 goes from 0 to 4. For step 6 the level text is "2段", the score "4.6" and the
      // unit count 3 + 42 = 45.
      offer.BindAll(o.uid, position++, logos[static_cast<std::size_t>(index)], c.id, c.name,
                    c.unit, std::to_string(1 + step % 5) + "段", "4." + std::to_string(5 + step % 5), c.name + std::string("陪玩"), std::to_string(1 + step % 3),
                    discount ? price * 8 / 10 : price, price, 3 + step * 7 % 97, discount ? 1 : 0,
                    discount ? "0.8" : "1");
      offer.Run();
    }
  }
  for (const auto& a : kAbouts) {
    // An UPDATE for a uid that does not exist changes nothing and reports no error. The users from
    // SeedUsers and SeedSocial must therefore be in place first. The position column here is the
    // job, not the list position of an offer.
    db.Prepare("UPDATE users SET hobbies = ?2, position = ?3 WHERE uid = ?1")
        .BindAll(a.uid, a.hobbies, a.position)
        .Run();
  }
}

void SeedSocial(SqliteDb& db, const std::filesystem::path& static_dir) {
  // The rule for who follows back depends on this count. It picks exactly kFansOfDemoUser people
  // only while the count shares no factor with 7; with 70 names it would pick 28.
  static_assert(std::size(kFollowedNicknames) == 60);
  const std::string password_md5 = Md5Hex(kDemoPassword);
  auto user = db.Prepare(
      "INSERT INTO users (uid, user_id, mobile, password_md5, token, nickname, avatar, gender, "
      "birthday, sign, wek_no, diamond_vip_level) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
      "?11, ?12)");
  auto follow = db.Prepare("INSERT INTO follows (follower, followee, since) VALUES (?1, ?2, ?3)");
  for (int i = 0; i < kFollowedCount; ++i) {
    const std::int64_t uid = kFollowedFirstUid + i;
    const std::string uid_text = std::to_string(uid);
    // Three digits from 101 to 160, which complete "13700000" to an eleven-digit mobile number.
    const std::string number = std::to_string(101 + i);
    const std::string avatar = WriteImage(static_dir, "avatar/" + uid_text + ".png", 96,
                                          0x90a4ae + static_cast<std::uint32_t>(i) * 0x030507, i);
    user.Reset();
    // All details follow from the index. The month is 1 + i % 9, so it has one digit and fits
    // after the "-0": index 12 gives "1992-04-15". Every fourth person, starting with the first,
    // has a signature, and genders alternate.
    user.BindAll(uid, uid_text, "13700000" + number, password_md5, RandomHex(16),
                 kFollowedNicknames[i], avatar, i % 2 ? "2" : "1",
                 "199" + std::to_string(i % 10) + "-0" + std::to_string(1 + i % 9) + "-15",
                 i % 4 ? "" : "一起玩吧", std::to_string(uid - 10000 + 66000),
                 std::to_string(i % 5));
    user.Run();
    follow.Reset();
    // The follows start one minute apart in list order, from 00:00 for the first person to 00:59
    // for the last.
    follow.BindAll(kSocialUid, uid, kFollowsSince + 60 * i);
    follow.Run();
    // Multiplying by 7 modulo 60 visits each remainder once, so exactly 23 indexes pass and they
    // are spread out. Indexes 0 to 3 give 0, 7, 14 and 21 and follow back; index 4 gives 28 and
    // does not.
    if ((i * 7) % kFollowedCount < kFansOfDemoUser) {
      follow.Reset();
      // Follows in the other direction start after all of his own: index 0 follows back at minute
      // 60, which is 01:00.
      follow.BindAll(uid, kSocialUid, kFollowsSince + 60 * (kFollowedCount + i));
      follow.Run();
    }
  }
}

void SeedRooms(SqliteDb& db, const std::filesystem::path& static_dir) {
  // Drawn once before the loop; every demo room stores the same two URLs.
  const std::string background = WriteImage(static_dir, "room/background.png", 128, 0x37474f, 0);
  const std::string seat_frame = WriteImage(static_dir, "room/seat_frame.png", 96, 0xffca28, 2);
  // ?4 appears twice, so the owner is also the host, and BindAll passes one value fewer than there
  // are columns filled from parameters.
  auto insert = db.Prepare(
      "INSERT INTO rooms (room_id, room_no, chat_room_id, owner_uid, host_uid, title, tag, "
      "tag_color, theme_border, city_name, create_time, v_num, password, top_color, top_title, "
      "super_manager, seat_frame_url, background_url, mixed, total_income, templet, status, "
      "online_count, is_top) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, '', '全国', ?8, '1', ?9, "
      "?10, ?11, '0', ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
  for (const auto& r : kRooms) {
    insert.Reset();
    insert.BindAll(r.room_id, r.room_no, r.chat_room_id, r.owner_uid, r.title, r.tag, r.tag_color,
                   kCreateTime, r.password, r.is_top ? "#FFD700" : "",
                   r.is_top ? "置顶" : "", seat_frame, background, r.mixed,
                   std::to_string(r.online * 37), r.templet, r.status, r.online, r.is_top);
    insert.Run();
  }
  for (const auto& [room, uid] : kAdmins) {
    db.Prepare("INSERT INTO room_admins (room_id, uid) VALUES (?1, ?2)").BindAll(room, uid).Run();
  }
  for (const auto& [room, uid] : kBlacklist) {
    db.Prepare("INSERT INTO room_blacklist (room_id, uid) VALUES (?1, ?2)").BindAll(room, uid).Run();
  }
  for (const auto& n : kNotices) {
    db.Prepare("INSERT INTO room_notices (room_id, content, welcome_message) VALUES (?1, ?2, ?3)")
        .BindAll(n.room_id, n.content, n.welcome)
        .Run();
  }
  for (const auto& [uid, level, days] : kGuards) {
    // The statement wants the host first, then the guard, while the tuples in kGuards start with
    // the guard.
    db.Prepare("INSERT INTO guard_seats (host_uid, uid, level, days_left) VALUES (?1, ?2, ?3, ?4)")
        .BindAll(kGuardedHost, uid, level, days)
        .Run();
  }
  for (const auto& [uid, room] : kCollects) {
    db.Prepare("INSERT INTO collects (uid, room_id) VALUES (?1, ?2)").BindAll(uid, room).Run();
  }
  // Numbers the tabs from 1 in array order. The number is stored as text, like the '99' of the
  // benchmark tab.
  int order = 1;
  for (const auto& t : kTabs) {
    db.Prepare("INSERT INTO room_tabs (id, template_id, template_name, order_no) "
               "VALUES (?1, ?2, ?3, ?4)")
        .BindAll(t.id, t.template_id, t.name, std::to_string(order++))
        .Run();
  }
}

void SeedCatalogues(SqliteDb& db, const std::filesystem::path& static_dir) {
  auto gift = db.Prepare(
      "INSERT INTO gifts (id, free, title, price, sort, gif_img, gift_img, create_time, "
      "doublehit_time, doublethre_time, is_doublehit, status, type, animation_type, "
      "animation_url, is_fullscreen, is_available) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '3', "
      "'10', ?9, '1', '1', ?10, ?11, ?12, '1')");
  int sort = 1;
  for (const auto& g : kGifts) {
    const std::string id = g.id;
    const std::string picture = WriteImage(static_dir, "gift/" + id + ".png", 96, g.colour, sort);
    // Empty both for gifts that name no file and for those whose file could not be copied.
    const std::string animation = *g.animation ? ShippedAnimation(static_dir, g.animation) : std::string();
    // Depends on the file really being in place, not on the table. Without it the gift is stored
    // like a plain one, with animation type "0" and double hits allowed, so no row points to an
    // absent animation.
    const bool animated = !animation.empty();
    gift.Reset();
    // The picture is bound twice, for gif_img and gift_img. sort goes up only here, after it has
    // served as the badge variant above.
    gift.BindAll(id, g.free, g.title, g.price, std::to_string(sort++), picture, picture,
                 kCreateTime, animated ? "0" : "1", animated ? "1" : "0", animation,
                 g.fullscreen ? "1" : "0");
    gift.Run();
  }
  auto emoji = db.Prepare(
      "INSERT INTO emojis (id, position, name, need_unlock, gif_url, jpg_url, emotion_type, "
      "price, time_span) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '3')");
  int position = 0;
  for (const auto& e : kEmojis) {
    const std::string id = e.id;
    // The moving and the still picture copy the same drawn file under two names. They look
    // different only when badges stand in, which then use variants 0 and 1.
    const std::string moving =
        PictureOrBadge(static_dir, "emoji/" + id + ".png", "emoji_" + id + ".png", 64, e.colour, 0);
    const std::string still = PictureOrBadge(static_dir, "emoji/" + id + "_still.png",
                                             "emoji_" + id + ".png", 64, e.colour, 1);
    // Runs zero times for emojis without a game, as EmojiGameOutcomes returns 0 for them.
    for (int outcome = 0; outcome < EmojiGameOutcomes(id); ++outcome) {
      const std::string name = id + "_result_" + std::to_string(outcome + 1) + ".png";
      // The returned URL is not stored in any column; the path can be worked out again with
      // EmojiResultPicturePath. For emoji "1" and outcome 0 the source is "emoji_1_result_1.png".
      // Variants start at 2, after those of the moving and still pictures.
      PictureOrBadge(static_dir, EmojiResultPicturePath(id, outcome), "emoji_" + name, 64,
                     e.colour, outcome + 2);
    }
    emoji.Reset();
    emoji.BindAll(id, position++, e.name, e.need_unlock, moving, still, e.emotion_type, e.price);
    emoji.Run();
  }
  for (const auto& [uid, count, fresh] : kEmojiAllowances) {
    db.Prepare("INSERT INTO emoji_allowances (uid, emoji_count, newly_unlocked) "
               "VALUES (?1, ?2, ?3)")
        .BindAll(uid, count, fresh)
        .Run();
  }
  for (const auto& [uid, id] : kEmojiPurchases) {
    db.Prepare("INSERT INTO emoji_purchases (uid, emoji_id) VALUES (?1, ?2)").BindAll(uid, id).Run();
  }
}

// Not a number, so it cannot clash with the demo tabs "1" to "6".
constexpr const char* kBenchTabId = "bench";
// Room and chat-room numbers start well above those of the demo rooms, which end at 100010 and
// 5000000010.
constexpr std::int64_t kBenchFirstRoomId = 200001;
constexpr std::int64_t kBenchFirstChatRoomId = 6000000001;

// A light colour of its own for each benchmark owner.
std::uint32_t BenchColour(int index) {
  // The multiplication wraps modulo 2^32 and scatters neighbouring indexes over the whole range,
  // so consecutive owners get clearly different colours.
  const std::uint32_t mixed = static_cast<std::uint32_t>(index + 1) * 2654435761u;
  // Keeps seven bits per channel and sets the top one, so no channel falls below 0x80. Index 0
  // gives 0x9e3779b1, then 0x1e3779 after the shift and mask, and 0x9eb7f9 in the end.
  return 0x808080u | (mixed >> 8 & 0x7f7f7fu);
}

}  // namespace

void SeedBenchRooms(SqliteDb& db, const std::filesystem::path& static_dir, int count) {
  // Clears everything from an earlier run, whatever its count was. Rooms are recognised by their
  // template and owners by their uid range, which stops before the peers so that SeedBenchPeers
  // keeps its users. Pictures on disk stay and are overwritten.
  db.Prepare("DELETE FROM rooms WHERE templet = ?1").BindAll(kBenchTemplet).Run();
  db.Prepare("DELETE FROM users WHERE uid >= ?1 AND uid < ?2")
      .BindAll(kBenchFirstUid, kBenchPeerFirstUid)
      .Run();
  db.Prepare("DELETE FROM room_tabs WHERE id = ?1").BindAll(kBenchTabId).Run();
  // A count of zero or less therefore only removes the benchmark rooms, their owners and their
  // tab.
  if (count <= 0) return;
  db.Prepare("INSERT INTO room_tabs (id, template_id, template_name, order_no) "
             "VALUES (?1, ?2, ?3, '99')")
      .BindAll(kBenchTabId, std::to_string(kBenchTemplet), kBenchTabName)
      .Run();
  const std::string password_md5 = Md5Hex(kDemoPassword);
  auto user = db.Prepare(
      "INSERT INTO users (uid, user_id, mobile, password_md5, token, nickname, avatar, wek_no) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?2)");
  auto room = db.Prepare(
      "INSERT INTO rooms (room_id, room_no, chat_room_id, owner_uid, host_uid, title, tag, "
      "tag_color, city_name, create_time, templet, online_count) "
      "VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, '#597EF7', '全国', ?7, ?8, ?9)");
  for (int i = 0; i < count; ++i) {
    const std::int64_t uid = kBenchFirstUid + i;
    const std::string uid_text = std::to_string(uid);
    const std::string number = std::to_string(i + 1);
    const std::string avatar =
        WriteImage(static_dir, "avatar/" + uid_text + ".png", 96, BenchColour(i), i);
    user.Reset();
    // Pads the number to eight digits after "139": the first owner gets "13900000001". The number
    // may have at most eight digits, or the length of the padding would wrap around.
    user.BindAll(uid, uid_text, "139" + std::string(8 - number.size(), '0') + number,
                 password_md5, RandomHex(16), "主播" + number, avatar);
    user.Run();
    room.Reset();
    // The online count falls from count to 1 along the list, so with 100 rooms the first has 100
    // people and the last has 1. The room number is the owner's uid.
    room.BindAll(std::to_string(kBenchFirstRoomId + i), uid_text, kBenchFirstChatRoomId + i, uid,
                 "压测房间" + number, kBenchTabName, kCreateTime, kBenchTemplet, count - i);
    room.Run();
  }
}

void SeedBenchGifts(SqliteDb& db, const std::filesystem::path& static_dir, int count) {
  // Ids are stored as text, and the cast makes the comparison numeric; as text, "1000" would sort
  // before "101". With a count of zero the loop below does nothing and this only deletes.
  db.Prepare("DELETE FROM gifts WHERE CAST(id AS INTEGER) >= ?1").BindAll(kBenchFirstGiftId).Run();
  auto gift = db.Prepare(
      "INSERT INTO gifts (id, free, title, price, sort, gif_img, gift_img, create_time, "
      "doublehit_time, doublethre_time, is_doublehit, status, type, animation_type, "
      "animation_url, is_fullscreen, is_available) VALUES (?1, 0, ?2, ?3, ?4, ?5, ?5, ?6, '3', "
      "'10', '1', '1', '1', '0', '', '0', '1')");
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(kBenchFirstGiftId + i);
    const std::string number = std::to_string(i + 1);
    const std::string picture = WriteImage(static_dir, "gift/" + id + ".png", 96, BenchColour(i), i);
    gift.Reset();
    // Prices rise by 10 with every gift: 10, 20, 30. The id also serves as the sort value, and ?5
    // fills both picture columns.
    gift.BindAll(id, "压测礼物" + number, std::to_string(10 * (i + 1)), id, picture, kCreateTime);
    gift.Run();
  }
}

void SeedBenchPeers(SqliteDb& db, const std::filesystem::path& static_dir, int count) {
  // Removes only the peers beyond the new count, and keeps the others with their tokens. Nothing
  // limits the range upwards, so no other kind of user may have a uid from kBenchPeerFirstUid on.
  db.Prepare("DELETE FROM users WHERE uid >= ?1").BindAll(kBenchPeerFirstUid + count).Run();
  const std::string password_md5 = Md5Hex(kDemoPassword);
  // OR IGNORE skips a row that breaks a uniqueness rule of the table instead of failing, and the
  // fresh token made for that row is dropped with it.
  auto user = db.Prepare(
      "INSERT OR IGNORE INTO users (uid, user_id, mobile, password_md5, token, nickname, avatar, "
      "gender, wek_no) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?2)");
  for (int i = 0; i < count; ++i) {
    const std::int64_t uid = kBenchPeerFirstUid + i;
    const std::string uid_text = std::to_string(uid);
    const std::string number = std::to_string(i + 1);
    const std::string relative = "avatar/" + uid_text + ".png";
    // A picture left from an earlier run is used again, so raising the count draws only the
    // pictures not yet on disk.
    const std::string avatar = std::filesystem::exists(static_dir / relative)
                                   ? ImageUrl(relative)
                                   : WriteImage(static_dir, relative, 96, BenchColour(i), i);
    user.Reset();
    user.BindAll(uid, uid_text, "136" + std::string(8 - number.size(), '0') + number,
                 password_md5, RandomHex(16), "会话" + number, avatar, i % 2 ? "2" : "1");
    user.Run();
  }
}

// The number also sets how many result pictures SeedCatalogues writes, so the two stay in step. 0
// means the emoji has no random result.
int EmojiGameOutcomes(std::string_view emoji_id) {
  if (emoji_id == "1") return 6;  // 骰子: one die
  if (emoji_id == "2") return 3;  // 猜拳: rock, scissors, paper
  return 0;
}

// outcome counts from 0 and the file name from 1: emoji "1" with outcome 5 gives
// "emoji/1_result_6.png". The range is not checked, so callers keep it below EmojiGameOutcomes.
std::string EmojiResultPicturePath(std::string_view emoji_id, int outcome) {
  return "emoji/" + std::string(emoji_id) + "_result_" + std::to_string(outcome + 1) + ".png";
}

// Gives code outside this file the URL rule that the seeded rows use.
std::string StaticPictureUrl(const std::string& relative) { return ImageUrl(relative); }

void SeedDemoData(SqliteDb& db, const std::filesystem::path& static_dir) {
  // SeedOffers must come last: it adds offers and homepage details to users made by both SeedUsers
  // and SeedSocial. Nothing is deleted beforehand, unlike in the benchmark seeders.
  SeedUsers(db, static_dir);
  SeedRooms(db, static_dir);
  SeedCatalogues(db, static_dir);
  SeedSocial(db, static_dir);
  SeedOffers(db, static_dir);
}

}  // namespace talvo::service
