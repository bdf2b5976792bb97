// The room window's emoji panel and rank lists, and the admin, reason and guard ranking rows,
// headless: the panel's place above the face button and its hiding on focus loss, its tiles and
// looks, a locked choice refused with its toast, a priced one offered in the purchase box, the
// same panel shown again after it hid, a new one after Escape destroyed it (50 times), none left
// when the window closes; the rank rows and the own user's top marks, and one request per list
// within 10 s; a guard badge only for a level held. The service is not there: every request
// fails at once.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/toast.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/window/window_messages.h"
#include "ruzerazo/window/emoji_form.h"
#include "ruzerazo/window/items/admin_item.h"
#include "ruzerazo/window/items/da_shang_item.h"
#include "ruzerazo/window/items/guard_rank_item.h"
#include "ruzerazo/window/items/in_black_detail_item.h"
#include "platform/ui/core/global_manager.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/dpi.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/ruzerazo/room_window_fixture.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_emoji_ranks_test {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;
using room_window_fixture::kMe;
using room_window_fixture::Room;
using room_window_fixture::RoomWindow;

// Makes a catalogue entry. The last two arguments decide how its tile looks: "0" with no price is
// free, "1" is locked, and "0" with a price such as "10" is priced. The fixed timeSpan "7" comes
// back as "7天" in the purchase question.
RoomEmoji CatalogueEmoji(const char* id, const char* name, const char* need_unlock, const char* price = "") {
  RoomEmoji emoji;
  emoji.id = id;
  emoji.name = name;
  emoji.need_unlock = need_unlock;
  emoji.emojiPrice = price;
  emoji.timeSpan = "7";
  emoji.emotion_type = "0";
  return emoji;
}

// Asks the windows manager afresh on each call and gives null when no panel is registered, so
// tests can poll it to see the panel go. A pointer it returned earlier must not be used once the
// panel is destroyed.
EmojiForm* Panel() {
  return dynamic_cast<EmojiForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(EmojiForm::kClassName, EmojiForm::kClassName));
}

class RoomEmojiRanksTest : public ::testing::Test {
 protected:
  // The token set here is the one the rank tests put in their entries as the own user, which is
  // how a first row is matched to a top mark.
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = kMe;
    account.nickname = "我";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    // The presenter captures this fixture, so TearDown has to take it away again before the
    // fixture is destroyed.
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    form_ = ShowRuzeRazoForm(false, Room(3));
    // A failed assertion here skips the test body but not TearDown, which therefore looks the room
    // window up instead of relying on form_.
    ASSERT_NE(form_, nullptr);
    // Lays the window out at once, as the placement test reads the face button's position without
    // waiting for a paint.
    form_->ArrangeNow();
    // The catalogue as the session fetched it: free, locked (nothing unlocked today) and priced.
    AppContext::GetInstance()->SetEmojiList({CatalogueEmoji("3", "开心", "0"), CatalogueEmoji("4", "害羞", "1"),
                                             CatalogueEmoji("6", "鼓掌", "0", "10")});
    face_ = dynamic_cast<ui::Option*>(form_->FindControl(L"btn_face"));
    ASSERT_NE(face_, nullptr);
  }
  // Closing takes effect later, so the window is waited for before the leftovers are destroyed. A
  // test may have closed the window itself, hence the null check. The presenter goes last, so a
  // toast raised while closing still finds the fixture alive.
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    // A test can leave several boxes open, such as the purchase box nobody answers. The newest is
    // looked up again after each DestroyWindow, since the old pointer is then dead; the loop ends
    // when none is found.
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    for (auto* t = FindNewestWindow<nim_comp::Toast>(); t; t = FindNewestWindow<nim_comp::Toast>()) t->DestroyWindow();
    SetToastPresenter(nullptr);
  }
  // Unselects first, so that the second call is a real change to selected whatever state the
  // previous step left the button in.
  void SelectFace() {
    face_->Selected(false, false);
    face_->Selected(true, true);
  }
  // Walks the direct children of the "sticker_gif" grid and returns the "sticker" control inside
  // the matching tile, not the tile itself. Children without a sticker, such as the reload button,
  // are passed over, and an unknown id gives null. Callers climb from the sticker: its parent
  // holds the lock mark, its grandparent the name.
  ui::Control* Tile(EmojiForm* panel, const std::wstring& id) {
    ui::Control* grid = panel->FindControl(L"sticker_gif");
    if (!grid) return nullptr;
    auto* box = dynamic_cast<ui::Box*>(grid);
    for (size_t i = 0; box && i < box->GetCount(); ++i) {
      auto* tile = dynamic_cast<ui::Box*>(box->GetItemAt(i));
      ui::Control* sticker = tile ? tile->FindSubControl(L"sticker") : nullptr;
      if (sticker && sticker->GetDataID() == id) return sticker;
    }
    return nullptr;
  }
  // Counts whole-text matches among the toasts since SetUp. The list is not cleared within a test,
  // so two equal toasts count as 2.
  int Toasts(const std::wstring& text) const {
    return static_cast<int>(std::count(toasts_.begin(), toasts_.end(), text));
  }

  // Members are built in this order before SetUp runs, so the unreachable service and the silent
  // audio service are in place when the window opens. They are destroyed in reverse after TearDown
  // has closed it.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  ScopedTempDir log_dir_;
  RuzeRazoForm* form_ = nullptr;
  ui::Option* face_ = nullptr;
  std::vector<std::wstring> toasts_;
};

