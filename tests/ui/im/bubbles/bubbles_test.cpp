// The message bubbles on the real toolkit (offscreen), in a message list as a conversation
// holds them: each kind on each side, the status marks, the actions their clicks and menus
// raise (also to a handler that removes the bubble), the text's size, stickers named well and
// badly, and the links a text bubble opens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_dirs.h"
#include "file_util.h"
#include "im/im_account.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/message_text.h"
#include "im/user_service.h"
#include "im/session/bubbles/bubble_constants.h"
#include "im/session/bubbles/bubble_factory.h"
#include "im/session/bubbles/msg_bubble_notice.h"
#include "im/session/bubbles/msg_bubble_sticker.h"
#include "im/session/bubbles/msg_bubble_text.h"
#include "im/session/bubbles/msg_bubble_unknown.h"
#include "log_capture.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/testing/ui_test_input.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using nim_comp::MsgBubbleItem;
using nim_comp::MsgBubbleNotice;
using nim_comp::MsgBubbleSticker;
using nim_comp::MsgBubbleText;
using nim_comp::MsgBubbleUnknown;

constexpr char kMe[] = "me_account";
constexpr char kPeer[] = "peer_account";

std::string U8(const std::wstring& text) { return nbase::WideToUTF8(text); }

// With `mine` the sender is kMe, the account the fixture reports, which puts the bubble on the
// right. The time is fixed so that the time label can be compared with a formatted value.
nim::IMMessage Message(const std::string& id, bool mine, int type, const std::string& body,
                       const std::string& attach = "", int status = 0) {
  nim::IMMessage msg;
  msg.client_msg_id_ = id;
  msg.sender_accid_ = mine ? kMe : kPeer;
  msg.receiver_accid_ = mine ? kPeer : kMe;
  msg.type_ = static_cast<nim::NIMMessageType>(type);
  msg.content_ = body;
  msg.attach_ = attach;
  msg.status_ = static_cast<nim::NIMMsgLogStatus>(status);
  msg.sender_client_type_ = 4;
  msg.timetag_ = 1765000000000;
  return msg;
}

// The two names go in as they are, without JSON escaping, so a quote or a backslash in them would
// break the text. StickerAttach("ajmd", "ajmd001") gives
// {"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}}.
std::string StickerAttach(const std::string& catalog, const std::string& chartlet) {
  return R"({"type":3,"data":{"catalog":")" + catalog + R"(","chartlet":")" + chartlet + R"("}})";
}

class BubblesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be in place before any bubble is made, because the side of a message is judged
    // against this account.
    nim_comp::SetImAccountSource([] { return std::string(kMe); });
    window_ = shell_ui_test::OpenTestWindow(L"BubblesTest", L"BubblesTest");
    ASSERT_NE(window_, nullptr);
    window_->Resize(600, 700, false);
    list_ = new ui::ListBox;
    list_->SetName(L"msg_list");
    window_->GetRoot()->Add(list_);
    // One handler on the list hears the actions of all its bubbles: wParam carries the action's
    // code, lParam a second value that the tests expect to be 0.
    list_->AttachBubbledEvent(ui::kEventNotify, [this](ui::EventArgs* args) {
      actions_.push_back({args->pSender, static_cast<int>(args->wParam), static_cast<int>(args->lParam)});
      // The removal happens inside the bubble's own notification, while the code that raised it is
      // still running. That is the case a bubble has to survive without using its members
      // afterwards.
      if (remove_on_action_ && args->pSender) list_->Remove(args->pSender);
      return true;
    });
    window_->ArrangeNow();
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave its menu open; closed here, it can't be
    // found as the newest menu by the next test.
    if (ui::CMenuWnd* menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()) menu->DestroyWindow();
    window_->DestroyWindow();
    nim_comp::SetImAccountSource({});
  }

  // As the session box makes them.
  template <typename T>
  T* Add(const nim::IMMessage& msg) {
    auto* bubble = new T;
    // The side is worked out once from the message and used twice, for the skin and for
    // SetupControls; the two have to agree.
    const bool right = nim_comp::ShowsOnRight(msg);
    ui::GlobalManager::FillBox(bubble, right ? bubble_names::kBubbleRightSkin : bubble_names::kBubbleLeftSkin);
    list_->Add(bubble);
    bubble->SetupControls(right);
    bubble->BindMessage(msg);
    bubble->SetSessionId(kPeer);
    // Taken from the message, so a test that wants a team conversation has to set session_type_
    // before it calls Add.
    bubble->SetSessionType(msg.session_type_);
    bubble->ShowSenderName(false, "");
    bubble->ShowTimeLabel(true);
    // Lays the list out again at once, so that the caller can read positions and click on the
    // bubble straight away.
    window_->ArrangeNow();
    return bubble;
  }

  // The marks of the bubble that are shown.
  static std::vector<std::string> ShownMarks(MsgBubbleItem* bubble) {
    std::vector<std::string> shown;
    // Every mark has to exist in the skin, shown or not, and a missing one fails the test. A
    // notice bubble has none of them, so its test looks the names up itself.
    for (const wchar_t* name : bubble_names::kHiddenStatusMarks) {
      ui::Control* mark = bubble->FindSubControl(name);
      EXPECT_NE(mark, nullptr) << U8(name);
      if (mark && mark->IsVisible()) shown.push_back(U8(name));
    }
    return shown;
  }

  // The sender is kept for comparison only. Once remove_on_action_ has taken the bubble out of the
  // list, the pointer must not be followed.
  struct Action {
    ui::Control* sender;
    int code;
    int second;
    bool operator==(const Action&) const = default;
  };

  shell_ui_test::TestWindowEx* window_ = nullptr;
  ui::ListBox* list_ = nullptr;
  std::vector<Action> actions_;
  bool remove_on_action_ = false;
};

