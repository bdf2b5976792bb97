// Private chat's emoji picker on the real toolkit (offscreen) with the program's emoji table
// and sticker sets: a pick runs its callback before the close callback, a sticker page is
// filled on its first selection only, a lost focus (a click outside) closes it once, and the
// room's panel and this picker never find each other in the window registry.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_dirs.h"
#include "im/richtext/emoji_form.h"
#include "im/richtext/emoji_table.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/ui/window/window_messages.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using shell_ui_test::RunUntil;
namespace names = nim_comp::emoji_form_names;

nim_comp::EmojiForm* Picker() {
  return dynamic_cast<nim_comp::EmojiForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(names::kClassName, names::kWindowId));
}

// With TALVO_SHOTS_DIR set (run under Xvfb with QT_QPA_PLATFORM=xcb to look at it), the
// picker as drawn, into that folder.
void Shot(ui::Window* window, const std::string& name) {
  const char* dir = std::getenv("TALVO_SHOTS_DIR");
  if (!dir) return;
  ui::internal::WindowClientWidget(window)->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

class EmojiPickerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nim_comp::LoadEmojiTable(); }
  void TearDown() override {
    if (nim_comp::EmojiForm* picker = Picker()) picker->DestroyWindow();
    EXPECT_TRUE(RunUntil([] { return Picker() == nullptr; }));
  }

  nim_comp::EmojiForm* Open(bool emoji_only = false, ui::WindowHandle owner = 0, ui::UiPoint pos = {40, 40}) {
    auto* picker = new nim_comp::EmojiForm();
    picker->Popup(
        emoji_only, pos, [this](const std::wstring& tag) { events_.push_back(L"emoji " + tag); },
        [this](const std::wstring& set, const std::wstring& name) { events_.push_back(L"sticker " + set + L" " + name); },
        [this] { events_.push_back(L"close"); }, owner);
    EXPECT_EQ(Picker(), picker);
    if (picker) picker->ArrangeNow();
    return picker;
  }
  static ui::Box* Box(ui::Window* window, const wchar_t* name) {
    return dynamic_cast<ui::Box*>(window->FindControl(name));
  }

  std::vector<std::wstring> events_;
};

