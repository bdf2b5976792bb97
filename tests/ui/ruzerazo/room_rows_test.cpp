// The room window's message rows and drain, on the UI loop: each kind of queued item becomes
// its rows in the right lists with its texts and colours; every list keeps at most 51 rows;
// own texts bring the lists to their ends, others count on the tips; an IM image queued under
// the emoji's kind is dropped; an emoji with results shows them after 2 s; the drain runs in
// slices with other work between them and stops with the window or its leave; the clock's
// label; the avatars the rows show.
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "api/toast.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "im/photo_service.h"
#include "app/log/log_secrets.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/window/items/msg_item_blind_date.h"
#include "ruzerazo/window/items/msg_item_da_shang.h"
#include "ruzerazo/window/items/msg_item_red_packet.h"
#include "ruzerazo/window/items/msg_item_text.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ruzerazo/window/widgets/red_packet_form.h"
#include "platform/base/string_util.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/msgbox/msgbox.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

// The text of the newest message box, or an empty string when there is no box or its content is
// not a rich edit, so a comparison with the expected words fails plainly instead of touching a
// null pointer.
std::wstring BoxText() {
  auto* box = FindNewestWindow<MsgBox>();
  auto* content = box ? dynamic_cast<ui::RichEdit*>(box->FindControl(L"content")) : nullptr;
  return content ? content->GetText() : L"";
}

// Looks the room window up afresh on each call and gives null once the manager no longer has it.
// Waits for closing, and code that may run after a close, go through this rather than through
// form_.
RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

RoomInfo Room() {
  RoomInfo room;
  room.room_id = "100008";
  room.room_no = "8008";
  room.room_title = "夜聊";
  room.templet = 3;
  room.chat_room_id = 5000000008;
  room.mixed = "1";
  return room;
}

// A text message as the queue carries it: the typed words go in msg_attach_, and the sender's
// profile is JSON inside ext_. That profile names no avatar, which is why the avatar test expects
// the default picture for such a row.
nim_ruzerazo::RuzeRazoMessage Text(const std::string& from, const std::string& nick, const std::string& text) {
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.from_id_ = from;
  msg.from_nick_ = nick;
  msg.msg_attach_ = text;
  msg.ext_ = R"({"gender":"1","birthday":"2000-01-01","diamond_vip_level_v2":"0"})";
  return msg;
}

// A member notice; id 301 is the one these tests use for an entry. The profile in ext decides
// whether a row appears: one with just a nickname gives none, while one without a gender still
// does.
nim_ruzerazo::RuzeRazoNotification Member(int id, const std::string& op, const std::string& ext) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = id;
  n.operator_id_ = op;
  n.ext_ = ext;
  return n;
}

// The sender's token also ends the sender's nickname, so Gift("u2", ...) shows the name 老板u2. The
// second argument is the receiver's nickname, not a token.
DaShangInfo Gift(const std::string& from, const std::string& to) {
  DaShangInfo gift;
  gift.boss_token = from;
  gift.boss_nickname = "老板" + from;
  gift.user_nickname = to;
  gift.gift_name = "玫瑰";
  gift.count = "10";
  gift.amount = "1";
  gift.total_income = "1234";
  return gift;
}

// A seat command. The seat index counts from zero, so index "2" with command "07" is shown as seat
// 3; "16" is the mute notice. Tests that must tell rows apart pass their own token, which the row
// returns as sender_token().
RoomCommandInfo Command(const std::string& cmd, const std::string& seat, const std::string& token = "u-cmd") {
  RoomCommandInfo info;
  info.cmd = cmd;
  info.seatIndex = seat;
  info.token = token;
  info.nickname = "小麦";
  return info;
}

