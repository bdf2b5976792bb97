// The create-room and room edit windows offscreen, without a service: the create window's
// options from a template reply (closed ones disabled, 声优 last, a pick enabling create),
// its name cut to 40 cells and prefilled from the setting, a refused reply leaving no option,
// Escape closing it; the edit window opened from the room window's "btn_switch_room" with the
// room's notice and password, its save rule while typing, a failed save toasting and keeping
// everything, Escape not closing it, a second open raising the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/toast.h"
#include "app/config/settings.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tile_box.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/dialogs/create_audio_ruzerazo_form.h"
#include "ruzerazo/dialogs/edit_ruzerazo.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ruzerazo/room_window_fixture.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_create_edit_test {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;
using TemplateOption = ui::OptionTemplate<ui::Control>;

template <class T>
T* Open() {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(T::kClassName, T::kClassName));
}

template <class T>
T* Find(nim_comp::WindowEx* window, const wchar_t* name) {
  return dynamic_cast<T*>(window->FindControl(name));
}

// Backspace at the end of the edit's text.
void DeleteLast(ui::RichEdit* edit) {
  const long length = edit->GetTextLength();
  edit->SetSel(length, length);
  ui::testing::SendKeyTo(edit, ui::VK_BACK);
}

std::string Envelope(const std::string& result) { return R"({"code":"8000","msg":"ok","result":)" + result + "}"; }

class RoomCreateEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = room_window_fixture::kMe;
    account.nickname = "阿澈";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
  }
  void TearDown() override {
    if (auto* f = Open<CreateAudioRuzeRazoForm>()) f->Close(1);
    if (auto* f = Open<EditRuzeRazo>()) f->Close(1);
    if (room_window_fixture::RoomWindow()) room_window_fixture::RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] {
      return !Open<CreateAudioRuzeRazoForm>() && !Open<EditRuzeRazo>() && !room_window_fixture::RoomWindow();
    }));
    for (auto* t = FindNewestWindow<nim_comp::Toast>(); t; t = FindNewestWindow<nim_comp::Toast>()) t->DestroyWindow();
    SetRoomDialogs(nullptr);
    SetToastPresenter(nullptr);
  }
  // "text:enabled:selected" per option of the create window.
  static std::string Options(CreateAudioRuzeRazoForm* form) {
    std::string shown;
    auto* tiles = Find<ui::TileBox>(form, L"tile_tag");
    for (size_t i = 0; tiles && i < tiles->GetCount(); ++i) {
      auto* box = dynamic_cast<ui::Box*>(tiles->GetItemAt(i));
      auto* option = box ? dynamic_cast<TemplateOption*>(box->FindSubControl(L"tag_ctrl")) : nullptr;
      if (!option) continue;
      shown += nbase::WideToUTF8(option->GetText()) + ":" + (option->IsEnabled() ? "1" : "0") + ":" +
               (option->IsSelected() ? "1" : "0") + " ";
    }
    return shown;
  }
  static TemplateOption* OptionAt(CreateAudioRuzeRazoForm* form, size_t index) {
    auto* box = dynamic_cast<ui::Box*>(Find<ui::TileBox>(form, L"tile_tag")->GetItemAt(index));
    return dynamic_cast<TemplateOption*>(box->FindSubControl(L"tag_ctrl"));
  }
  bool Toasted(const std::wstring& text) { return std::count(toasts_.begin(), toasts_.end(), text) > 0; }

  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  std::vector<std::wstring> toasts_;
};