// The panel is the room window's: it opens 150 left of and 250 above the face button (moved
// left no further than needed to end where the window ends), and hides when it loses focus,
// which gives the face button back.
TEST_F(RoomEmojiRanksTest, ThePanelOpensAboveTheFaceButtonOwnedByTheWindowAndHidesOnFocusLoss) {
  const ui::UiRect window = form_->GetWindowRect();
  const ui::UiRect button = face_->GetPos();
  SelectFace();
  EmojiForm* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetOwner(), form_->GetHWND());
  const ui::UiRect placed = panel->GetWindowRect();
  const auto* dpi = ui::DpiManager::GetInstance();
  // GetPos is relative to the window, so the window's origin is added. At 100% scale, with a
  // window from 100 to 1100, a panel 400 wide and the button at 900, the two candidates are 850
  // and 700, and the panel is moved left to 700. With the button at 300 they are 250 and 700, and
  // it stays at 250.
  const int left = std::min(window.left + button.left + dpi->ScaleInt(-150), window.right - placed.GetWidth());
  EXPECT_EQ(placed.left, left);
  EXPECT_EQ(placed.top, window.top + button.top + dpi->ScaleInt(-250));

  // The message is handed to the panel directly, so the test does not depend on a real focus
  // change.
  panel->HandleMessage(ui::WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(panel->IsWindowVisible());
  // The panel is hidden as soon as the message returns, but the button may be given back later
  // from the message loop, so this is polled.
  EXPECT_TRUE(RunUntil([&] { return !face_->IsSelected(); }));
  SelectFace();
  EXPECT_EQ(Panel(), panel) << "hidden, not destroyed";
  EXPECT_TRUE(panel->IsWindowVisible());
}