// Opens a real room window for each test and feeds it through its own message queue, with no
// service to answer its requests. Expected rows are then read back from the window's lists.
class RoomRowsTest : public ::testing::Test {
 protected:
  // The account is set once for the suite. Its token "my-token" is what makes a text or a red
  // packet count as the user's own in the tests below.
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = "my-token";
    account.nickname = "我";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  // The toast presenter is in place before the window opens, so toasts from the window's own first
  // requests are collected as well. A fatal failure here keeps the test body from running with a
  // null form_ or missing lists.
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    form_ = ShowRuzeRazoForm(false, Room());
    ASSERT_NE(form_, nullptr);
    form_->ArrangeNow();
    ASSERT_NE(List(MsgList::kAll), nullptr);
  }
  // Some tests close the window themselves, hence the check before Close. The presenter captures
  // this fixture, so it stays until the window is gone and is taken away before the fixture is
  // destroyed.
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    SetToastPresenter(nullptr);
  }
  ui::ListBox* List(MsgList list) { return form_->MessageList(list); }
  // The reward list's page shows, the user scrolls it up, and three more gifts come.
  ui::ListBox* ScrollRewardsUpUnderThreeGifts() {
    // Thirty gifts make the list taller than its page, and with the three that follow it holds 33
    // rows, below the limit of 51. No trim can therefore disturb the scroll position or the unread
    // count.
    std::vector<RoomQueueItem> gifts;
    for (int i = 0; i < 30; ++i) gifts.push_back(room_queue::Gift{Gift("u2", "小红")});
    Drain(std::move(gifts));
    ui::ListBox* reward = List(MsgList::kReward);
    // The reward page has to be the selected one and laid out before its scroll range is read.
    dynamic_cast<ui::TabBox*>(form_->FindControl(L"list_tab_msg"))->SelectItem(1);
    form_->ArrangeNow();
    if (reward->GetScrollRange().cy <= 0) {
      // ASSERT macros need a function returning void, so the failure is recorded by hand and null
      // is returned. Callers check for null before they go on.
      ADD_FAILURE() << "the list must be able to scroll for this test";
      return nullptr;
    }
    // Position 0 is the top, away from the end, so the next three gifts are counted as unread
    // instead of scrolling the list along.
    reward->SetScrollPosY(0);
    Drain({room_queue::Gift{Gift("u2", "小红")}, room_queue::Gift{Gift("u2", "小红")},
           room_queue::Gift{Gift("u2", "小红")}});
    return reward;
  }
  // Queues the items and waits until the drain handled them all.
  void Drain(std::vector<RoomQueueItem> items) {
    for (auto& item : items) form_->message_queue().Push(std::move(item));
    form_->DrainMessageQueue();
    // Both conditions are needed: an empty queue alone does not mean the drain has ended, as
    // trimmed rows may still wait for a later slice to destroy them. A timeout fails the test but
    // returns from this helper alone, so the caller's next lines still run.
    ASSERT_TRUE(RunUntil([&] { return form_->message_queue().empty() && !form_->draining(); },
                         std::chrono::seconds(60)));
  }
  // The row at an index as the given type, or null when the row there is of another type. The cast
  // is thus also the check that an item became the right kind of row.
  template <class Row>
  Row* RowAt(MsgList list, size_t index) {
    return dynamic_cast<Row*>(List(list)->GetItemAt(index));
  }
  static std::wstring NameOf(MsgItemBase* row) {
    auto* name = dynamic_cast<ui::Label*>(row->FindSubControl(L"name"));
    return name ? name->GetText() : L"<none>";
  }

  // Being members, the service environment and the folder exist before SetUp opens the window and
  // last until after TearDown has waited for it to go.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  ScopedTempDir temp_;
  // Not owned here. The pointer is good until the window closes; after that RoomWindow() tells
  // whether there still is one.
  RuzeRazoForm* form_ = nullptr;
  std::vector<std::wstring> toasts_;
};