TEST_F(RoomCreateEditTest, TheCreateWindowOffersTheTemplatesAndCreatesOnlyWithAnOpenOneChosen) {
  ScopedTempDir config;
  SetUserConfigDir(nbase::UTF8ToWide(config.path()));
  WriteUserConfig(L"room_title", L"阿澈的房间");
  CreateAudioRuzeRazoForm* form = CreateAudioRuzeRazoForm::ShowForm(0, false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Find<ui::RichEdit>(form, L"edit_room_name")->GetText(), L"阿澈的房间");
  SetUserConfigDir(L"");
  auto* create = Find<ui::Button>(form, L"create_ruzerazo");
  EXPECT_FALSE(create->IsEnabled());

  // The first offer closed: nothing chosen; two open offers of one name stay two options.
  form->ShowTemplates(true, 200,
                      Envelope(R"({"templet":[{"templetName":"派单","templet":"1","isActive":"0"},)"
                               R"({"templetName":"交友","templet":"3","isActive":"1"},)"
                               R"({"templetName":"交友","templet":"4","isActive":"1"},{"templet":"2"},7]})"));
  EXPECT_EQ(Options(form), "派单:0:0 交友:1:0 交友:1:0 声优:1:0 ");
  EXPECT_FALSE(create->IsEnabled());
  OptionAt(form, 0)->Selected(true, true);
  EXPECT_FALSE(create->IsEnabled()) << "a closed template cannot be picked";
  OptionAt(form, 2)->Selected(true, true);
  EXPECT_TRUE(create->IsEnabled());

  // A name of 30 CJK characters is cut to 20 (40 cells); 40 ASCII characters stay.
  auto* name = Find<ui::RichEdit>(form, L"edit_room_name");
  name->SetText(L"");
  ui::testing::TypeText(name, std::wstring(30, L'房'));
  EXPECT_EQ(name->GetText(), std::wstring(20, L'房'));
  name->SetText(L"");
  ui::testing::TypeText(name, std::wstring(41, L'a'));
  EXPECT_EQ(name->GetText(), std::wstring(40, L'a'));

  create->SendEvent(ui::kEventClick);
  EXPECT_EQ(form->new_room().templet, 4) << "the option's own template";
  EXPECT_EQ(form->new_room().room_title, std::string(40, 'a'));
  ASSERT_TRUE(RunUntil([] { return !Open<CreateAudioRuzeRazoForm>(); })) << "create closes the window";
  ASSERT_TRUE(RunUntil([] { return room_window_fixture::RoomWindow() != nullptr; })) << "and opens the room";
  EXPECT_TRUE(RuzeRazoManager::GetInstance()->IsCreatedByMe());
}

TEST_F(RoomCreateEditTest, TheFirstOpenTemplateIsPreselectedARefusedOfferLeavesNoneAndEscapeCloses) {
  CreateAudioRuzeRazoForm* form = CreateAudioRuzeRazoForm::ShowForm(0, false);
  ASSERT_NE(form, nullptr);
  form->ShowTemplates(true, 200,
                      Envelope(R"({"templet":[{"templetName":"派单","templet":"1","isActive":"1"},)"
                               R"({"templetName":"相亲","templet":"2","isActive":"1"}]})"));
  EXPECT_EQ(Options(form), "派单:1:1 相亲:1:0 声优:1:0 ");
  EXPECT_TRUE(Find<ui::Button>(form, L"create_ruzerazo")->IsEnabled());
  // A later offer the service refuses: its toast; the earlier options stay as they were.
  form->ShowTemplates(true, 200, R"({"code":"5000","msg":"服务器内部错误"})");
  EXPECT_TRUE(RunUntil([&] { return Toasted(L"服务器内部错误"); }));
  form->Close(1);
  ASSERT_TRUE(RunUntil([] { return !Open<CreateAudioRuzeRazoForm>(); }));

  // Without a service the request fails: no option, create stays off. None offered: no option.
  form = CreateAudioRuzeRazoForm::ShowForm(0, false);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(RunUntil([&] { return !toasts_.empty() && toasts_.size() >= 2; }));
  form->ShowTemplates(true, 200, Envelope(R"({"templet":[]})"));
  EXPECT_EQ(Options(form), "");
  EXPECT_FALSE(Find<ui::Button>(form, L"create_ruzerazo")->IsEnabled());
  ui::testing::SendKey(form, ui::VK_ESCAPE);
  EXPECT_TRUE(RunUntil([] { return !Open<CreateAudioRuzeRazoForm>(); }));
}

