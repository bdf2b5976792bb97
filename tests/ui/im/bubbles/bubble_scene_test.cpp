// A conversation's worth of bubbles in one window (offscreen): every kind on both sides with
// each mark, faces and a link, laid out without clipping; the window's picture is written to
// the test's folder, or to TALVO_BUBBLE_SHOTS when set, to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "im/im_account.h"
#include "im/richtext/emoji_table.h"
#include "im/session/bubbles/bubble_constants.h"
#include "im/session/bubbles/msg_bubble_notice.h"
#include "im/session/bubbles/msg_bubble_sticker.h"
#include "im/session/bubbles/msg_bubble_text.h"
#include "im/session/bubbles/msg_bubble_unknown.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "scoped_temp_dir.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

// Builds ten messages from a table, puts each in a bubble of the matching class inside one list,
// and checks the finished layout as a whole. Each row passes through SceneMessage, then through
// the fill, add, set up and bind steps, and all geometry is read only after a single ArrangeNow
// and Flush. The account source is process-wide, so the test sets it before the first bubble and
// clears it at the end. The last part grabs the Qt widget behind the window and saves it as a
// picture.
constexpr char kSceneMe[] = "scene_me";
constexpr char kScenePeer[] = "scene_peer";

// Sender and receiver swap with `mine`: a message from kSceneMe counts as the account's own and
// stands on the right. Type and status come in as plain numbers and are cast here, so the table
// can hold them as ints.
nim::IMMessage SceneMessage(const std::string& id, bool mine, int type, const std::string& body,
                            const std::string& attach, int status, int64_t time) {
  nim::IMMessage msg;
  msg.client_msg_id_ = id;
  msg.sender_accid_ = mine ? kSceneMe : kScenePeer;
  msg.receiver_accid_ = mine ? kScenePeer : kSceneMe;
  msg.type_ = static_cast<nim::NIMMessageType>(type);
  msg.content_ = body;
  msg.attach_ = attach;
  msg.status_ = static_cast<nim::NIMMsgLogStatus>(status);
  msg.sender_client_type_ = 4;
  msg.timetag_ = time;
  return msg;
}

TEST(BubbleSceneTest, EveryKindAndMarkIsLaidOutWholeInOneConversation) {
  nim_comp::SetImAccountSource([] { return std::string(kSceneMe); });
  nim_comp::LoadEmojiTable();
  auto* window = shell_ui_test::OpenTestWindow(L"BubbleScene", L"BubbleScene");
  ASSERT_NE(window, nullptr);
  // The height has to hold all ten rows, because the loop below expects every bubble's bottom
  // inside the list. A row added to the table may need a taller window.
  window->Resize(560, 1000, false);
  auto* list = new ui::ListBox;
  list->SetAttribute(L"bkcolor", L"white");
  auto* content = dynamic_cast<ui::Box*>(window->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  content->Add(list);

  const int64_t time = 1765000000000;
  const std::string sticker = R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})";
  struct Row {
    int kind;  // 0 text, 1 sticker, 2 unknown, 3 notice
    bool mine;
    std::string body;
    std::string attach;
    int status;
    bool time_label;
  } rows[] = {
      {0, false, "你好呀[微笑] 周末一起开黑吗？链接在这里 https://example.com/room/8001", "", 0, true},
      {0, true, "好啊[大笑][哈哈]", "", 7, false},
      {0, true, "正在发送的消息", "", 4, false},
      {0, true, "发送失败，点红色标记重发", "", 5, false},
      {0, true, "被拒收的消息", "", 3, false},
      {3, true, "消息已发出，但被对方拒收了", "", 10, false},
      {1, false, "[贴图]", sticker, 0, true},
      {1, true, "[贴图]", R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd002"}})", 6, false},
      {2, false, "", R"({"type":9})", 0, false},
      {0, false, "一段很长的文字，用来看换行：" + std::string(8, ' ') + "中间有空格，末尾也有空格   ", "", 0, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    nim_comp::MsgBubbleItem* bubble = nullptr;
    if (row.kind == 0) bubble = new nim_comp::MsgBubbleText;
    else if (row.kind == 1) bubble = new nim_comp::MsgBubbleSticker;
    else if (row.kind == 2) bubble = new nim_comp::MsgBubbleUnknown;
    else bubble = new nim_comp::MsgBubbleNotice;
    ++n;
    // Kind 3 becomes type 10, kind 0 type 0, and kinds 1 and 2 both type 100, told apart only by
    // their attachment. Ids run from scene1 to scene10, and the times lie 1000 apart.
    const nim::IMMessage msg = SceneMessage("scene" + std::to_string(n), row.mine, row.kind == 3 ? 10 : row.kind == 0 ? 0 : 100,
                                            row.body, row.attach, row.status, time + n * 1000);
    const bool right = nim_comp::ShowsOnRight(msg);
    ui::GlobalManager::FillBox(bubble, right ? bubble_names::kBubbleRightSkin : bubble_names::kBubbleLeftSkin);
    list->Add(bubble);
    bubble->SetupControls(right);
    bubble->BindMessage(msg);
    bubble->ShowSenderName(false, "");
    bubble->ShowTimeLabel(row.time_label);
    // Binding a message whose status is already 7 shows no mark; only a later ShowStatus(7) brings
    // up the receipt, so the picture needs this extra call.
    if (row.status == 7) bubble->ShowStatus(7);
  }
  window->ArrangeNow();
  shell_ui_test::Flush();

  // Nothing is cut: every text bubble's edit shows its whole text inside the list.
  const ui::UiRect area = list->GetPos();
  // The index printed on failure counts from 0 while the ids count from 1, so a failure at 3
  // concerns the bubble of scene4.
  for (size_t i = 0; i < list->GetCount(); ++i) {
    auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(list->GetItemAt(i));
    ASSERT_NE(bubble, nullptr);
    const ui::UiRect pos = bubble->GetPos();
    EXPECT_GE(pos.left, area.left) << i;
    EXPECT_LE(pos.right, area.right) << i;
    EXPECT_LE(pos.bottom, area.bottom) << i << ": the whole conversation is in view";
    if (auto* text = dynamic_cast<nim_comp::MsgBubbleText*>(bubble)) {
      const ui::UiRect edit = text->text_edit()->GetPos();
      // An edit lower than the height its text needs at the laid-out width would cut off its last
      // lines.
      EXPECT_GE(edit.GetHeight(), text->text_edit()->GetNaturalHeight(edit.GetWidth())) << i;
      EXPECT_LE(edit.right, area.right) << i;
      EXPECT_GE(edit.left, area.left) << i;
    }
  }

  QWidget* top = nullptr;
  // The Qt widget is found by its object name, which has to equal the name given to
  // OpenTestWindow.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("BubbleScene")) top = widget;
  }
  ASSERT_NE(top, nullptr);
  const QImage picture = top->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.width(), 500);
  ScopedTempDir dir;
  const char* shots = std::getenv("TALVO_BUBBLE_SHOTS");
  // An empty variable counts as unset. The slash is added only to the variable's folder, since the
  // temporary folder's path is joined to file names as it stands.
  const std::string path = (shots && *shots ? std::string(shots) + "/" : dir.path()) + "bubbles.png";
  EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;

  window->DestroyWindow();
  nim_comp::SetImAccountSource({});
}

}  // namespace