// Ten items of different kinds go through one drain. The expected indexes follow the order of
// queueing, less the one member that gets no row, so each item queued after that member sits one
// place earlier than in the queue.
TEST_F(RoomRowsTest, EachKindBecomesItsRowsInItsLists) {
  const std::string full_ext = R"({"avatar":"http://img/a.png","nickname":"新人","birthday":"1999-05-05","gender":"0"})";
  RoomCommandInfo blind = Command("24", "1");
  blind.selectIndex = "4";
  blind.selectNickname = "小美";
  blind.inLove = "1";
  Json::Value guard_data(Json::objectValue);
  guard_data["boss_nickname"] = "阿强";
  guard_data["user_nickname"] = "小美";
  guard_data["seat_name"] = "金牌";
  Json::Value order(Json::objectValue);
  order["boss_token"] = "boss";
  order["boss_nickname"] = "点单人";
  order["msg"] = "来一局";
  Drain({
      room_queue::TextMessage{Text("u1", "阿明", "<b>粗体</b> & <i>x</i>")},
      room_queue::Gift{Gift("u2", "小红")},
      room_queue::MemberInOut{Member(301, "u3", full_ext)},
      room_queue::MemberInOut{Member(301, "u4", R"({"nickname":"没头像"})")},
      room_queue::CommandNotice{Command("07", "2")},
      room_queue::CommandNotice{Command("16", "0")},
      room_queue::Tip{"房间信息已更新～"},
      room_queue::GuardOpened{guard_data},
      room_queue::BlindDateResult{blind},
      room_queue::OrderMessage{order},
  });
  ASSERT_EQ(List(MsgList::kAll)->GetCount(), 9u) << "the member without a complete extension has no row";
  // Each of the narrower lists takes just its own kind, here one row apiece, while the list of all
  // holds a row of its own for the same item.
  EXPECT_EQ(List(MsgList::kChat)->GetCount(), 1u);
  EXPECT_EQ(List(MsgList::kReward)->GetCount(), 1u);
  EXPECT_EQ(List(MsgList::kJinchu)->GetCount(), 1u);

  auto* text = RowAt<MsgItemText>(MsgList::kAll, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(NameOf(text), L"阿明");
  EXPECT_EQ(text->text()->GetText(), L"<b>粗体</b> & <i>x</i>") << "markup shows as typed";
  EXPECT_EQ(text->sender_token(), "u1");
  EXPECT_EQ(RowAt<MsgItemText>(MsgList::kChat, 0)->text()->GetText(), text->text()->GetText());

  auto* gift = RowAt<MsgItemDaShang>(MsgList::kAll, 1);
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(NameOf(gift), L"老板u2");
  EXPECT_EQ(dynamic_cast<ui::Label*>(gift->FindSubControl(L"count"))->GetText(), L"x10");
  EXPECT_NE(RowAt<MsgItemDaShang>(MsgList::kReward, 0), nullptr);

  auto* entered = RowAt<MsgItemText>(MsgList::kAll, 2);
  EXPECT_EQ(NameOf(entered), L"新人");
  EXPECT_EQ(entered->text()->GetText(), L"进入房间");
  EXPECT_EQ(entered->text()->GetTextColor(), L"color_dashang");
  EXPECT_EQ(RowAt<MsgItemText>(MsgList::kJinchu, 0)->text()->GetText(), L"进入房间");

  auto* seat = RowAt<MsgItemText>(MsgList::kAll, 3);
  // Seat index "2" counts from zero, so the text says seat 3.
  EXPECT_EQ(seat->text()->GetText(), L"上3号座位");
  EXPECT_EQ(seat->text()->GetTextColor(), L"color_dashang");
  EXPECT_EQ(NameOf(seat), L"小麦");
  auto* muted = RowAt<MsgItemText>(MsgList::kAll, 4);
  EXPECT_EQ(muted->text()->GetText(), L"被禁言5分钟");
  EXPECT_EQ(muted->text()->GetTextColor(), L"color_mute");

  // Rows 5 and 6 are the plain tip and the guard notice. Both have no sender, so the name line and
  // the avatar are hidden and the text is green.
  for (size_t i : {5u, 6u}) {
    auto* tip = RowAt<MsgItemText>(MsgList::kAll, i);
    EXPECT_FALSE(tip->FindSubControl(L"top_box")->IsOwnVisible()) << i;
    EXPECT_FALSE(tip->FindSubControl(L"iv_avatar")->IsOwnVisible()) << i;
    EXPECT_EQ(tip->text()->GetTextColor(), L"green_tip") << i;
  }
  // A tip has no avatar: its text takes the avatar's column too.
  form_->ArrangeNow();
  auto width = [](MsgItemText* row) { return row->text()->GetPos().right - row->text()->GetPos().left; };
  // The seat row has an avatar and the tip has none. The tip's text is wider by the 48 px of the
  // avatar's column, which holds only after the layout just done.
  EXPECT_EQ(width(RowAt<MsgItemText>(MsgList::kAll, 5)) - width(seat), 48);
  EXPECT_EQ(RowAt<MsgItemText>(MsgList::kAll, 5)->text()->GetText(), L"房间信息已更新～");
  EXPECT_EQ(RowAt<MsgItemText>(MsgList::kAll, 6)->text()->GetText(), L"【阿强】已开通了【小美】的金牌守护");

  auto* match = RowAt<MsgItemBlindDate>(MsgList::kAll, 7);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(dynamic_cast<ui::Label*>(match->FindSubControl(L"Label4"))->GetText(), L"小美");
  auto* order_row = RowAt<MsgItemText>(MsgList::kAll, 8);
  EXPECT_EQ(order_row->text()->GetText(), L"来一局");
  EXPECT_EQ(order_row->text()->GetTextColor(), L"color_mute");

  // Every row has its own serial key.
  EXPECT_NE(text->row_key(), entered->row_key());
  // Finding no character outside 0 to 9 means that the key is made of digits alone.
  EXPECT_EQ(text->row_key().find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(RoomRowsTest, ARowShowsTheSendersCachedAvatarElseTheDefaultPictureNeverAnEmptyBox) {
  const std::wstring default_face = nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto();
  ASSERT_FALSE(default_face.empty()) << "res/faces/default/default.png lies next to the program";
  nim_comp::HttpService* cache = nim_comp::HttpService::GetInstance();
  // The account source is set before the cache folder is asked for, so the file placed below and
  // the lookup made by the row use the same account.
  cache->SetAccountSource([] { return std::string("rowavatar"); });
  struct ForgetAccount {
    // Put back by a destructor because a failed ASSERT returns from the middle of the test, and
    // the service is shared with the tests that follow.
    ~ForgetAccount() { nim_comp::HttpService::GetInstance()->SetAccountSource(nullptr); }
  } forget_account;
  // The sender's 40 px thumbnail is already in the cache.
  const std::string avatar = "http://img.talvo.example/avatar/boss.png";
  // The cache path is built from the thumbnail's address, not from the avatar's own. A file stored
  // under the plain address would not be the one the row looks for.
  const std::wstring cached = nim_comp::HttpCacheFilePath(cache->GetCacheDir(), ThumbUrl40(avatar));
  // The default face serves as the thumbnail's content, so no download is needed. The check
  // compares file paths, which still differ although the pictures are the same. Overwriting lets
  // the test run again over a file left from an earlier run, where copy_file would otherwise
  // throw.
  std::filesystem::copy_file(std::filesystem::path(default_face), std::filesystem::path(cached),
                             std::filesystem::copy_options::overwrite_existing);

  DaShangInfo with_avatar = Gift("boss", "小红");
  with_avatar.boss_avatar = avatar;
  Drain({room_queue::Gift{with_avatar}, room_queue::Gift{Gift("plain", "小红")},
         room_queue::TextMessage{Text("u1", "阿明", "你好")}});
  ASSERT_EQ(List(MsgList::kAll)->GetCount(), 3u);
  struct Case {
    size_t row;
    std::wstring picture;
  };
  // Row 0 has an avatar whose thumbnail is cached. Row 1 is a gift without an avatar and row 2 a
  // text whose profile names none, so both fall back to the default face.
  const Case cases[] = {{0, cached}, {1, default_face}, {2, default_face}};
  for (const Case& c : cases) {
    auto* row = dynamic_cast<MsgItemBase*>(List(MsgList::kAll)->GetItemAt(c.row));
    ASSERT_NE(row, nullptr) << c.row;
    auto* view = dynamic_cast<ImageView*>(row->FindSubControl(L"iv_avatar"));
    ASSERT_NE(view, nullptr) << c.row;
    EXPECT_EQ(view->GetBkImage(), c.picture) << c.row;
    EXPECT_TRUE(view->IsCircle()) << c.row;
    EXPECT_EQ(view->image_width(), 40) << c.row;
    EXPECT_TRUE(view->GetBkColor().empty()) << c.row << ": no grey box behind the picture";
  }
}

// The pictures a row takes from the image cache: the gift's (48 px, its 48 px thumbnail), and
// a seat emoji's, drawn at the emoji's size rather than stretched over the row's width.
TEST_F(RoomRowsTest, AGiftRowShowsTheGiftsPictureAnEmojiRowItsEmojiAtEmojiSize) {
  nim_comp::HttpService* cache = nim_comp::HttpService::GetInstance();
  cache->SetAccountSource([] { return std::string("rowgift"); });
  struct ForgetAccount {
    ~ForgetAccount() { nim_comp::HttpService::GetInstance()->SetAccountSource(nullptr); }
  } forget_account;
  const std::wstring picture = nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto();
  const std::string gift_url = "http://img.talvo.example/gift/2.png";
  // The gift's picture is looked up by its 48 px thumbnail, a different address from the 40 px one
  // used for avatars.
  const std::wstring cached = nim_comp::HttpCacheFilePath(cache->GetCacheDir(), ThumbUrl48(gift_url));
  std::filesystem::copy_file(std::filesystem::path(picture), std::filesystem::path(cached),
                             std::filesystem::copy_options::overwrite_existing);

  DaShangInfo gift = Gift("u2", "小红");
  gift.gift_id = "2";
  gift.gift_img = gift_url;
  EmotionInfo emoji;
  emoji.token = "u6";
  emoji.nickname = "开心果";
  // No file is placed in the cache for this emoji, so the 50 by 50 px checked below cannot come
  // from a loaded picture's own size.
  emoji.emotion_url = "http://img.talvo.example/emoji/3.png";
  emoji.emotion_type = "0";
  Drain({room_queue::Gift{gift}, room_queue::Emotion{emoji}});
  // Positions are read below, and they mean nothing until the new rows have been laid out.
  form_->ArrangeNow();

  auto* gift_row = RowAt<MsgItemDaShang>(MsgList::kAll, 0);
  ASSERT_NE(gift_row, nullptr);
  ui::Control* image = gift_row->FindSubControl(L"gift");
  EXPECT_EQ(image->GetBkImage(), cached);
  EXPECT_EQ(image->GetPos().right - image->GetPos().left, 48);
  EXPECT_EQ(image->GetPos().bottom - image->GetPos().top, 48);

  auto* emoji_row = RowAt<MsgItemText>(MsgList::kAll, 1);
  ASSERT_NE(emoji_row, nullptr);
  const ui::UiRect text = emoji_row->text()->GetPos();
  EXPECT_EQ(text.right - text.left, 50);
  EXPECT_EQ(text.bottom - text.top, 50);
}

TEST_F(RoomRowsTest, TheOwnRedPacketOpensNoBoxAnImageUnderTheEmojiKindIsDropped) {
  talvo_test::LogCapture log(temp_.path() + "log.txt");
  Json::Value mine(Json::objectValue);
  mine["from_token"] = "my-token";
  mine["from_nickname"] = "我";
  mine["memo"] = "恭喜发财";
  mine["packet_id"] = "p-mine";
  // A copy of the own packet with another sender and id, so the sender's token is what decides
  // whether the box opens.
  Json::Value theirs = mine;
  theirs["from_token"] = "u7";
  theirs["packet_id"] = "p-theirs";
  nim_ruzerazo::RuzeRazoMessage image;
  image.msg_type_ = 1;
  image.from_id_ = "u-image";
  // Drained on its own, so that the count of zero is checked before the other packet, which does
  // open the box, is queued.
  Drain({room_queue::RedPacket{mine}});
  EXPECT_EQ(log.Count("ShowRedPackets"), 0);
  Drain({room_queue::ImImage{image}, room_queue::RedPacket{theirs}});
  EXPECT_EQ(log.Count("ShowRedPackets"), 1);
  EXPECT_EQ(log.Count("room queue: image message from " + LoggedAccount("u-image") + " has no row, dropped"), 1)
      << "the dropped image is logged, its sender as the log shows accounts";
  // Both packets have a row and the image has none. The own packet is also among the window's red
  // packets, although it opened no box.
  ASSERT_EQ(List(MsgList::kAll)->GetCount(), 2u);
  auto* packet = RowAt<MsgItemRedPacket>(MsgList::kAll, 0);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(dynamic_cast<ui::Label*>(packet->FindSubControl(L"memo"))->GetText(), L"恭喜发财");
  EXPECT_FALSE(packet->FindSubControl(L"top_box")->IsOwnVisible());
  EXPECT_EQ(form_->red_packets().size(), 2u);
}

TEST_F(RoomRowsTest, TheRedPacketElementCountsDownGrabsOnceAtATimeAndDropsThePacketAnAnswerNames) {
  talvo_test::LogCapture log(temp_.path() + "log.txt");
  auto packet = [](const std::string& id, const std::string& countdown) {
    Json::Value data(Json::objectValue);
    data["from_token"] = "u7";
    data["packet_id"] = id;
    data["countdown"] = countdown;
    return RoomQueueItem{room_queue::RedPacket{data}};
  };
  // One packet open at once, one with 75 seconds to go, and one with a negative countdown, which
  // is treated as open. The element shows them in this order of arrival.
  Drain({packet("p0", "0"), packet("p1", "75"), packet("p2", "-3")});
  auto* box = dynamic_cast<ui::Box*>(form_->FindControl(L"red_packet_box"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsOwnVisible());
  // Looked up again at each use, since the element shown may change when a packet goes. It is null
  // unless the box holds exactly one, and part() uses it unchecked, so test it for null first.
  auto element = [&] { return box->GetCount() == 1 ? dynamic_cast<RedPacketForm*>(box->GetItemAt(0)) : nullptr; };
  ASSERT_NE(element(), nullptr);
  EXPECT_EQ(element()->packet_id(), "p0");
  auto part = [&](const wchar_t* name) { return element()->FindSubControl(name); };
  EXPECT_FALSE(part(L"down_time")->IsOwnVisible()) << "open at once";
  EXPECT_EQ(part(L"ctr_x")->GetBkImage(), L"lianji/x.png");
  // The number of packets is drawn with digit pictures: three packets give 3.png in the first
  // place and leave the second empty.
  EXPECT_EQ(part(L"ctr_1")->GetBkImage(), L"lianji/3.png");
  EXPECT_EQ(part(L"ctr_2")->GetBkImage(), L"");

  // Two clicks before the answer: one grab (the service here refuses the link: no box).
  part(L"red_packet")->SendEvent(ui::kEventClick);
  part(L"red_packet")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return log.Count("GET_DIAMOND_RED_PACKET p0") == 1; }, std::chrono::seconds(20)));
  // Once that grab is answered, a click grabs again.
  ASSERT_TRUE(RunUntil([&] { return !form_->red_packets().Grabbing("p0"); }, std::chrono::seconds(20)));
  part(L"red_packet")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return log.Count("GET_DIAMOND_RED_PACKET p0") == 2; }, std::chrono::seconds(20)))
      << "once answered it may be tried again";
  EXPECT_EQ(element()->packet_id(), "p0") << "a failed grab keeps the packet";

  // The answer for the second packet removes that one, not the first shown.
  form_->OnRedPacketGrabbed("p1", R"({"code":"8000","msg":"ok","result":{"packet_id":"p1","get_diamond":"12"}})");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"抢到红包12钻");
  // The box has to go before the next answer, or the next wait for a message box would be met by
  // this old one and its text read instead.
  FindNewestWindow<MsgBox>()->DestroyWindow();
  ASSERT_NE(element(), nullptr);
  EXPECT_EQ(element()->packet_id(), "p0");
  // With p1 gone two packets are left, so the digit changes from 3 to 2 while p0 stays the one
  // shown.
  EXPECT_EQ(part(L"ctr_1")->GetBkImage(), L"lianji/2.png");
  // A refusal says the service's text and keeps the packet.
  form_->OnRedPacketGrabbed("p0", R"({"code":"8073","msg":"红包已被抢完"})");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  EXPECT_EQ(BoxText(), L"红包已被抢完");
  FindNewestWindow<MsgBox>()->DestroyWindow();
  EXPECT_EQ(form_->red_packets().size(), 2u);
  // Replies that are no object change nothing.
  for (const char* junk : {"", "[1]", "\"8000\"", "{\"code\":\"8000\",\"result\":[]"}) {
    // The last of these is cut off before its closing brace, so even a reply that begins with the
    // success code 8000 must not remove p0.
    form_->OnRedPacketGrabbed("p0", junk);
  }
  EXPECT_EQ(form_->red_packets().size(), 2u);

  // This reply names no packet, so the id passed with it decides: p0 goes and p2, which is open,
  // is shown.
  form_->OnRedPacketGrabbed("p0", R"({"code":"8000","result":{"get_diamond":"3"}})");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  FindNewestWindow<MsgBox>()->DestroyWindow();
  ASSERT_NE(element(), nullptr);
  EXPECT_EQ(element()->packet_id(), "p2") << "p2's unreadable countdown counts as open";
  form_->OnRedPacketGrabbed("p2", R"({"code":"8000","result":{"get_diamond":"1"}})");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  FindNewestWindow<MsgBox>()->DestroyWindow();
  EXPECT_FALSE(box->IsOwnVisible()) << "none left";
}