// Goes through three kinds on two sides, six bubbles that all stay in the same list, so the later
// ones are also checked with others above them.
TEST_F(BubblesTest, EachKindShowsItsContentOnItsSideWithAvatarAndTimeLabel) {
  struct Case {
    const char* what;
    bool mine;
    int kind;  // 0 text, 1 sticker, 2 unknown
  } cases[] = {
      {"text, mine", true, 0},    {"text, his", false, 0},    {"sticker, mine", true, 1},
      {"sticker, his", false, 1}, {"unknown, mine", true, 2}, {"unknown, his", false, 2},
  };
  // An installed sticker lies at res/stickers/<catalog>/<chartlet>.png under the module folder, so
  // the names sent as "ajmd" and "ajmd001" have to lead to this path.
  const std::wstring sticker = GetModuleDir() + L"res/stickers/ajmd/ajmd001.png";
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "cid" + std::to_string(++n);
    MsgBubbleItem* bubble = nullptr;
    if (c.kind == 0) {
      auto* text = Add<MsgBubbleText>(Message(id, c.mine, 0, "你好 Talvo"));
      ASSERT_NE(text->text_edit(), nullptr) << c.what;
      EXPECT_EQ(U8(text->text_edit()->GetText()), "你好 Talvo") << c.what;
      EXPECT_TRUE(text->text_edit()->IsReadOnly());
      bubble = text;
    } else if (c.kind == 1) {
      auto* shown = Add<MsgBubbleSticker>(Message(id, c.mine, 100, "[贴图]", StickerAttach("ajmd", "ajmd001")));
      ASSERT_NE(shown->content_box(), nullptr);
      EXPECT_EQ(U8(shown->content_box()->GetBkImage()), U8(sticker)) << c.what;
      bubble = shown;
    } else {
      // Type 5 has no bubble class of its own here, and even with an empty body the user is told
      // that the kind isn't supported.
      bubble = Add<MsgBubbleUnknown>(Message(id, c.mine, 5, ""));
      auto* label = dynamic_cast<ui::Label*>(bubble->FindSubControl(L"unknown_text"));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(U8(label->GetText()), "[暂不支持的消息类型]");
    }
    EXPECT_EQ(bubble->IsOnRight(), c.mine) << c.what;
    EXPECT_EQ(U8(bubble->GetName()), id) << c.what;
    EXPECT_EQ(bubble->GetBoundMessage().client_msg_id_, id);
    // The content stands on the bubble's side of the list, the avatar beyond it.
    ui::Control* content = bubble->FindSubControl(bubble_names::kBubbleBox);
    ui::Control* avatar = bubble->FindSubControl(bubble_names::kHeaderButton);
    ASSERT_TRUE(content && avatar);
    const ui::UiRect list = list_->GetPos();
    const ui::UiRect box = content->GetPos();
    EXPECT_GT(box.GetWidth(), 0) << c.what;
    EXPECT_GT(box.GetHeight(), 0) << c.what;
    // The short contents used here have to stay wholly in their own half. In a list from 0 to 600
    // the middle is 300: an own bubble starts right of it, a received one ends left of it.
    const int middle = (list.left + list.right) / 2;
    if (c.mine) {
      EXPECT_GT(box.left, middle) << c.what;
      EXPECT_GE(avatar->GetPos().left, box.right) << c.what;
    } else {
      EXPECT_LT(box.right, middle) << c.what;
      EXPECT_LE(avatar->GetPos().right, box.left) << c.what;
    }
    // Nobody's picture is cached here: the default one.
    EXPECT_EQ(U8(avatar->GetBkImage()), U8(GetModuleDir() + L"res/faces/default/default.png")) << c.what;
    auto* time = dynamic_cast<ui::Label*>(bubble->FindSubControl(bubble_names::kMsgTime));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->IsVisible());
    EXPECT_EQ(U8(time->GetText()), U8(nim_comp::FormatMessageTime(1765000000000, false)));
    bubble->ShowTimeLabel(false);
    EXPECT_FALSE(time->IsVisible());
    // Add turned the sender's name off, and toggling the time label must not bring it back.
    EXPECT_FALSE(bubble->FindSubControl(bubble_names::kSenderName)->IsVisible());
  }
}

TEST_F(BubblesTest, AStatusShowsItsOneMarkAndAReadMessageShowsNoneUntilToldAgain) {
  // Bound as already read, the message shows no receipt; the same status told through ShowStatus
  // does show it.
  auto* bubble = Add<MsgBubbleText>(Message("read", true, 0, "hi", "", 7));
  EXPECT_EQ(ShownMarks(bubble), std::vector<std::string>{});
  bubble->ShowStatus(7);
  EXPECT_EQ(ShownMarks(bubble), std::vector<std::string>{"status_receipt"});

  const std::pair<int, std::vector<std::string>> cases[] = {
      {3, {"status_send_failed"}}, {4, {"status_sending"}}, {5, {"status_resend"}}, {9, {"status_resend"}},
      {7, {"status_receipt"}},     {6, {}},                 {1, {}},              {10, {}},
  };
  // One bubble takes all the statuses in turn, so each step also proves that the mark before it
  // was hidden: 6 follows 7 and has to clear the receipt, and 9 follows 5 and keeps the resend
  // mark.
  for (const auto& [status, marks] : cases) {
    bubble->ShowStatus(status);
    EXPECT_EQ(ShownMarks(bubble), marks) << status;
    // The bound message is updated as well, also for statuses without a mark, such as 6, 1 and 10.
    EXPECT_EQ(static_cast<int>(bubble->GetBoundMessage().status_), status);
  }
  // Bound with another status, the mark shows at once.
  EXPECT_EQ(ShownMarks(Add<MsgBubbleSticker>(Message("s", true, 100, "", StickerAttach("ajmd", "ajmd002"), 4))),
            std::vector<std::string>{"status_sending"});
}

