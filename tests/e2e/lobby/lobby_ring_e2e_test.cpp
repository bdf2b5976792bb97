// The ring of a new private message, heard in the program's output (TALVO_VOICE_OUTPUT=file:)
// while the demo user sits in the lobby: the service's system account writes to him (it gets
// no conversation, only the sound rule): no ring while "msg_switch" is unset or "0" or the
// sender is muted, one ring a message while it is "1". With the conversation window open
// peers' messages ring too; a page not on show counts them on its merge row, and only a window
// not in front asks attention. The program's log records each message handled and each ring played; the output holds
// the chimes played. A peer without a nickname is listed under his account, and the row's
// menu deletes his session.
#include <gtest/gtest.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/lobby/lobby_e2e_support.h"
#include "e2e/service/signed_client.h"
#include "platform/media/wav_file.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "service/seed.h"
#include "source_dir.h"

namespace lobby_e2e {
namespace {

constexpr char kForm[] = "SessionForm";
constexpr std::size_t kFrame = 960;  // the output's 20 ms frames, where every play starts

class LobbyRingE2eTest : public LobbyE2eTest {
 protected:
  void SetUp() override {
    std::string error;
    const auto chime = media::ReadWav(talvo_test::SourceDir() + "/resources/res/audio/new_message.wav", &error);
    ASSERT_TRUE(chime.has_value()) << error;
    ASSERT_GE(chime->samples.size(), kFrame);
    onset_.assign(chime->samples.begin(), chime->samples.begin() + kFrame);
    output_ = talvo_.launcher().root() + "/played.wav";
    talvo_.launcher().SetEnv("TALVO_VOICE_OUTPUT", "file:" + output_);
  }

  // The plays begun in the output: frames equal to the chime's first.
  int Rings() {
    std::string error;
    const auto played = media::ReadWav(output_, &error);
    if (!played) return 0;
    int rings = 0;
    for (std::size_t at = 0; at + kFrame <= played->samples.size(); at += kFrame) {
      if (std::equal(onset_.begin(), onset_.end(), played->samples.begin() + static_cast<std::ptrdiff_t>(at))) ++rings;
    }
    return rings;
  }
  ::testing::AssertionResult RingsReach(int count) {
    if (talvo_test::WaitUntil([&] { return Rings() >= count; }, talvo_test::TalvoDriver::kDefaultWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Rings() << " rings, not " << count;
  }

  // A text from the system account to the demo user, as the operator sends it; then until the
  // program has handled it.
  void SystemWrites(const std::string& to, const std::string& id) {
    Writes(std::string(talvo::service::kSystemMobile), std::string(talvo::service::kSystemAccountToken), "系统通知",
           to, id);
  }
  // A text from the account of `mobile` (his IM account `token`), naming him `name`.
  void Writes(const std::string& mobile, const std::string& token, const std::string& name, const std::string& to,
              const std::string& id) {
    Json::Value ext(Json::objectValue);
    ext["token"] = token;
    ext["name"] = name;
    ext["avatar"] = "";
    Json::Value msg(Json::objectValue);
    msg["to_accid"] = to;
    msg["client_msg_id"] = id;
    msg["msg_type"] = 0;
    msg["msg_body"] = "消息 " + id;
    msg["server_ext"] = Json::FastWriter().write(ext);
    std::string output;
    ASSERT_EQ(service_->Ctl({"message", mobile, Json::FastWriter().write(msg)}, &output), 0) << output;
    ASSERT_TRUE(talvo_test::WaitUntil([&] { return LogCount(" " + id + " type 0") == 1; },
                                      talvo_test::TalvoDriver::kDefaultWait))
        << id << " not handled:\n" << ProgramLog();
  }
  std::string ProgramLog() { return talvo_test::ReadFile(DataDir() + "TALVO/" + account_); }
  int LogCount(const std::string& part) {
    const std::string log = ProgramLog();
    int count = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
  }

  ::testing::AssertionResult SwitchStored(const std::string& value) {
    if (talvo_test::WaitUntil([&] { return GlobalConfig().find("msg_switch=" + value) != std::string::npos; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << GlobalConfig();
  }

  ::testing::AssertionResult WindowIs(const std::function<bool(const talvo_test::WindowInfo&)>& wanted,
                                      const std::string& what) {
    if (talvo_test::WaitUntil([&] {
          const auto w = driver().Window(kForm);
          return w && wanted(*w);
        }, talvo_test::TalvoDriver::kDefaultWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the conversation window is not " << what;
  }
  // Whether the conversation window asks attention now (false when there is none).
  bool Attention() {
    const auto w = driver().Window(kForm);
    return w && w->attention;
  }
  // The place of the peer's row in the conversation window's merge list; -1 for none.
  int MergeRow(const std::string& name) {
    int nth = -1;
    talvo_test::WaitUntil([&] {
      const auto names = driver().Controls({kForm, "merge_item_name"});
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].text == name) nth = static_cast<int>(i);
      }
      return nth >= 0;
    }, talvo_test::TalvoDriver::kDefaultWait);
    return nth;
  }

  std::vector<std::int16_t> onset_;
  std::string output_;
  std::string account_;
};

TEST_F(LobbyRingE2eTest, OneRingAMessageOnlyWhileTheSwitchIsOneAndTheSenderIsNotMuted) {
  LogInToLobby();
  account_ = ProgramAccount();
  ASSERT_FALSE(account_.empty());
  const std::string system(talvo::service::kSystemMobile);

  SystemWrites(account_, "ring-unset");  // no setting: no sound
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Shows("msg_switch", true));
  ASSERT_TRUE(Click("msg_switch")) << "shown off, a click turns it on";
  ASSERT_TRUE(SwitchStored("1"));
  SystemWrites(account_, "ring-on");
  ASSERT_TRUE(RingsReach(1));

  ASSERT_EQ(service_->Ctl({"mute", ServiceFixture::kDemoMobile, system, "1"}), 0);
  SystemWrites(account_, "ring-muted");
  ASSERT_EQ(service_->Ctl({"mute", ServiceFixture::kDemoMobile, system, "0"}), 0);
  SystemWrites(account_, "ring-unmuted");
  ASSERT_TRUE(RingsReach(2));

  ASSERT_TRUE(Click("msg_switch"));
  ASSERT_TRUE(SwitchStored("0"));
  SystemWrites(account_, "ring-off");
  ASSERT_TRUE(Click("msg_switch"));
  ASSERT_TRUE(SwitchStored("1"));
  SystemWrites(account_, "ring-again");
  ASSERT_TRUE(RingsReach(3));

  // Every message handled: the rings played are final.
  EXPECT_EQ(LogCount("Ring::Play 0 new_message.wav"), 3) << ProgramLog();
  EXPECT_EQ(LogCount("MCIWndOpen error"), 0) << ProgramLog();
  EXPECT_EQ(Rings(), 3);
  EXPECT_EQ(LogCount("SessionManager::CreateSessionBox"), 0) << "a system account gets no conversation";

  // Its session is listed in the lobby; a double click shows the unknown-message box, no chat.
  ASSERT_TRUE(Click("btn_session_list"));
  int nth = -1;
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    const auto names = driver().Controls({kLobby, "label_name", -1, "session_list"});
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].text == "系统通知" && names[i].visible) nth = static_cast<int>(i);
    }
    return nth >= 0;
  }, talvo_test::TalvoDriver::kDefaultWait));
  ASSERT_TRUE(driver().DoubleClick({kLobby, "label_name", nth, "session_list"}));
  ASSERT_TRUE(driver().WaitForWindow("MsgBox"));
  ASSERT_TRUE(driver().CloseWindow("MsgBox"));
  EXPECT_EQ(LogCount("SessionManager::OpenSessionBox"), 0) << ProgramLog();
}