TEST_F(RoomRowsTest, APacketNotOpenYetShowsItsCountdownAndRefusesAClick) {
  talvo_test::LogCapture log(temp_.path() + "log.txt");
  Json::Value data(Json::objectValue);
  data["from_token"] = "u7";
  data["packet_id"] = "p1";
  data["countdown"] = "75";
  Drain({room_queue::RedPacket{data}});
  auto* box = dynamic_cast<ui::Box*>(form_->FindControl(L"red_packet_box"));
  ASSERT_NE(box, nullptr);
  auto* element = dynamic_cast<RedPacketForm*>(box->GetItemAt(0));
  ASSERT_NE(element, nullptr);
  auto* down_time = dynamic_cast<ui::Label*>(element->FindSubControl(L"down_time"));
  ASSERT_NE(down_time, nullptr);
  EXPECT_TRUE(down_time->IsOwnVisible());
  // 75 seconds are 01:15; the second text allows for one second passing between the drain and this
  // check.
  EXPECT_TRUE(down_time->GetText() == L"01:15" || down_time->GetText() == L"01:14") << nbase::WideToUTF8(down_time->GetText());
  EXPECT_EQ(element->FindSubControl(L"ctr_1")->GetBkImage(), L"lianji/1.png");
  element->FindSubControl(L"red_packet")->SendEvent(ui::kEventClick);
  // (The window's own requests fail here with toasts of their own.)
  EXPECT_TRUE(RunUntil([&] { return std::count(toasts_.begin(), toasts_.end(), L"倒计时尚未结束!") == 1; }));
  // Counted without a packet id, so a grab of whatever packet would show up here.
  EXPECT_EQ(log.Count("GET_DIAMOND_RED_PACKET"), 0);
}