TEST_F(BubblesTest, ClicksOnTheMarksAndTheAvatarRaiseTheirActionsAndChangeNothing) {
  auto* bubble = Add<MsgBubbleText>(Message("c1", true, 0, "hello", "", 5));
  ui::Control* resend = bubble->FindSubControl(bubble_names::kStatusResend);
  ASSERT_TRUE(resend && resend->IsVisible());
  ui::testing::ClickControl(resend);
  ASSERT_EQ(actions_, (std::vector<Action>{{bubble, nim_comp::kBubbleActionResend, 0}}));
  EXPECT_TRUE(resend->IsVisible());
  // A click only reports the wish to resend. The status stays as it was, and so does the mark,
  // until the owner of the list calls ShowStatus.
  EXPECT_EQ(bubble->GetBoundMessage().status_, nim::kNIMMsgLogStatusSendFailed);

  ui::testing::ClickControl(bubble->FindSubControl(bubble_names::kHeaderButton));
  ui::Control* count = bubble->FindSubControl(bubble_names::kStatusReadCount);
  count->SetAttribute(L"text", L"1");
  count->SetVisible(true);  // no code shows it: a skin may
  // The count was hidden during the last layout and has no usable place until the list is arranged
  // again, which the click needs.
  window_->ArrangeNow();
  ui::testing::ClickControl(count);
  // A click elsewhere in the bubble raises nothing.
  ui::testing::ClickControl(bubble->FindSubControl(bubble_names::kMsgTime));
  ui::testing::ClickControl(bubble->text_edit());
  // The list is cumulative: the resend from the first click is still at its head, and the clicks
  // on the time and the text have added nothing.
  EXPECT_EQ(actions_, (std::vector<Action>{{bubble, nim_comp::kBubbleActionResend, 0},
                                           {bubble, nim_comp::kBubbleActionHeader, 0},
                                           {bubble, nim_comp::kBubbleActionReadCount, 0}}));
}

// Covers both ways an action is raised, directly by a click on a mark and through a menu. After
// each action the bubble's pointer is no longer used.
TEST_F(BubblesTest, ABubbleRemovedByItsOwnActionTouchesNothingOfItselfAfterwards) {
  remove_on_action_ = true;
  auto* first = Add<MsgBubbleText>(Message("gone1", true, 0, "resend me", "", 5));
  ui::testing::ClickControl(first->FindSubControl(bubble_names::kStatusResend));
  ASSERT_EQ(actions_.size(), 1u);
  EXPECT_EQ(list_->GetCount(), 0u);

  auto* second = Add<MsgBubbleText>(Message("gone2", false, 0, "delete me"));
  ui::testing::RightClickControl(second->text_edit());
  ui::CMenuWnd* menu = nullptr;
  // The lambda assigns `menu` and returns it, so the wait ends with the first menu found and
  // leaves it ready for use.
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()); }));
  ui::testing::ClickControl(menu->FindMenuItem(bubble_names::kMenuDelete));
  // The menu's choice may reach the bubble only after the click has returned, hence the wait for
  // the second action.
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return actions_.size() == 2; }));
  EXPECT_EQ(actions_[1].code, nim_comp::kBubbleActionDelete);
  EXPECT_EQ(list_->GetCount(), 0u);
}