TEST_F(RoomEmojiRanksTest, ThePanelShowsTheCatalogueAndEachChoiceGoesItsWay) {
  SelectFace();
  EmojiForm* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsWindowVisible());
  EXPECT_EQ(panel->emoji_tile_count(), 3u);
  // These pointers are kept over the hiding and showing below. Finding the same address again is
  // the proof that the tiles were not rebuilt.
  ui::Control* free = Tile(panel, L"3");
  ui::Control* locked = Tile(panel, L"4");
  ui::Control* priced = Tile(panel, L"6");
  ASSERT_TRUE(free && locked && priced);
  EXPECT_EQ(free->GetAlpha(), 255);
  EXPECT_EQ(locked->GetAlpha(), 100);
  EXPECT_EQ(priced->GetAlpha(), 100);
  // The lock mark is a sibling of the sticker or lies below one, so the search starts at their
  // common parent.
  const auto lock_of = [](ui::Control* sticker) { return sticker->GetParent()->FindSubControl(L"sticker_lock"); };
  EXPECT_FALSE(lock_of(locked)->IsVisible()) << "locked, not priced: no lock mark";
  EXPECT_TRUE(lock_of(priced)->IsVisible());
  // The tile's grid names the category ("gif"): the picture's third ancestor.
  EXPECT_EQ(free->GetParent()->GetParent()->GetParent()->GetDataID(), L"gif");

  // A locked emoji: the panel hides, the face button is unselected, the toast says why.
  locked->SendEvent(ui::kEventClick);
  // The toast is the last of the three effects waited for: once it is there, the panel and the
  // face button are checked without polling.
  ASSERT_TRUE(RunUntil([&] { return Toasts(L"每天第一次进入聊天室可解锁两个动态表情") == 1; }));
  EXPECT_FALSE(panel->IsWindowVisible());
  EXPECT_FALSE(face_->IsSelected());

  // The face button shows the same panel again, not rebuilt.
  SelectFace();
  EXPECT_EQ(Panel(), panel);
  EXPECT_TRUE(panel->IsWindowVisible());
  EXPECT_EQ(Tile(panel, L"4"), locked);

  // A priced emoji not bought: the purchase box over the room window; nothing sent yet.
  priced->SendEvent(ui::kEventClick);
  MsgBox* box = nullptr;
  // The predicate stores the box it finds, so box is valid once the wait succeeds. TearDown
  // destroys leftover boxes, so one from an earlier test cannot be taken for this one.
  ASSERT_TRUE(RunUntil([&] { return (box = FindNewestWindow<MsgBox>()) != nullptr; }));
  auto* content = dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  // Price, name and time span come from the entry with id "6": "10", "鼓掌" and the helper's "7".
  EXPECT_EQ(content->GetText(), L"10钻石可以解锁 \"鼓掌\" 7天，确定解锁该表情吗？");
}

TEST_F(RoomEmojiRanksTest, AStickerSetIsBuiltOnItsFirstSelectionAndItsStickersAreNotRoomEmoji) {
  SelectFace();
  EmojiForm* panel = Panel();
  ASSERT_NE(panel, nullptr);
  auto* option = dynamic_cast<ui::Option*>(panel->FindControl(L"sticker_op_face"));
  auto* set = dynamic_cast<ui::Box*>(panel->FindControl(L"sticker_face"));
  ASSERT_TRUE(option && set);
  EXPECT_EQ(set->GetCount(), 0u) << "built when first selected";
  option->Selected(true, true);
  ASSERT_EQ(set->GetCount(), 24u);
  // The set's key is on the box that holds the stickers, not on the option that selects it, which
  // has an empty data id.
  EXPECT_EQ(option->GetDataID(), L"");
  EXPECT_EQ(set->GetDataID(), L"face");
  auto* first = dynamic_cast<ui::Box*>(set->GetItemAt(0))->FindSubControl(L"sticker");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetDataID(), L"face001");
  // The path is searched for within the image text, which leaves room for a folder before it or
  // attributes around it.
  EXPECT_NE(first->GetBkImage().find(L"res/stickers/face/face001.png"), std::wstring::npos) << first->GetBkImage();
  // Goes to the other tab and back, so the set is selected a second time. If selection built it
  // again, the count would be 48 instead of 24.
  dynamic_cast<ui::Option*>(panel->FindControl(L"sticker_op_gif"))->Selected(true, true);
  option->Selected(true, true);
  EXPECT_EQ(set->GetCount(), 24u) << "each set built once";
  // The room catalogue lacks a local sticker: the unlock toast.
  first->SendEvent(ui::kEventClick);
  EXPECT_TRUE(RunUntil([&] { return Toasts(L"每天第一次进入聊天室可解锁两个动态表情") == 1; }));
}