TEST_F(RoomRowsTest, EveryListKeepsAtMostFiftyOneRowsLosingItsTwentyFiveOldest) {
  const std::string full_ext = R"({"avatar":"http://img/a.png","nickname":"新人","birthday":"1999-05-05"})";
  // Each item adds one row to its list (and one to msg_list_all), sent by "u" and its number.
  const struct {
    // The list under test, with a maker for an item that lands in it. The sender given to the
    // maker must come back as the row's sender_token(), as that is how the test sees which rows
    // were dropped.
    MsgList list;
    std::function<RoomQueueItem(const std::string& sender)> item;
  } cases[] = {
      {MsgList::kAll, [](const std::string& s) { return RoomQueueItem{room_queue::CommandNotice{Command("16", "0", s)}}; }},
      {MsgList::kReward, [](const std::string& s) { return RoomQueueItem{room_queue::Gift{Gift(s, "小红")}}; }},
      {MsgList::kJinchu, [&](const std::string& s) { return RoomQueueItem{room_queue::MemberInOut{Member(301, s, full_ext)}}; }},
      {MsgList::kChat, [](const std::string& s) { return RoomQueueItem{room_queue::TextMessage{Text(s, "阿明", s)}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.list));
    // Starts from an empty list: the cases before this one have added rows, and the numbers below
    // count from zero.
    List(c.list)->RemoveAll();
    std::vector<RoomQueueItem> items;
    for (int i = 0; i < 60; ++i) items.push_back(c.item("u" + std::to_string(i)));
    Drain(std::move(items));
    // 51 rows, then the 25 oldest went before the 52nd: 26 + 9.
    ASSERT_EQ(List(c.list)->GetCount(), 35u);
    // The trim took u0 to u24, so u25 is now first, and u59 is last at index 34.
    EXPECT_EQ(RowAt<MsgItemBase>(c.list, 0)->sender_token(), "u25");
    EXPECT_EQ(RowAt<MsgItemBase>(c.list, 34)->sender_token(), "u59");
    // The vector was moved from, so its content is unspecified until it is cleared.
    items.clear();
    // These 16 bring 35 rows to exactly 51, which causes no trim. Then u76 finds the list full:
    // u25 to u49 go, 26 stay, and with the new row there are 27, the first of them u50.
    for (int i = 60; i < 76; ++i) items.push_back(c.item("u" + std::to_string(i)));
    Drain(std::move(items));
    EXPECT_EQ(List(c.list)->GetCount(), 51u) << "51 rows are kept";
    Drain({c.item("u76")});
    EXPECT_EQ(List(c.list)->GetCount(), 27u) << "51 rows, then one more: 25 gone";
    EXPECT_EQ(RowAt<MsgItemBase>(c.list, 0)->sender_token(), "u50");
  }
}

TEST_F(RoomRowsTest, TrimmedRowsLeaveTheirListAtOnceAndAreDestroyedBeforeTheDrainEnds) {
  // Through the drain the trimmed rows are destroyed by its later slices; a builder called
  // outside a drain destroys them at once.
  const struct {
    const char* how;
    std::function<void(RuzeRazoForm*, const RoomCommandInfo&)> add;
  } cases[] = {
      {"drained", [this](RuzeRazoForm*, const RoomCommandInfo& info) { Drain({room_queue::CommandNotice{info}}); }},
      {"built directly", [](RuzeRazoForm* form, const RoomCommandInfo& info) { form->AddCommandNoticeMsgRow(info); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ui::ListBox* all = List(MsgList::kAll);
    all->RemoveAll();
    std::vector<RoomQueueItem> items;
    // u0 to u50 fill the list to 51 rows, the most it holds without a trim, so the single row
    // added afterwards is the one that sets it off.
    for (int i = 0; i < 51; ++i) items.push_back(room_queue::CommandNotice{Command("16", "0", "u" + std::to_string(i))});
    Drain(std::move(items));
    ASSERT_EQ(all->GetCount(), 51u);
    // A QPointer turns null when its widget is destroyed, so the test can see which rows died
    // without touching a deleted one. The first 25 are those the trim must take; the other 26 must
    // live on.
    std::vector<QPointer<QWidget>> trimmed, kept;
    for (size_t i = 0; i < all->GetCount(); ++i) (i < 25 ? trimmed : kept).emplace_back(all->GetItemAt(i)->host());

    c.add(form_, Command("16", "0", "u51"));
    ASSERT_EQ(all->GetCount(), 27u);
    EXPECT_EQ(RowAt<MsgItemBase>(MsgList::kAll, 0)->sender_token(), "u25");
    // Nothing of them is left for later: the drain ended once they were destroyed.
    EXPECT_FALSE(form_->draining());
    EXPECT_TRUE(std::all_of(trimmed.begin(), trimmed.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }))
        << "the trimmed rows' widgets went with them";
    for (const QPointer<QWidget>& widget : kept) EXPECT_FALSE(widget.isNull());
  }
}

TEST_F(RoomRowsTest, OthersRowsCountOnTheTipOfAScrolledListTheOwnTextBringsEveryListToItsEnd) {
  ui::ListBox* reward = ScrollRewardsUpUnderThreeGifts();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 3);
  ui::Button* tip = form_->NewMsgTip(MsgList::kReward);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsOwnVisible());
  EXPECT_EQ(tip->GetText(), L"3");
  EXPECT_EQ(reward->GetScrollPos().cy, 0) << "a scrolled-up list stays where the user put it";

  Drain({room_queue::TextMessage{Text("u5", "别人", "hi")}});
  // A text goes to the lists of all and of chat, not to the rewards, so somebody else's leaves
  // this count at 3.
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 3);
  // The sender's token equals the account's, which makes this the own text. It scrolls the reward
  // list to its end too, though it adds no row there.
  Drain({room_queue::TextMessage{Text("my-token", "我", "我的话")}});
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 0);
  EXPECT_FALSE(tip->IsOwnVisible());
  EXPECT_TRUE(reward->IsAtEnd());
  EXPECT_EQ(form_->unread().Get(MsgList::kAll), 0);
}