TEST_F(BubblesTest, TheTextAndStickerMenusDeleteAndTheUnknownBubbleHasNone) {
  auto* text = Add<MsgBubbleText>(Message("t", false, 0, "menu"));
  auto* sticker = Add<MsgBubbleSticker>(Message("s", true, 100, "", StickerAttach("ajmd", "ajmd003")));
  auto* unknown = Add<MsgBubbleUnknown>(Message("u", false, 100, "", R"({"type":9})"));
  // Both controls are cast to the common base because a braced list in a range-for needs a single
  // element type.
  for (ui::Control* target : {static_cast<ui::Control*>(text->text_edit()), static_cast<ui::Control*>(sticker->content_box())}) {
    ui::testing::RightClickControl(target);
    ui::CMenuWnd* menu = nullptr;
    ASSERT_TRUE(shell_ui_test::RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()); }));
    ASSERT_NE(menu->FindMenuItem(bubble_names::kMenuDelete), nullptr);
    ui::testing::ClickControl(menu->FindMenuItem(bubble_names::kMenuDelete));
    // The next round looks for the newest menu again and would pick up the old one if it were
    // still open.
    ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !shell_ui_test::FindNewestWindow<ui::CMenuWnd>(); }));
  }
  EXPECT_EQ(actions_, (std::vector<Action>{{text, nim_comp::kBubbleActionDelete, 0},
                                           {sticker, nim_comp::kBubbleActionDelete, 0}}));
  ui::testing::RightClickControl(unknown->FindSubControl(L"unknown_text"));
  // An absent menu can't be waited for, so pending events are run first; without that the check
  // could pass before a menu had time to open.
  shell_ui_test::Flush();
  EXPECT_EQ(shell_ui_test::FindNewestWindow<ui::CMenuWnd>(), nullptr);
  EXPECT_EQ(list_->GetCount(), 3u);  // the bubble itself removes nothing
}

// Two things have to hold together: the conversation is a team's and the message is someone
// else's. The first two bubbles miss one condition each, and the third meets both.
TEST_F(BubblesTest, OnlyAReceivedTeamMessageOffersTheAvatarMenu) {
  nim::IMMessage team = Message("team", false, 0, "team text");
  team.session_type_ = nim::kNIMSessionTypeTeam;
  nim::IMMessage own_team = Message("own_team", true, 0, "mine");
  own_team.session_type_ = nim::kNIMSessionTypeTeam;
  auto* p2p = Add<MsgBubbleText>(Message("p2p", false, 0, "one to one"));
  auto* mine = Add<MsgBubbleText>(own_team);
  for (MsgBubbleItem* bubble : {static_cast<MsgBubbleItem*>(p2p), static_cast<MsgBubbleItem*>(mine)}) {
    ui::testing::RightClickControl(bubble->FindSubControl(bubble_names::kHeaderButton));
    shell_ui_test::Flush();
    EXPECT_EQ(shell_ui_test::FindNewestWindow<ui::CMenuWnd>(), nullptr) << U8(bubble->GetName());
  }
  // Added only after the two checks for no menu, so the menu found below can only come from this
  // bubble.
  auto* received = Add<MsgBubbleText>(team);
  ui::testing::RightClickControl(received->FindSubControl(bubble_names::kHeaderButton));
  ui::CMenuWnd* menu = nullptr;
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()); }));
  ui::MenuElement* at = menu->FindMenuItem(bubble_names::kMenuAtTa);
  ASSERT_NE(at, nullptr);
  EXPECT_TRUE(at->IsVisible());
  ui::testing::ClickControl(at);
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !actions_.empty(); }));
  EXPECT_EQ(actions_, (std::vector<Action>{{received, nim_comp::kBubbleActionAtTa, 0}}));
}