TEST_F(RoomEmojiRanksTest, EmptyAndRepeatedCatalogueIdsMakeNoTile) {
  // Replaces the list from SetUp and has to come before the first SelectFace, because a panel that
  // already exists is shown again with its old tiles.
  AppContext::GetInstance()->SetEmojiList({CatalogueEmoji("3", "开心", "0"), CatalogueEmoji("", "无名", "0"),
                                           CatalogueEmoji("3", "又一个开心", "0"),
                                           CatalogueEmoji("7", std::string(300, 'n').c_str(), "0")});
  SelectFace();
  EmojiForm* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // Four entries leave two tiles: the empty id and the second "3" are dropped, while the name of
  // 300 letters does not cost "7" its tile.
  EXPECT_EQ(panel->emoji_tile_count(), 2u);
  ui::Control* first = Tile(panel, L"3");
  ASSERT_NE(first, nullptr);
  // The name label is one level further up than the lock mark, hence two parents here.
  auto* name = dynamic_cast<ui::Label*>(first->GetParent()->GetParent()->FindSubControl(L"sticker_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetText(), L"开心") << "the first of a repeated id";
  ASSERT_NE(Tile(panel, L"7"), nullptr);
}

TEST_F(RoomEmojiRanksTest, AnEmptyCatalogueShowsTheReloadButton) {
  AppContext::GetInstance()->SetEmojiList({});
  SelectFace();
  EmojiForm* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->emoji_tile_count(), 0u);
  ui::Control* reload = nullptr;
  auto* grid = dynamic_cast<ui::Box*>(panel->FindControl(L"sticker_gif"));
  ASSERT_NE(grid, nullptr);
  // The reload button takes the tiles' place as the grid's one child. It is not counted as a tile:
  // the grid holds 1 item while emoji_tile_count is 0.
  ASSERT_EQ(grid->GetCount(), 1u);
  reload = grid->GetItemAt(0);
  ASSERT_NE(reload, nullptr);
  EXPECT_EQ(reload->GetName(), L"btn_reload");
  EXPECT_EQ(reload->GetDataID(), L"download");
  EXPECT_EQ(dynamic_cast<ui::Label*>(reload)->GetText(), L"重新加载");
}

TEST_F(RoomEmojiRanksTest, EscapeDestroysThePanelAndTheFaceButtonMakesANewOneFiftyTimes) {
  for (int i = 0; i < 50; ++i) {
    SelectFace();
    EmojiForm* panel = Panel();
    ASSERT_NE(panel, nullptr) << i;
    ASSERT_TRUE(panel->IsWindowVisible()) << i;
    panel->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    // Both waits must finish before the next round. Otherwise Panel() could still return the old
    // window, and the button's late reset could undo the new selection.
    ASSERT_TRUE(RunUntil([] { return Panel() == nullptr; })) << i;
    ASSERT_TRUE(RunUntil([&] { return !face_->IsSelected(); })) << i;
  }
  // Open when the window closes: the panel goes with it.
  SelectFace();
  ASSERT_NE(Panel(), nullptr);
  // From here form_ is no longer valid. TearDown does not touch it, as it finds no room window to
  // close.
  form_->Close(10);
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr && Panel() == nullptr; }));
}

// Derives the nickname from the token, so entry "b" is "nick-b". The amount stays text, as the
// rows put it into their wording unchanged.
DaShangMemberItem Entry(const std::string& token, const std::string& money) {
  DaShangMemberItem item;
  item.token = token;
  item.nickname = "nick-" + token;
  item.gender = "2";
  item.money = money;
  return item;
}