TEST_F(LobbyRingE2eTest, WithTheWindowOpenEveryMessageRingsAPageNotOnShowCountsAndOnlyABackWindowAsksAttention) {
  LogInToLobby();
  account_ = ProgramAccount();
  ASSERT_FALSE(account_.empty());
  talvo_test::SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
  const std::string bob_mobile = "13700000102";
  const std::string zhang_mobile = "13700000103";
  const std::string bob = http.SessionToken(bob_mobile);
  const std::string zhang = http.SessionToken(zhang_mobile);
  ASSERT_FALSE(bob.empty());
  ASSERT_FALSE(zhang.empty());
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Shows("msg_switch", true));
  ASSERT_TRUE(Click("msg_switch"));
  ASSERT_TRUE(SwitchStored("1"));

  // No window yet: it opens minimised, asking attention, and rings.
  Writes(bob_mobile, bob, "bob", account_, "front-1");
  ASSERT_TRUE(RingsReach(1));
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.minimized && w.attention; }, "minimised asking attention"));

  // Opened from his row: in front, no attention.
  ASSERT_TRUE(Click("btn_session_list"));
  const talvo_test::ControlRef bob_row{kLobby, bob};  // a row is named with its session
  ASSERT_TRUE(driver().WaitForClickable(bob_row));
  ASSERT_TRUE(driver().DoubleClick(bob_row));
  ASSERT_TRUE(WindowIs([](const auto& w) { return !w.minimized && !w.attention && w.active; }, "in front"));

  // Each next message rings and asks nothing: his page is on show, and a new peer's page is
  // shown as it opens. The ring plays after the message is shown: the window's state is final.
  Writes(bob_mobile, bob, "bob", account_, "front-2");
  ASSERT_TRUE(RingsReach(2));
  EXPECT_FALSE(Attention()) << "his page in front";
  Writes(zhang_mobile, zhang, "张伟", account_, "front-3");
  ASSERT_TRUE(RingsReach(3));
  EXPECT_FALSE(Attention()) << "a new page, shown";
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.title == "张伟"; }, "showing the new page"));
  // His recent session is listed once his message is looked up, and read in the same step:
  // only then may another page come in front.
  ASSERT_TRUE(driver().WaitForControl({kLobby, zhang}, [](const auto&) { return true; }, "listed"));
  const int zhang_row = MergeRow("张伟");
  ASSERT_GE(zhang_row, 0);
  const talvo_test::ControlRef badge{kForm, "merge_item_unread", zhang_row};
  EXPECT_TRUE(driver().WaitForVisible(badge, false)) << "read as it came";

  // Back on bob's page, zhang's messages ring and count on his merge row; the window, in
  // front, asks no attention.
  ASSERT_TRUE(driver().PressKeys({kForm, ""}, {"Ctrl+Tab"}));
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.title == "bob"; }, "showing bob's page"));
  const auto counts = [](const std::string& text) {
    return [text](const talvo_test::ControlInfo& c) { return c.visible && c.text == text; };
  };
  Writes(zhang_mobile, zhang, "张伟", account_, "behind-1");
  ASSERT_TRUE(RingsReach(4));
  ASSERT_TRUE(driver().WaitForControl(badge, counts("1"), "counting 1"));
  Writes(zhang_mobile, zhang, "张伟", account_, "behind-2");
  ASSERT_TRUE(RingsReach(5));
  ASSERT_TRUE(driver().WaitForControl(badge, counts("2"), "counting 2"));
  EXPECT_FALSE(Attention()) << "the window is in front";
  // Shown, his conversation is read: the count goes.
  ASSERT_TRUE(driver().PressKeys({kForm, ""}, {"Ctrl+Tab"}));
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.title == "张伟"; }, "showing zhang's page"));
  ASSERT_TRUE(driver().WaitForVisible(badge, false));

  // Minimised, his page no longer counts as seen: a ring, attention, and a count.
  ASSERT_TRUE(driver().Click({kForm, "btn_min"}));
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.minimized; }, "minimised"));
  Writes(zhang_mobile, zhang, "张伟", account_, "minimised-1");
  ASSERT_TRUE(RingsReach(6));
  ASSERT_TRUE(WindowIs([](const auto& w) { return w.attention; }, "asking attention"));
  ASSERT_TRUE(driver().WaitForControl(badge, counts("1"), "counting 1 again"));
  EXPECT_EQ(LogCount("Ring::Play 0 new_message.wav"), 6) << ProgramLog();
}