TEST_F(BubblesTest, TextIsSizedToItsCharactersSpacesIncludedWithinTheListLessTheRowsRest) {
  auto* empty = Add<MsgBubbleText>(Message("empty", true, 0, ""));
  // An empty text still gets a size of 10 by 20, both as the fixed size asked for and as the size
  // after layout, so the bubble doesn't collapse.
  EXPECT_EQ(empty->text_edit()->GetFixedWidth(), 10);
  EXPECT_EQ(empty->text_edit()->GetFixedHeight(), 20);
  EXPECT_EQ(empty->text_edit()->GetPos().GetWidth(), 10);
  EXPECT_EQ(empty->text_edit()->GetPos().GetHeight(), 20);

  auto* spaces = Add<MsgBubbleText>(Message("spaces", true, 0, "          "));
  auto* marks = Add<MsgBubbleText>(Message("marks", true, 0, "!!!!!!!!!!"));
  auto* one = Add<MsgBubbleText>(Message("one", true, 0, "!"));
  // Ten spaces have to be as wide as ten exclamation marks, and more than three times as wide as
  // one; trimming the spaces while measuring would fail both.
  EXPECT_EQ(spaces->text_edit()->GetPos().GetWidth(), marks->text_edit()->GetPos().GetWidth());
  EXPECT_GT(spaces->text_edit()->GetPos().GetWidth(), one->text_edit()->GetPos().GetWidth() * 3);
  // Measured on a copy: the shown text keeps its spaces.
  EXPECT_EQ(U8(spaces->text_edit()->GetText()), "          ");
  EXPECT_EQ(spaces->text_edit()->GetPos().GetHeight(), marks->text_edit()->GetPos().GetHeight());

  // A long text wraps within the list's width less 200 and shows all of its lines.
  std::string words;
  // Sixty times "word " makes 300 characters, far too many for one line of this list.
  for (int i = 0; i < 60; ++i) words += "word ";
  auto* wide = Add<MsgBubbleText>(Message("wide", false, 0, words));
  const int list_width = list_->GetPos().GetWidth();
  EXPECT_LE(wide->text_edit()->GetPos().GetWidth(), list_width - 200);
  // The lower bound keeps the wrap from being needlessly narrow. For a list 600 wide the text may
  // be at most 400 and has to be more than 300.
  EXPECT_GT(wide->text_edit()->GetPos().GetWidth(), list_width - 300);
  EXPECT_GT(wide->text_edit()->GetPos().GetHeight(), 2 * marks->text_edit()->GetPos().GetHeight());
  // The height has to be the one needed at the final width; a height measured for another width
  // would cut lines off or leave a gap.
  EXPECT_EQ(wide->text_edit()->GetPos().GetHeight(), wide->text_edit()->GetNaturalHeight(wide->text_edit()->GetPos().GetWidth()));
  ui::UiSize measured;
  EXPECT_TRUE(wide->MeasureText(300, &measured));
  EXPECT_FALSE(wide->has_emoji());
}

// A sticker without a usable picture keeps its bubble, with no image, and leaves one log line that
// quotes the attachment.
TEST_F(BubblesTest, AStickerNamingNoInstalledPictureShowsNoneAndIsLogged) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "log.txt");
  const std::string module_dir = U8(GetModuleDir());
  // Pictures that exist outside the sticker folder.
  ASSERT_TRUE(std::filesystem::exists(module_dir + "res/emoji/chat_1f642.png"));
  // The first six are broken or wrongly shaped attachments, the next two name files that don't
  // exist, and the following four point out of the sticker folder. For example ".." with
  // "emoji/chat_1f642" would lead from res/stickers to res/emoji/chat_1f642.png, which was just
  // shown to exist, so a missing file can't be the reason for refusing it.
  const std::string bad[] = {
      "not json",
      "",
      R"([{"type":3}])",
      R"({"type":4,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})",
      R"({"type":3,"data":"ajmd"})",
      R"({"type":3})",
      StickerAttach("ajmd", "no_such_sticker"),
      StickerAttach("no_such_set", "ajmd001"),
      StickerAttach("..", "emoji/chat_1f642"),
      StickerAttach("../emoji", "chat_1f642"),
      StickerAttach(module_dir + "res/emoji", "chat_1f642"),
      StickerAttach("ajmd", "../../emoji/chat_1f642"),
      R"({"type":3,"data":{"catalog":["ajmd"],"chartlet":{"x":1}}})",
  };
  int n = 0;
  for (const std::string& attach : bad) {
    auto* bubble = Add<MsgBubbleSticker>(Message("bad" + std::to_string(++n), false, 100, "", attach));
    EXPECT_EQ(U8(bubble->content_box()->GetBkImage()), "") << attach;
    // The line end belongs to the searched text: for the empty attachment, the words alone would
    // also match the lines of all the others.
    EXPECT_EQ(log.Count("parse location msg attach fail: " + attach + "\r\n"), 1) << attach;
  }
  EXPECT_EQ(list_->GetCount(), std::size(bad));
}