// Gives an empty text when the row is of another type or has no money label, so a wrong row fails
// the comparison instead of crashing the test.
std::wstring MoneyOf(ui::ListBox* list, size_t row) {
  auto* item = dynamic_cast<DaShangItem*>(list->GetItemAt(row));
  auto* money = item ? dynamic_cast<ui::Label*>(item->FindSubControl(L"money")) : nullptr;
  return money ? money->GetText() : L"";
}

TEST_F(RoomEmojiRanksTest, RankRowsAndTheOwnUsersTopMarks) {
  auto* week = dynamic_cast<ui::ListBox*>(form_->FindControl(L"week_list"));
  auto* total = dynamic_cast<ui::ListBox*>(form_->FindControl(L"total_list"));
  ASSERT_TRUE(week && total);
  EXPECT_FALSE(AppContext::GetInstance()->IsCharmTop());

  // The charm ranking fills total_list and the richer ranking week_list. Both get two rows here,
  // so the counts cannot tell them apart; the money texts below do.
  form_->ShowRoomCharmRank({Entry(kMe, "100"), Entry("b", "50")});
  form_->ShowRoomRicherRank({Entry("b", "80"), Entry(kMe, "20")});
  ASSERT_EQ(total->GetCount(), 2u);
  ASSERT_EQ(week->GetCount(), 2u);
  EXPECT_EQ(MoneyOf(total, 0), L"100魅力值");
  EXPECT_EQ(MoneyOf(week, 0), L"贡献80钻石");
  EXPECT_EQ(total->GetItemAt(0)->GetName(), L"my-token");
  // A mark needs the own token in the first row. The own user leads the charm list with 100 but is
  // second in the richer list with 20, so just the charm mark is set.
  EXPECT_TRUE(AppContext::GetInstance()->IsCharmTop());
  EXPECT_FALSE(AppContext::GetInstance()->IsRicherTop());

  // Another user first; then an empty list: no rows and no mark.
  form_->ShowRoomCharmRank({Entry("b", "200"), Entry(kMe, "100")});
  EXPECT_FALSE(AppContext::GetInstance()->IsCharmTop());
  form_->ShowRoomRicherRank({Entry(kMe, "90")});
  EXPECT_TRUE(AppContext::GetInstance()->IsRicherTop());
  form_->ShowRoomRicherRank({});
  EXPECT_EQ(week->GetCount(), 0u);
  EXPECT_FALSE(AppContext::GetInstance()->IsRicherTop());

  // A new room window starts with no marks.
  AppContext::GetInstance()->SetCharmTop(true);
  form_->Close(10);
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  // The old window is waited for first, so this is a new one. Storing it in form_ replaces a
  // pointer that is no longer valid.
  form_ = ShowRuzeRazoForm(false, Room(3));
  ASSERT_NE(form_, nullptr);
  EXPECT_FALSE(AppContext::GetInstance()->IsCharmTop());
  EXPECT_FALSE(AppContext::GetInstance()->IsRicherTop());
}

TEST_F(RoomEmojiRanksTest, TheRankPageAsksOncePerListWithinTenSeconds) {
  talvo_test::LogCapture log(log_dir_.path() + "ranks.log");
  // Gives the list a row and the own user the mark, so there is something that the failed request
  // could wrongly clear.
  form_->ShowRoomCharmRank({Entry(kMe, "100")});
  auto* page = dynamic_cast<ui::Option*>(form_->FindControl(L"option_dashang"));
  ASSERT_NE(page, nullptr);
  // Three selections follow each other without a wait, well inside the ten seconds, so the second
  // and third must not send anything.
  for (int i = 0; i < 3; ++i) {
    page->Selected(false, false);
    page->Selected(true, true);
  }
  ASSERT_TRUE(RunUntil([&] {
    return log.Count("GetRoomRicherRank ---- ret") >= 1 && log.Count("GetRoomCharmRank ---- ret") >= 1;
  }));
  // Lets work still queued run before the exact counts. Without it, a second request whose answer
  // is late would go unnoticed.
  shell_ui_test::Flush();
  EXPECT_EQ(log.Count("GetRoomRicherRank ---- ret"), 1);
  EXPECT_EQ(log.Count("GetRoomCharmRank ---- ret"), 1);
  // The service is not there: its toast, and the rows and the mark stay as they were.
  EXPECT_TRUE(RunUntil([&] { return Toasts(L"服务器连接失败") >= 2; }));
  auto* total = dynamic_cast<ui::ListBox*>(form_->FindControl(L"total_list"));
  EXPECT_EQ(total->GetCount(), 1u);
  EXPECT_TRUE(AppContext::GetInstance()->IsCharmTop());
}

}  // namespace room_emoji_ranks_test