TEST_F(RoomCreateEditTest, TheRoomWindowsEditButtonOpensTheEditWindowWithTheRoomsTextsAndItsRule) {
  SetRoomDialogs(MakeRoomDialogs());
  RuzeRazoForm* room = ShowRuzeRazoForm(false, room_window_fixture::Room(3, room_window_fixture::kMe));
  ASSERT_NE(room, nullptr);
  RoomNotice notice;
  notice.title = "音乐分享会";
  notice.content = "今晚八点开唱";
  notice.welcomeMessage = "欢迎光临";
  RuzeRazoManager::GetInstance()->SetRoomNotice(notice);
  SetCurrentRoomPassword("8642");

  room->FindControl(L"btn_switch_room")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return Open<EditRuzeRazo>() != nullptr; }));
  EditRuzeRazo* edit = Open<EditRuzeRazo>();
  EXPECT_FALSE(edit->password_only());
  auto* name = Find<ui::RichEdit>(edit, L"edit_room_name");
  auto* password = Find<ui::RichEdit>(edit, L"edit_room_pwd");
  auto* ensure = Find<ui::Button>(edit, L"btn_ensure");
  EXPECT_EQ(name->GetText(), L"音乐分享会");
  EXPECT_EQ(Find<ui::RichEdit>(edit, L"edit_room_announcement")->GetText(), L"今晚八点开唱");
  EXPECT_EQ(Find<ui::RichEdit>(edit, L"edit_room_welcome_tip")->GetText(), L"欢迎光临");
  EXPECT_EQ(password->GetText(), L"8642");
  EXPECT_TRUE(name->IsEnabled());
  EXPECT_TRUE(ensure->IsEnabled());

  // Three digits: off; a fourth: on; a letter: off; none: on; an empty name: off.
  DeleteLast(password);
  EXPECT_EQ(password->GetText(), L"864");
  EXPECT_FALSE(ensure->IsEnabled());
  ui::testing::TypeText(password, L"1");
  EXPECT_TRUE(ensure->IsEnabled());
  DeleteLast(password);
  ui::testing::TypeText(password, L"a");
  EXPECT_FALSE(ensure->IsEnabled());
  for (int i = 0; i < 4; ++i) DeleteLast(password);
  EXPECT_EQ(password->GetText(), L"");
  EXPECT_TRUE(ensure->IsEnabled());
  name->SetSel(0, -1);
  ui::testing::SendKeyTo(name, ui::VK_BACK);
  EXPECT_EQ(name->GetText(), L"");
  EXPECT_FALSE(ensure->IsEnabled());
  ui::testing::TypeText(name, L"新名字");
  EXPECT_TRUE(ensure->IsEnabled());

  // No service: the password step fails, is told, and everything typed stays for another try.
  ensure->SendEvent(ui::kEventClick);
  EXPECT_TRUE(RunUntil([&] { return !toasts_.empty(); }));
  EXPECT_TRUE(RunUntil([&] { return ensure->IsEnabled(); }));
  EXPECT_EQ(name->GetText(), L"新名字");
  EXPECT_EQ(Open<EditRuzeRazo>(), edit);

  ui::testing::SendKey(edit, ui::VK_ESCAPE);
  ui::testing::ProcessEvents();
  EXPECT_EQ(Open<EditRuzeRazo>(), edit) << "Escape keeps the window";
  room->FindControl(L"btn_switch_room")->SendEvent(ui::kEventClick);
  EXPECT_EQ(Open<EditRuzeRazo>(), edit) << "a second open raises the first";
  EXPECT_EQ(name->GetText(), L"新名字");
}

}  // namespace room_create_edit_test