TEST_F(RoomRowsTest, ScrollingAListToItsEndByHandForgetsItsUnreadRows) {
  ui::ListBox* reward = ScrollRewardsUpUnderThreeGifts();
  ASSERT_NE(reward, nullptr);
  ASSERT_EQ(form_->unread().Get(MsgList::kReward), 3);
  ui::Button* tip = form_->NewMsgTip(MsgList::kReward);
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->IsOwnVisible());
  // Part of the way down: still unread.
  reward->SetScrollPosY(reward->GetScrollRange().cy / 2);
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 3);
  EXPECT_TRUE(tip->IsOwnVisible());
  // The end of the range is what clears the count and hides the tip; halfway down did neither.
  reward->SetScrollPosY(reward->GetScrollRange().cy);
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 0);
  EXPECT_FALSE(tip->IsOwnVisible());
  // The next gift, at the end, scrolls along instead of counting.
  Drain({room_queue::Gift{Gift("u2", "小红")}});
  EXPECT_EQ(form_->unread().Get(MsgList::kReward), 0);
  EXPECT_TRUE(reward->IsAtEnd());
}

TEST_F(RoomRowsTest, AnEmojiWithResultsShowsThemAfterTwoSeconds) {
  EmotionInfo emoji;
  emoji.token = "u6";
  emoji.nickname = "骰子手";
  emoji.emotion_url = "http://img.talvo.example/dice.gif";
  emoji.emotion_type = "1";
  emoji.result_array = {"http://img.talvo.example/1.png", "http://img.talvo.example/2.png",
                        "http://img.talvo.example/3.png"};
  // Taken before the drain, so the measured time can be longer than the row's own wait but not
  // shorter. The limit of 1900 ms leaves 100 ms for a timer that fires a little early.
  const auto started = std::chrono::steady_clock::now();
  Drain({room_queue::Emotion{emoji}});
  auto* row = RowAt<MsgItemText>(MsgList::kAll, 0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(NameOf(row), L"骰子手");
  auto* results = row->FindSubControl(L"emoji_result");
  EXPECT_FALSE(results->IsOwnVisible());
  ASSERT_TRUE(RunUntil([&] { return results->IsOwnVisible(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
  EXPECT_EQ(row->result_controls().size(), 3u);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(row->FindSubControl(L"sticker_name" + std::to_wstring(i))->IsOwnVisible());
  // The emoji itself is hidden once its results show, so the row does not display both.
  EXPECT_FALSE(row->text()->IsOwnVisible());
}

TEST_F(RoomRowsTest, TheDrainRunsInSlicesWithOtherWorkBetweenAndStopsWithTheWindow) {
  for (int i = 0; i < 200; ++i) {
    // The lengths run from 1 to 200, so each text is different and the last one can be told by its
    // 200 characters.
    form_->message_queue().Push(room_queue::TextMessage{Text("u1", "阿明", std::string(1 + i % 200, 'x'))});
  }
  form_->DrainMessageQueue();
  // The call returns with the drain still under way and items still queued, which shows that it
  // does not handle everything in one go.
  ASSERT_TRUE(form_->draining());
  ASSERT_FALSE(form_->message_queue().empty()) << "one slice took everything";
  // Work posted now runs before the drain has finished.
  bool probe_ran_while_draining = false;
  PostTask(kThreadUI, [&] { probe_ran_while_draining = !form_->message_queue().empty(); });
  ASSERT_TRUE(RunUntil([&] { return form_->message_queue().empty() && !form_->draining(); },
                       std::chrono::seconds(60)));
  EXPECT_TRUE(probe_ran_while_draining);
  // Every item became its row: the trims kept the last 50, the 200th at the end.
  ASSERT_EQ(List(MsgList::kChat)->GetCount(), 50u);
  EXPECT_EQ(RowAt<MsgItemText>(MsgList::kChat, 49)->text()->GetText(), std::wstring(200, L'x'));

  // A window closed between two slices: the rest is dropped with it, nothing runs on it.
  for (int i = 0; i < 200; ++i) form_->message_queue().Push(room_queue::Tip{"x"});
  form_->DrainMessageQueue();
  form_->Close(10);
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
}

TEST_F(RoomRowsTest, NoSliceRunsOnceTheWindowLeaves) {
  for (int i = 0; i < 200; ++i) {
    form_->message_queue().Push(room_queue::TextMessage{Text("u1", "阿明", std::string(1 + i % 200, 'x'))});
  }
  form_->DrainMessageQueue();
  ASSERT_FALSE(form_->message_queue().empty()) << "one slice took everything";
  // The rows made by the slices run so far; the number must not grow once the leave has begun.
  const size_t rows = List(MsgList::kChat)->GetCount();
  // Entered, so the window stays while its leave goes to the service.
  SetInRoomFlag(true);
  form_->EnsureLeave();
  ASSERT_TRUE(form_->leaving());
  // The next slice was posted before this task: it would have run first.
  bool probed = false;
  size_t rows_then = rows;
  PostTask(kThreadUI, [&] {
    // The window is looked up instead of using form_, as it may be gone when this task runs. In
    // that case rows_then keeps its starting value.
    if (RuzeRazoForm* window = RoomWindow()) rows_then = window->MessageList(MsgList::kChat)->GetCount();
    probed = true;
  });
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_EQ(rows_then, rows);
  // No service answers: the leave goes on and the window closes anyway.
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  // The flag is not part of the window, so it is cleared here for the tests that follow.
  SetInRoomFlag(false);
}

TEST_F(RoomRowsTest, TheClockShowsTheTimeSpentInTheRoom) {
  form_->StartTimers();
  auto* label = dynamic_cast<ui::Label*>(form_->FindControl(L"start_time"));
  ASSERT_NE(label, nullptr);
  // The window has just opened, so less than a minute has passed and the clock shows zero hours
  // and zero minutes. The wait gives the timer time to write its first text.
  EXPECT_TRUE(RunUntil([&] { return label->GetText() == L"开启时长：00小时00分钟"; }));
}

}  // namespace
