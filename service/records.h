// The service's stored records, as the store hands them to endpoint handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvo::service {

struct UserRecord {
  std::int64_t uid = 0;
  std::string user_id;
  std::string mobile;
  std::string nation_code;
  std::string password_md5;  // lower-case hex of the MD5 of the password
  std::string token;         // session token; also the IM account
  std::string access_token;  // replaced at every login
  std::string nickname;
  std::string avatar;
  std::string gender;  // "1" male, "2" female
  std::string birthday;
  std::string sign;
  std::string wek_no;  // public number
  std::string diamond_vip_level;
  std::string god_id;
  int is_auth = 0;
  int is_god = 0;
  std::int64_t balance = 0;  // diamonds
  bool need_sms = false;         // a password login must also confirm an SMS code
  bool info_absent = false;      // the profile is not complete
  bool password_absent = false;
  bool frozen = false;
  std::string hobbies;
  std::string position;  // the job shown on the homepage
  std::vector<std::string> god_cat_logos;
};

// One service category a player offers: the category, its logo, his price per unit and how
// many orders of it he has taken.
struct GodCategoryRecord {
  std::string cat_id;
  std::string cat_name;
  std::string cat_logo;
  std::string unit;
  std::string property_value;
  std::string score;
  std::string memo;
  std::string status;
  std::string cat_level;
  int price = 0;
  int origin_price = 0;
  int unit_count = 0;  // orders taken
  int has_discount = 0;
  double discount_ratio = 1.0;
};

// A friend of an account: one it follows and that follows it back.
struct FriendRecord {
  std::int64_t uid = 0;
  std::string token;
  std::string alias;  // the account's name for the friend
};

// One side of a follow: the other account, since when (seconds since 1970), and whether the
// follow goes both ways.
struct FollowRecord {
  std::int64_t uid = 0;
  std::int64_t since = 0;
  bool mutual = false;
};

struct RoomRecord {
  std::string room_id;
  std::string room_no;
  std::int64_t chat_room_id = 0;
  std::string title;
  std::string tag;
  std::string tag_color;
  std::string theme_border;
  std::string city_name;
  std::string create_time;
  std::string v_num;
  std::string password;
  std::string top_color;
  std::string top_title;
  std::string super_manager;
  std::string seat_frame_url;
  std::string background_url;
  std::string mixed;  // voice engine: "1" Zego, "2" Agora
  std::string total_income;
  int templet = 0;    // 1 dispatch order, 2 blind date, 3 plain, 4 radio
  int status = 0;     // 1 open, 0 closed
  int people_limit = 0;
  int online_count = 0;
  int is_top = 0;
  int host_is_manager = 0;
  // The owner's summary and the host, joined from the users.
  std::string owner_token;
  std::string owner_wek_no;
  std::string owner_avatar;
  std::string owner_nickname;
  std::string owner_gender;
  std::string host_token;
  std::string host_nickname;
  std::vector<std::string> admin_tokens;
};

struct RoomTabRecord {
  std::string id;
  std::string template_id;
  std::string template_name;
  std::string order_no;
};

struct GiftRecord {
  std::string id;
  std::string title;
  std::string price;
  std::string sort;
  std::string gif_img;
  std::string gift_img;
  std::string create_time;
  std::string doublehit_time;
  std::string doublethre_time;
  std::string is_doublehit;
  std::string status;
  std::string type;
  std::string animation_type;
  std::string animation_url;
  std::string is_fullscreen;
  std::string is_available;
  bool free = false;
};

struct EmojiRecord {
  std::string id;
  std::string name;
  std::string need_unlock;
  std::string gif_url;
  std::string jpg_url;
  std::string emotion_type;
  std::string price;
  std::string time_span;
};

struct RoomNoticeRecord {
  std::string content;
  std::string welcome_message;
};

struct EmojiAllowanceRecord {
  int emoji_count = 0;          // how many of the emojis to unlock are unlocked today
  bool newly_unlocked = false;  // one was unlocked since the account last asked
  std::vector<std::string> bought_emoji_ids;
};

struct GuardSeatRecord {
  std::string token;
  std::string nickname;
  std::string avatar;
  std::string level;  // "gold", "silver" or "bronze"
  int days_left = 0;
};

// A dispatch order a host pushed to the players: how many it can reach, the pages of 300 pushed.
struct DispatchOrderRecord {
  std::string id;
  std::string room_id;
  std::int64_t host_uid = 0;
  std::string cat_name;
  std::string god_gender;
  int god_num = 0;
  int pages = 0;
  bool running = false;
  std::string close_reason;
  std::int64_t started_at = 0;  // seconds since 1970
};

// One push of a dispatch order: its page and the request's keys (a JSON object's text).
struct DispatchPushRecord {
  std::string dispatch_id;
  int page = 0;
  std::string keys;
};

// A user a host put on a seat while his order ran: 2 auditioned, 3 taken.
struct AuditionRecord {
  std::string dispatch_id;
  std::string token;
  int type = 0;
};

// A boss's rating of the order he took the boss seat of.
struct OrderRatingRecord {
  std::string dispatch_id;
  std::string room_id;
  std::string token;  // the boss
  int score = 0;      // 1 to 5
  std::string advise;
};

}  // namespace talvo::service