namespace room_feature_rows_test {

using shell_ui_test::RunUntil;

// Makes a member with no god icons and no VIP level, so a case that needs them adds them itself.
RoomMember Member(const std::string& token, bool admin) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.gender = "2";
  m.birthday = "2000-01-01";
  m.is_admin = admin;
  return m;
}

TEST(RoomFeatureRowsTest, AnAdminRowShowsTheMarkTheButtonTextSixGodIconsAndTheVipFallback) {
  ui::ListBox list;
  struct Case {
    const char* what;
    RoomMember member;
    std::wstring button;
    bool mark;
  };
  RoomMember many = Member("c", false);
  for (int i = 0; i < 8; ++i) many.god_icons.push_back("http://img/icon" + std::to_string(i) + ".png");
  many.diamond_vip_level_v2 = "3";  // "diamondVipLevel" empty: the v2 level's icon
  for (const Case& c : std::vector<Case>{{"an admin", Member("a", true), L"解除", true},
                                         {"a member", Member("b", false), L"设置", false},
                                         {"eight god icons", many, L"设置", false}}) {
    auto* row = new AdminItem();
    // The skin gives the row the sub-controls that SetMember fills and the checks look up, so it
    // has to be applied before either.
    ui::GlobalManager::FillBox(row, admin_item_names::kSkin);
    list.Add(row);
    row->InitControl();
    row->SetMember(c.member);
    EXPECT_EQ(row->GetName(), nbase::UTF8ToWide(c.member.token)) << c.what;
    EXPECT_EQ(dynamic_cast<ui::Button*>(row->FindSubControl(L"admin"))->GetText(), c.button) << c.what;
    ui::Control* mark = row->FindSubControl(L"tag_master");
    EXPECT_EQ(mark->IsOwnVisible(), c.mark) << c.what;
    if (c.mark) EXPECT_EQ(mark->GetBkImage(), L"icon-admin.png");
    // At most six icons are shown: the member with eight gives min(8, 6) = 6, the two without
    // icons give 0.
    EXPECT_EQ(row->ShownGodIcons().size(), std::min<size_t>(c.member.god_icons.size(), 6)) << c.what;
  }
  auto* last = dynamic_cast<AdminItem*>(list.GetItemAt(2));
  // Together with the count of six, this shows that the row keeps icons from the front of the
  // list.
  EXPECT_EQ(last->ShownGodIcons().front(), "http://img/icon0.png");
  EXPECT_TRUE(last->FindSubControl(L"vip")->IsOwnVisible()) << "the v2 level's icon";
  EXPECT_FALSE(dynamic_cast<AdminItem*>(list.GetItemAt(1))->FindSubControl(L"vip")->IsOwnVisible());

  // A click of the row's button reaches the callback with the row; none set: nothing happens.
  ui::WPARAM reached = 0;
  std::wstring sender;
  auto* first = dynamic_cast<AdminItem*>(list.GetItemAt(0));
  first->click_callback_ = [&](ui::EventArgs* args) {
    // wParam carries the address of the row, while pSender is the button inside it that was
    // clicked. A handler needs both to know which member and which action.
    reached = args->wParam;
    sender = args->pSender->GetName();
    return true;
  };
  first->FindSubControl(L"admin")->SendEvent(ui::kEventClick);
  EXPECT_EQ(reached, reinterpret_cast<ui::WPARAM>(first));
  EXPECT_EQ(sender, L"admin");
  dynamic_cast<AdminItem*>(list.GetItemAt(1))->FindSubControl(L"admin")->SendEvent(ui::kEventClick);
}