TEST_F(BubblesTest, ATipIsANoticeAcrossTheRowWithoutAvatarMarksOrMenu) {
  auto* tip = Add<MsgBubbleNotice>(Message("tip", true, 10, "消息已发出，但被对方拒收了", "", 10));
  auto* text = dynamic_cast<ui::Label*>(tip->FindSubControl(bubble_names::kNoticeText));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(U8(text->GetText()), "消息已发出，但被对方拒收了");
  EXPECT_EQ(tip->FindSubControl(bubble_names::kHeaderButton), nullptr);
  EXPECT_EQ(tip->FindSubControl(L"unknown_text"), nullptr);
  // A notice has no marks to show, yet it accepts a status and stores it in its message like the
  // other bubbles.
  tip->ShowStatus(7);
  EXPECT_EQ(tip->GetBoundMessage().status_, nim::kNIMMsgLogStatusReceipt);
  for (const wchar_t* name : bubble_names::kHiddenStatusMarks) EXPECT_EQ(tip->FindSubControl(name), nullptr);
  // Centred in the list.
  const ui::UiRect list = list_->GetPos();
  const ui::UiRect box = text->GetPos();
  // Compares the two centres and allows less than 20 pixels between them, so rounding or a small
  // margin doesn't fail the test.
  EXPECT_LT(std::abs((box.left + box.right) / 2 - (list.left + list.right) / 2), 20);
  EXPECT_TRUE(tip->FindSubControl(bubble_names::kMsgTime)->IsVisible());
  ui::testing::RightClickControl(text);
  ui::testing::ClickControl(text);
  shell_ui_test::Flush();
  EXPECT_EQ(shell_ui_test::FindNewestWindow<ui::CMenuWnd>(), nullptr);
  EXPECT_TRUE(actions_.empty());

  // A notice without text falls back to the same words that an unknown message shows, so the row
  // is never blank.
  auto* empty = Add<MsgBubbleNotice>(Message("tip2", false, 10, ""));
  EXPECT_EQ(U8(dynamic_cast<ui::Label*>(empty->FindSubControl(bubble_names::kNoticeText))->GetText()),
            "[暂不支持的消息类型]");
}

TEST(BubbleFactoryTest, EachKindOfMessageGetsItsClass) {
  // The factory hands over a bare pointer that the caller owns, here held by a unique_ptr. The
  // temporary lives until the end of each check, so the pointer from get() stays valid for the
  // cast.
  const auto made = [](int type, const std::string& attach) {
    return std::unique_ptr<MsgBubbleItem>(nim_comp::CreateBubbleFor(Message("m", false, type, "x", attach)));
  };
  EXPECT_NE(dynamic_cast<MsgBubbleText*>(made(0, "").get()), nullptr);
  EXPECT_NE(dynamic_cast<MsgBubbleSticker*>(made(100, StickerAttach("ajmd", "ajmd001")).get()), nullptr);
  EXPECT_NE(dynamic_cast<MsgBubbleNotice*>(made(10, "").get()), nullptr) << "a tip is a notice";
  // Type 100 alone doesn't decide the class: the attachment's own type does, 3 for a sticker and 9
  // for one that isn't known.
  EXPECT_NE(dynamic_cast<MsgBubbleUnknown*>(made(100, R"({"type":9})").get()), nullptr);
  EXPECT_NE(dynamic_cast<MsgBubbleUnknown*>(made(5, "").get()), nullptr);
  // An attachment that can't be parsed gives no bubble at all, so a caller has to be ready for
  // null.
  EXPECT_EQ(made(100, "not json"), nullptr);
}