TEST_F(LobbyRingE2eTest, APeerWithoutANicknameIsListedUnderHisAccountAndTheRowsMenuDeletesHisSession) {
  LogInToLobby();
  account_ = ProgramAccount();
  ASSERT_FALSE(account_.empty());
  const std::string nameless_mobile = "13700000155";  // seeded without a nickname
  talvo_test::SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
  const std::string nameless = http.SessionToken(nameless_mobile);
  ASSERT_FALSE(nameless.empty());

  Writes(nameless_mobile, nameless, "", account_, "nameless-1");
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Shows("btn_session_list", true));
  ASSERT_TRUE(Click("btn_session_list"));
  const talvo_test::ControlRef row{kLobby, nameless};  // a row is named with its session
  // Named with his account, with the text and one unread message.
  ASSERT_TRUE(driver().WaitForControl(row, [](const talvo_test::ControlInfo& c) { return c.visible; }, "shown"));
  auto row_text = [&](const char* part) {
    const auto parts = driver().Controls({kLobby, part, -1, "session_list"});
    const auto names = driver().Controls({kLobby, "label_name", -1, "session_list"});
    for (std::size_t i = 0; i < names.size() && i < parts.size(); ++i) {
      if (names[i].text == nameless) return parts[i].text;
    }
    return std::string("<no row>");
  };
  EXPECT_EQ(row_text("label_msg"), "消息 nameless-1");
  EXPECT_EQ(row_text("label_unread"), "1");

  ASSERT_TRUE(driver().ContextClick(row));
  ASSERT_TRUE(driver().PickMenuItem("del_session_item"));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return !driver().Control(row).has_value(); },
                                    talvo_test::TalvoDriver::kDefaultWait));
  // The SDK forgot the session too: his next message starts it again at one unread.
  Writes(nameless_mobile, nameless, "", account_, "nameless-2");
  ASSERT_TRUE(driver().WaitForControl(row, [](const talvo_test::ControlInfo& c) { return c.visible; }, "shown"));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return row_text("label_msg") == "消息 nameless-2"; },
                                    talvo_test::TalvoDriver::kDefaultWait));
  EXPECT_EQ(row_text("label_unread"), "1");
}

}  // namespace
}  // namespace lobby_e2e