TEST_F(EmojiPickerTest, AnEmojiPickRunsItsCallbackWithTheTagThenTheCloseCallback) {
  nim_comp::EmojiForm* picker = Open();
  ASSERT_NE(picker, nullptr);
  ui::Box* grid = Box(picker, names::kEmojiGrid);
  ASSERT_NE(grid, nullptr);
  const auto& emoji = nim_comp::GetEmojiList();
  ASSERT_EQ(grid->GetCount(), emoji.size());
  ASSERT_GT(emoji.size(), 2u);
  auto* second = dynamic_cast<ui::Box*>(grid->GetItemAt(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(L"[" + second->GetToolTipText() + L"]", emoji[1].tag);
  ui::Control* picture = second->FindSubControl(names::kEmojiPicture);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetBkImage(), emoji[1].path);
  EXPECT_TRUE(std::filesystem::is_regular_file(nbase::WideToUTF8(emoji[1].path)));
  EXPECT_TRUE(picker->FindControl(names::kStickerArea)->IsVisible());
  Shot(picker, "picker_emoji");

  ui::testing::ClickControl(second);
  ASSERT_TRUE(RunUntil([&] { return events_.size() >= 2 && Picker() == nullptr; }, std::chrono::seconds(30)));
  EXPECT_EQ(events_, (std::vector<std::wstring>{L"emoji " + emoji[1].tag, L"close"}));
}

TEST_F(EmojiPickerTest, AStickerPageIsFilledOnItsFirstSelectionAndAPickNamesSetAndPicture) {
  nim_comp::EmojiForm* picker = Open();
  ASSERT_NE(picker, nullptr);
  auto* option = dynamic_cast<ui::Option*>(picker->FindControl(L"sticker_op_ajmd"));
  auto* emoji_option = dynamic_cast<ui::Option*>(picker->FindControl(names::kEmojiOption));
  ui::Box* page = Box(picker, L"sticker_ajmd");
  ASSERT_TRUE(option && emoji_option && page);
  EXPECT_EQ(page->GetCount(), 0u);
  option->Selected(true, true);
  ASSERT_EQ(page->GetCount(), 16u);
  EXPECT_EQ(page->GetDataID(), L"ajmd");
  EXPECT_EQ(option->GetDataID(), L"");
  emoji_option->Selected(true, true);
  option->Selected(true, true);
  EXPECT_EQ(page->GetCount(), 16u);
  for (size_t i : {size_t{0}, size_t{15}}) {
    auto* item = dynamic_cast<ui::Box*>(page->GetItemAt(i));
    ASSERT_NE(item, nullptr);
    const std::wstring name = i == 0 ? L"ajmd001" : L"ajmd016";
    EXPECT_EQ(item->GetDataID(), name);
    const std::wstring path = item->FindSubControl(names::kStickerPicture)->GetBkImage();
    EXPECT_EQ(path, GetModuleDir() + L"res/stickers/ajmd/" + name + L".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(nbase::WideToUTF8(path)));
  }
  picker->ArrangeNow();
  Shot(picker, "picker_sticker_ajmd");
  ui::testing::ClickControl(page->GetItemAt(2));
  ASSERT_TRUE(RunUntil([&] { return events_.size() >= 2 && Picker() == nullptr; }, std::chrono::seconds(30)));
  EXPECT_EQ(events_, (std::vector<std::wstring>{L"sticker ajmd ajmd003", L"close"}));
}

TEST_F(EmojiPickerTest, OptionDataOtherThanAPositiveCountFillsNothing) {
  for (const wchar_t* data : {L"", L"0", L"-3", L"abc", L"3x", L"1000"}) {
    EXPECT_EQ(nim_comp::StickerCountOf(data), 0) << nbase::WideToUTF8(data);
  }
  EXPECT_EQ(nim_comp::StickerCountOf(L"3"), 3);
  EXPECT_EQ(nim_comp::StickerName(L"face", 7), L"face007");
  EXPECT_EQ(nim_comp::StickerName(L"猫", 12), L"猫012");
  nim_comp::EmojiForm* picker = Open();
  ASSERT_NE(picker, nullptr);
  auto* option = dynamic_cast<ui::Option*>(picker->FindControl(L"sticker_op_face"));
  ASSERT_NE(option, nullptr);
  option->SetDataID(L"-3");
  option->Selected(true, true);
  EXPECT_EQ(Box(picker, L"sticker_face")->GetCount(), 0u);
}

TEST_F(EmojiPickerTest, LosingTheFocusClosesItOnceAndLaterClicksAreIgnored) {
  auto* other = shell_ui_test::OpenTestWindow(L"EmojiPickerTestOwner", L"EmojiPickerTestOwner");
  ASSERT_NE(other, nullptr);
  nim_comp::EmojiForm* picker = Open(true);
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->FindControl(names::kStickerArea)->IsVisible());
  ASSERT_TRUE(RunUntil([&] { return picker->IsClosing() || ui::IsWindowVisible(picker->GetHWND()); }));
  // Another window of the program comes to the front: the picker loses the focus.
  other->SetForeground();
  ASSERT_TRUE(RunUntil([&] { return Picker() == nullptr; }, std::chrono::seconds(30)));
  shell_ui_test::Flush();
  EXPECT_EQ(events_, std::vector<std::wstring>{L"close"});
  other->DestroyWindow();

  // A lost focus, another and Escape while closing: one close, and a click then picks nothing.
  picker = Open();
  ASSERT_NE(picker, nullptr);
  events_.clear();
  picker->HandleMessage(ui::WM_KILLFOCUS, 0, 0);
  picker->HandleMessage(ui::WM_KILLFOCUS, 0, 0);
  EXPECT_TRUE(picker->IsClosing());
  ui::Box* grid = Box(picker, names::kEmojiGrid);
  ui::EventArgs click;
  click.Type = ui::kEventClick;
  click.pSender = grid->GetItemAt(0);
  grid->GetItemAt(0)->HandleMessageTemplate(click);
  picker->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
  ASSERT_TRUE(RunUntil([&] { return Picker() == nullptr; }, std::chrono::seconds(30)));
  shell_ui_test::Flush();
  EXPECT_EQ(events_, std::vector<std::wstring>{L"close"});
}

TEST_F(EmojiPickerTest, OpenedByAWindowItIsThatWindowsPopUpAtThePointGiven) {
  auto* owner = shell_ui_test::OpenTestWindow(L"EmojiPickerTestOwner", L"EmojiPickerTestOwner");
  ASSERT_NE(owner, nullptr);
  owner->SetPos(ui::UiRect{300, 420, 300 + 460, 420 + 360});
  // As a conversation window places it: 150 left of and 350 above its button.
  const ui::UiPoint button{190, 380};
  const ui::UiPoint pos = owner->ClientToScreen(ui::UiPoint{button.x - 150, button.y - 350});
  nim_comp::EmojiForm* picker = Open(false, owner->GetHWND(), pos);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(ui::GetWindowOwner(picker->GetHWND()), owner->GetHWND());
  // The window system is told whose pop-up it is, so it can place it by its owner.
  QWidget* top = ui::internal::WindowClientWidget(picker)->window();
  QWidget* owner_top = ui::internal::WindowClientWidget(owner)->window();
  ASSERT_NE(top->windowHandle(), nullptr);
  EXPECT_EQ(top->windowHandle()->transientParent(), owner_top->windowHandle());
  const ui::UiRect rect = picker->GetWindowRect();
  EXPECT_EQ(rect.left, pos.x);
  EXPECT_EQ(rect.top, pos.y);
  EXPECT_EQ(pos.x, owner->GetWindowRect().left + 40) << "relative to the owner";

  // The owner going destroys the picker with it, as an owned window goes: no close is told
  // to an opener that is gone.
  owner->DestroyWindow();
  ASSERT_TRUE(RunUntil([&] { return Picker() == nullptr; }, std::chrono::seconds(30)));
  shell_ui_test::Flush();
  EXPECT_EQ(events_, std::vector<std::wstring>{});
}

TEST_F(EmojiPickerTest, TheRoomsPanelAndThisPickerNeverFindEachOther) {
  // The room's panel registers under the class and id "EmojiForm".
  auto* room_panel = shell_ui_test::OpenTestWindow(names::kClassName, names::kClassName);
  ASSERT_NE(room_panel, nullptr);
  nim_comp::EmojiForm* picker = Open();
  ASSERT_NE(picker, nullptr);
  auto* registry = nim_comp::WindowsManager::GetInstance();
  EXPECT_EQ(registry->GetWindow(names::kClassName, names::kClassName), room_panel);
  EXPECT_EQ(registry->GetWindow(names::kClassName, names::kWindowId), picker);
  room_panel->DestroyWindow();
  EXPECT_EQ(Picker(), picker);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  shell_ui_test::StartUiEnvironment();
  const int result = RUN_ALL_TESTS();
  shell_ui_test::StopUiEnvironment();
  return result;
}