TEST(RoomFeatureRowsTest, AReasonRowShowsItsReasonAndHandsItsClickOn) {
  ui::ListBox list;
  auto* row = new InBlackDetailItem();
  ui::GlobalManager::FillBox(row, in_black_item_names::kSkin);
  list.Add(row);
  row->InitControl();
  row->SetReason("发布广告");
  EXPECT_EQ(dynamic_cast<ui::Label*>(row->FindSubControl(L"reason"))->GetText(), L"发布广告");
  EXPECT_EQ(row->GetReason(), "发布广告");
  EXPECT_EQ(row->GetName(), L"reason_item");
  row->SendEvent(ui::kEventClick);  // no callback: nothing
  InBlackDetailItem* reached = nullptr;
  row->click_callback_ = [&](ui::EventArgs* args) {
    // The address comes back as a plain number, so the cast is right only because the sender is
    // this row type.
    reached = reinterpret_cast<InBlackDetailItem*>(args->wParam);
    return true;
  };
  row->SendEvent(ui::kEventClick);
  // Must stop the test on a mismatch, since the next line reads through the pointer.
  ASSERT_EQ(reached, row);
  EXPECT_EQ(reached->GetReason(), "发布广告");
}

// A guard ranking row: its rank, name and time left, and a badge only for a level held: the
// service words "none" as "0", and a level may come empty or missing.
TEST(RoomFeatureRowsTest, AGuardRankRowShowsABadgeOnlyForALevelHeld) {
  struct Case {
    const char* levels;
    bool gold, silver, bronze;
  };
  // "2" also counts as held, so the badge does not depend on the value being "1". The third case
  // leaves gold and bronze out altogether, and their badges stay hidden.
  const Case cases[] = {
      {R"({"gold":"1","silver":"0","bronze":"0"})", true, false, false},
      {R"({"gold":"0","silver":"","bronze":"1"})", false, false, true},
      {R"({"silver":"2"})", false, true, false},
      {R"({"gold":"0","silver":"0","bronze":"0"})", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    Json::Value entry;
    // The levels are pasted in as the value of "seat_type" and the last brace closes the entry,
    // giving for example "seat_type":{"silver":"2"}} at the end.
    Json::Reader().parse(std::string(R"({"user_token":"u1","nickname":"守护者","time_diff":"30天","seat_type":)") +
                             c.levels + "}",
                         entry);
    ui::ListBox list;
    auto* row = new GuardRankItem();
    ui::GlobalManager::FillBox(row, GuardRankItem::kSkin);
    list.Add(row);
    row->InitControl();
    // The rank is passed in by the caller and is not part of the entry; 2 appears as "2" in the
    // number label.
    row->SetGuardRank(GuardRankModel(entry), 2);
    EXPECT_EQ(dynamic_cast<ui::Label*>(row->FindSubControl(L"number"))->GetText(), L"2");
    EXPECT_EQ(dynamic_cast<ui::Label*>(row->FindSubControl(L"name"))->GetText(), L"守护者");
    EXPECT_EQ(row->FindSubControl(L"guard_gold")->IsVisible(), c.gold);
    EXPECT_EQ(row->FindSubControl(L"guard_silver")->IsVisible(), c.silver);
    EXPECT_EQ(row->FindSubControl(L"guard_bronze")->IsVisible(), c.bronze);
  }
}

}  // namespace room_feature_rows_test
