// The user card from the room window without a service: the member query's answer opens the
// card with the member's state only when it is about him and this room, and the card's rights
// are the viewer's of that moment.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/toast.h"
#include "im/social/user_profile_form.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_user_card_test {

using shell_ui_test::RunUntil;

// The logged-in account and the room's owner share this token, so the viewer in these tests is the
// owner.
constexpr char kOwner[] = "card-owner";
constexpr int64_t kCardChatRoom = 5000000003;

// Looks the window up by one string used as both class name and id. Null means it is not
// registered or is of another type, so the same call serves to wait for opening and for closing.
template <class T>
T* Registered(const wchar_t* name) {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(name, name));
}

nim_ruzerazo::RuzeRazoMemberInfo Record(const std::string& account, int online, bool muted) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = account;
  info.online_state_ = online;
  info.temp_mute_ = muted;
  return info;
}

class RoomUserCardTest : public ::testing::Test {
 protected:
  // Runs once, before any SetUp opens a room window.
  static void SetUpTestSuite() {
    RegisterSeatViewControl();
    AccountInfo account;
    account.token = kOwner;
    account.nickname = "房主";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    SetToastPresenter([](const std::wstring&, int) {});
    RoomInfo room;
    room.room_id = "100003";
    room.room_no = "8003";
    room.room_title = "深夜树洞";
    room.templet = 3;
    room.chat_room_id = kCardChatRoom;
    room.mixed = "1";
    room.user_model.user_token = kOwner;
    form_ = ShowRuzeRazoForm(false, room);
    ASSERT_NE(form_, nullptr);
    // The manager is a singleton that outlives each test, so every test hands it its own room
    // again.
    RuzeRazoManager::GetInstance()->SetRoomInfo(room);
  }
  void TearDown() override {
    if (auto* card = Registered<UserProfileForm>(UserProfileForm::kClassName)) card->Close(1);
    // Close(10) is the real close; a plain Close() would only ask through the quit box.
    if (auto* room = Registered<RuzeRazoForm>(RuzeRazoForm::kClassName)) room->Close(10);
    // Closing finishes later, in the message loop. A window still registered here would be found
    // by the next test's lookup.
    EXPECT_TRUE(RunUntil([] {
      return !Registered<RuzeRazoForm>(RuzeRazoForm::kClassName) &&
             !Registered<UserProfileForm>(UserProfileForm::kClassName);
    }));
    SetToastPresenter(nullptr);
  }
  // The card opened by the answer, or null when none opens.
  UserProfileForm* Answer(int64_t room_id, const std::string& token,
                          const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
    form_->OnProfileMemberFetched(room_id, token, members);
    // The result is ignored because running out the 500 ms is the expected outcome when no card
    // opens. The wait also ends at once if an older card is still registered, so callers must
    // close that one first.
    RunUntil([] { return Registered<UserProfileForm>(UserProfileForm::kClassName) != nullptr; },
             std::chrono::milliseconds(500));
    return Registered<UserProfileForm>(UserProfileForm::kClassName);
  }

  ScopedTempDir log_dir_;
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  // The engine never answers the voice login, so entering the room stays pending while the cards
  // are checked.
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  // Not owned; TearDown finds the window by name instead, since this pointer does not tell whether
  // it still exists.
  RuzeRazoForm* form_ = nullptr;
};

TEST_F(RoomUserCardTest, TheAnswerAboutTheMemberGivesHisStateAnyOtherLeavesHimOffline) {
  struct Case {
    const char* what;
    std::vector<nim_ruzerazo::RuzeRazoMemberInfo> members;
    bool online;
    bool muted;
  } cases[] = {
      {"his record, online and muted", {Record("tok-b", 1, true)}, true, true},
      {"his record, away", {Record("tok-b", 0, false)}, false, false},
      {"no record", {}, false, false},
      {"another member's record", {Record("tok-c", 1, true)}, false, false},
  };
  for (const Case& c : cases) {
    UserProfileForm* card = Answer(kCardChatRoom, "tok-b", c.members);
    ASSERT_NE(card, nullptr) << c.what;
    EXPECT_EQ(card->member().token, "tok-b") << c.what;
    EXPECT_EQ(card->member().online, c.online) << c.what;
    EXPECT_EQ(card->member().text_muted, c.muted) << c.what;
    // The sum is 13 in all four cases, with or without a matching record, because the rights do
    // not come from the answer.
    EXPECT_EQ(card->member().rights, 1 | 4 | 8) << c.what << ": the owner on a listener";
    card->Close(1);
    // Without this wait the next Answer could return the old card.
    ASSERT_TRUE(RunUntil([] { return !Registered<UserProfileForm>(UserProfileForm::kClassName); }));
  }
}

TEST_F(RoomUserCardTest, AnAnswerForAnotherRoomOpensNoCardAndTheOwnCardHasNoRights) {
  // Token and record match here; only the room id differs, 5000000004 against 5000000003.
  EXPECT_EQ(Answer(kCardChatRoom + 1, "tok-b", {Record("tok-b", 1, false)}), nullptr);
  EXPECT_EQ(form_->GetProfileRights(kOwner), 1);
  UserProfileForm* own = Answer(kCardChatRoom, kOwner, {Record(kOwner, 1, false)});
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->member().rights, 1);
}

TEST_F(RoomUserCardTest, ChatIsOfferedOnAnotherMembersCardAndOpensThePrivateChatASecondLater) {
  UserProfileForm* own = Answer(kCardChatRoom, kOwner, {Record(kOwner, 1, false)});
  ASSERT_NE(own, nullptr);
  ui::Control* own_chat = own->FindControl(L"chat");
  ASSERT_NE(own_chat, nullptr);
  EXPECT_FALSE(own_chat->IsVisible()) << "no chat with oneself";
  own->Close(1);
  ASSERT_TRUE(RunUntil([] { return !Registered<UserProfileForm>(UserProfileForm::kClassName); }));

  talvo_test::LogCapture log(log_dir_.path() + "chat.log");
  UserProfileForm* card = Answer(kCardChatRoom, "tok-b", {Record("tok-b", 0, false)});
  ASSERT_NE(card, nullptr);
  ui::Control* chat = card->FindControl(L"chat");
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(chat->IsVisible()) << "offered to members away too";
  // Taken before the click, so the measured time cannot come out shorter than the real delay.
  const auto clicked = std::chrono::steady_clock::now();
  chat->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([] { return !Registered<UserProfileForm>(UserProfileForm::kClassName); }))
      << "the card closes on an action";
  ASSERT_TRUE(RunUntil([&] { return log.Count("SessionManager::OpenSessionBox:") == 1; },
                       std::chrono::seconds(5)));
  // The 100 ms of slack tolerates timer inaccuracy, while a chat opened right after the click, say
  // at 50 ms, still fails.
  EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(900))
      << "the chat opens a second after the card's choice";
}

}  // namespace room_user_card_test