TEST_F(BubblesTest, TheSendersNameAndAvatarComeFromTheExtensionOnlyWhenTheyAreTexts) {
  struct Case {
    const char* sender;
    const char* ext;
    bool stored;
  } cases[] = {
      {"ext_good", R"({"name":"小明","avatar":"https://talvo.example/p/a.png"})", true},
      {"ext_name_object", R"({"name":{"a":1},"avatar":"https://talvo.example/p/b.png"})", false},
      {"ext_avatar_list", R"({"name":"Bob","avatar":["https://talvo.example/p/c.png"]})", false},
      {"ext_no_name", R"({"avatar":"https://talvo.example/p/d.png"})", false},
      {"ext_text", R"("name")", false},
      {"ext_list", R"([1,2])", false},
  };
  for (const Case& c : cases) {
    nim::IMMessage msg = Message(std::string("m_") + c.sender, false, 0, "hi");
    // Each case has a sender of its own, because the cards are kept in a shared service: with a
    // repeated sender, a card stored by an earlier case would be found again.
    msg.sender_accid_ = c.sender;
    ASSERT_TRUE(nim_comp::ParseJsonText(c.ext, msg.msg_setting_.server_ext_)) << c.ext;
    auto* bubble = Add<MsgBubbleText>(msg);
    // The default picture is expected even for the good extension, since storing an avatar's
    // address doesn't put its picture on the bubble at once.
    EXPECT_EQ(U8(bubble->FindSubControl(bubble_names::kHeaderButton)->GetBkImage()),
              U8(GetModuleDir() + L"res/faces/default/default.png")) << c.sender;
    nim::UserNameCard card;
    // One part of the wrong type spoils the whole card: a proper name beside an avatar given as a
    // list stores nothing.
    EXPECT_EQ(nim_comp::UserService::GetInstance()->GetUserInfo(c.sender, &card), c.stored) << c.sender;
    if (c.stored) EXPECT_EQ(card.GetName(), "小明");
  }
}

// Lets the program start its opener for real, but has the name xdg-open found in a temporary
// folder first, so no browser starts and the addresses can be read back from a file.
class LinkOpenerTest : public BubblesTest {
 protected:
  // An opener on the PATH that writes each address it is given into a file.
  void SetUp() override {
    BubblesTest::SetUp();
    opened_ = bin_.path() + "opened.txt";
    const std::string script = bin_.path() + "xdg-open";
    // Appends one line for each call, so the file shows how often the opener ran and in what
    // order.
    talvo_test::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_ + "'\n");
    ::chmod(script.c_str(), 0755);
    // The script's folder comes first so that it wins over an installed xdg-open; the system
    // folders stay for the tools it may need.
    path_.emplace("PATH", (bin_.path() + ":/usr/bin:/bin").c_str());
  }
  std::string Opened() const { return talvo_test::ReadFile(opened_); }

  ScopedTempDir bin_;
  std::string opened_;
  // Optional because the value is known only once the script has been written. Declared after
  // bin_, it is destroyed before the folder it points to.
  std::optional<ScopedEnv> path_;
};

TEST_F(LinkOpenerTest, ALinkOpensInTheBrowserOnlyForWebAddresses) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "log.txt");
  auto* bubble = Add<MsgBubbleText>(Message("links", false, 0, "看 https://example.com/a?b=1 和 file:///etc/passwd"));
  ui::RichEdit* edit = bubble->text_edit();
  // The refused addresses go first: the wait below asks for exactly one line in the file, so an
  // opened one would show up there.
  edit->OnNativeLinkClick(L"file:///etc/passwd");
  edit->OnNativeLinkClick(L"javascript:alert(1)");
  edit->OnNativeLinkClick(L"https://example.com/a?b=1");
  // The opener runs as a process of its own, so its output is waited for. The second web address
  // is clicked only afterwards, which fixes the order of the lines.
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return Opened() == "https://example.com/a?b=1\n"; },
                                      std::chrono::seconds(20)))
      << Opened();
  edit->OnNativeLinkClick(L"http://example.org/");
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return Opened() == "https://example.com/a?b=1\nhttp://example.org/\n"; },
                                      std::chrono::seconds(20)))
      << Opened();
  EXPECT_EQ(log.Count("bubble link not opened: file:///etc/passwd"), 1);
  EXPECT_EQ(log.Count("bubble link not opened: javascript:alert(1)"), 1);
}

}  // namespace
