// The room window's dialogs as the program opens them: the speaker picker shows one row per
// candidate and is reused, and the blacklist reason window confirms only a chosen reason, for
// the member it was last raised for, naming him.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/dialogs/black_list_setting_form.h"
#include "ruzerazo/dialogs/in_black_detail_form.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/dialogs/speaker_setting_form.h"
#include "scoped_service_env.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_dialogs_test {

using shell_ui_test::RunUntil;

template <class T>
T* Open() {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(T::kClassName, T::kClassName));
}

RoomMember Candidate(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  return m;
}

class RoomDialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (auto* f = Open<SpeakerSettingForm>()) f->Close(1);
    if (auto* f = Open<InBlackDetailForm>()) f->Close(1);
    if (auto* f = Open<BlackListSettingForm>()) f->Close(1);
    EXPECT_TRUE(RunUntil([] {
      return !Open<SpeakerSettingForm>() && !Open<InBlackDetailForm>() && !Open<BlackListSettingForm>();
    }));
  }
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  std::shared_ptr<RoomDialogs> dialogs_ = MakeRoomDialogs();
};

TEST_F(RoomDialogsTest, TheSpeakerPickerShowsTheCandidatesAndIsReusedForTheNextList) {
  dialogs_->ShowSpeakerSetting(0, {Candidate("a"), Candidate("b")}, nullptr, nullptr);
  SpeakerSettingForm* form = Open<SpeakerSettingForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->row_count(), 2u);
  dialogs_->ShowSpeakerSetting(0, {Candidate("c")}, nullptr, nullptr);
  EXPECT_EQ(Open<SpeakerSettingForm>(), form);
  EXPECT_EQ(form->row_count(), 1u);
  auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"member_list"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemAt(0)->GetName(), L"c");
}

TEST_F(RoomDialogsTest, ABlacklistReasonIsConfirmedOnlyOnceChosenAndForTheMemberLastAskedAbout) {
  std::vector<std::pair<std::string, std::string>> first, second;
  dialogs_->ShowInBlackDetail(0, "3", "tok-b", "小B",
                              [&](const std::string& t, const std::string& r) { first.emplace_back(t, r); });
  InBlackDetailForm* form = Open<InBlackDetailForm>();
  ASSERT_NE(form, nullptr);
  form->ShowReasons({"广告", "", "骚扰"});
  auto* reasons = dynamic_cast<ui::ListBox*>(form->FindControl(L"in_black_reason_list"));
  ASSERT_NE(reasons, nullptr);
  ASSERT_EQ(reasons->GetCount(), 2u);  // an empty reason is nothing to choose
  auto* confirm = dynamic_cast<ui::Button*>(form->FindControl(L"btn_confirm"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->IsEnabled());
  confirm->SendEvent(ui::kEventClick);
  EXPECT_TRUE(first.empty());

  // Raised again for another member: it is aimed at him and says so.
  dialogs_->ShowInBlackDetail(0, "3", "tok-c", "小C",
                              [&](const std::string& t, const std::string& r) { second.emplace_back(t, r); });
  EXPECT_EQ(Open<InBlackDetailForm>(), form);
  auto* target = dynamic_cast<ui::Label*>(form->FindControl(L"in_black_target"));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetText(), L"拉黑：小C");
  reasons->GetItemAt(1)->SendEvent(ui::kEventClick);
  EXPECT_TRUE(confirm->IsEnabled());
  confirm->SendEvent(ui::kEventClick);
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], std::make_pair(std::string("tok-c"), std::string("骚扰")));
  EXPECT_TRUE(RunUntil([] { return Open<InBlackDetailForm>() == nullptr; }));
}

TEST_F(RoomDialogsTest, TheBlacklistWindowListsItsMembersAndKeepsARowTheServiceDidNotRelease) {
  dialogs_->ShowBlackListSetting(0, "100001", 5000000001);
  BlackListSettingForm* form = Open<BlackListSettingForm>();
  ASSERT_NE(form, nullptr);
  form->ShowMembers({Candidate("x"), Candidate("y")});
  EXPECT_EQ(form->ShownTokens(), (std::vector<std::string>{"x", "y"}));
  auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"member_list"));
  ASSERT_NE(list, nullptr);
  auto* row = dynamic_cast<MemberItem*>(list->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  auto* release = dynamic_cast<ui::Button*>(row->FindSubControl(L"admin"));
  ASSERT_NE(release, nullptr);
  EXPECT_TRUE(release->IsOwnVisible());
  EXPECT_EQ(release->GetText(), L"解除");
  // No service answers: the row stays.
  release->SendEvent(ui::kEventClick);
  shell_ui_test::Flush();
  EXPECT_EQ(form->ShownTokens().size(), 2u);
  // Asked again, the open window is raised rather than a second made.
  dialogs_->ShowBlackListSetting(0, "100001", 5000000001);
  EXPECT_EQ(Open<BlackListSettingForm>(), form);
}

}  // namespace room_dialogs_test
