// Private chat between two real programs on one X server (a virtual one), each logged in as one
// of the two people and driven through the preloaded driver, against a real talvo-service: what
// the demo user's conversation input holds (a text, a face and a sticker's picture, pasted
// there from another program) is copied with the keys and pasted into 阿澈's input in the other
// program, where all three survive; his send then sends the text with the face's tag, and the
// picture stays in his input with the notice that pictures are not sent.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/app/clipboard_owner.h"
#include "e2e/app/virtual_x_server.h"
#include "e2e/lobby/lobby_e2e_support.h"
#include "peer_process.h"

namespace lobby_e2e {
namespace {

using talvo_test::ClipboardOwner;
using talvo_test::ControlInfo;
using talvo_test::TalvoDriver;

constexpr auto kLong = std::chrono::seconds(60);
constexpr char kForm[] = "SessionForm";
constexpr char kFormat[] = "Nim_RichEdit_Format";
constexpr char kPeerMobile[] = "13800000003";

std::vector<int> Kinds(const ControlInfo& input) {
  std::vector<int> kinds;
  for (const auto& item : input.rich_items) kinds.push_back(item.kind);
  return kinds;
}

class LobbyChatXvfbE2eTest : public LobbyE2eTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start (set-up installs it)";
    service_->ExportClientEnvironment();
    for (talvo_test::DrivenTalvo* program : {&talvo_, &b_}) {
      program->launcher().SetEnv("QT_QPA_PLATFORM", "xcb");
      program->launcher().SetEnv("DISPLAY", x_.display());
    }
  }

  // The IM account of the mobile's program once its link is up, as the service lists it.
  static std::string AccountOf(const std::string& mobile) {
    std::string account;
    talvo_test::WaitUntil([&] {
      std::string clients;
      if (service_->Ctl({"clients", mobile}, &clients) != 0) return false;
      Json::Value list;
      if (!Json::Reader().parse(clients, list) || !list.isArray() || list.empty()) return false;
      account = list[0][im_link::kKeyClientAccount].asString();
      return !account.empty();
    }, kLong);
    return account;
  }
  // A text from `from_mobile` to the program of `to_account`, as the service delivers it (to the
  // sender's own program too, which lists the session under `to_name`).
  static bool Message(const std::string& from_mobile, const std::string& from_name, const std::string& to_account,
                      const std::string& to_name, const std::string& text) {
    Json::Value ext(Json::objectValue);
    ext["name"] = from_name;
    ext["avatar"] = "";
    ext["nameTo"] = to_name;
    ext["avatarTo"] = "";
    Json::Value msg(Json::objectValue);
    msg["to_accid"] = to_account;
    msg["msg_type"] = 0;
    msg["msg_body"] = text;
    msg["server_ext"] = Json::writeString(Json::StreamWriterBuilder(), ext);
    return service_->Ctl({"message", from_mobile, Json::writeString(Json::StreamWriterBuilder(), msg)}) == 0;
  }
  // The program's conversation with `name`, opened from his recent session's row.
  static ::testing::AssertionResult OpenConversation(TalvoDriver& driver, const std::string& name) {
    if (auto shown = driver.WaitForWindow(kForm, kLong); !shown) return shown;
    if (auto tab = driver.Click({kLobby, "im_option"}); !tab) return tab;
    if (auto list = driver.Click({kLobby, "btn_session_list"}); !list) return list;
    int nth = -1;
    talvo_test::WaitUntil([&] {
      const auto names = driver.Controls({kLobby, "label_name", -1, "session_list"});
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].text == name && names[i].visible) nth = static_cast<int>(i);
      }
      return nth >= 0;
    }, kLong);
    if (nth < 0) {
      std::string rows;
      for (const auto& c : driver.Controls({kLobby, "label_name", -1, "session_list"})) {
        rows += c.text + (c.visible ? " (shown) " : " ");
      }
      return ::testing::AssertionFailure() << "no session row of " << name << ", rows: " << rows;
    }
    if (auto opened = driver.DoubleClick({kLobby, "label_name", nth, "session_list"}); !opened) return opened;
    return driver.WaitForControl({kForm, "input_edit"}, [](const ControlInfo& c) { return c.visible; },
                                 "the conversation's input", kLong);
  }
  std::string Clipboard(const std::string& target) {
    return talvo_test::RunCommand("xclip -display " + x_.display() + " -selection clipboard -o -t " + target + " 2>&1");
  }
  ::testing::AssertionResult InputHolds(TalvoDriver& driver, const std::vector<int>& kinds) {
    if (driver.WaitForControl({kForm, "input_edit"}, [&](const ControlInfo& c) { return Kinds(c) == kinds; },
                              "the input's items", kLong)) {
      return ::testing::AssertionSuccess();
    }
    const auto input = driver.Control({kForm, "input_edit"});
    std::string held;
    for (int kind : input ? Kinds(*input) : std::vector<int>{}) held += std::to_string(kind) + " ";
    return ::testing::AssertionFailure() << "the input holds kinds " << held;
  }

  talvo_test::VirtualXServer x_;  // ends after the programs
  talvo_test::DrivenTalvo b_{service_};
};

TEST_F(LobbyChatXvfbE2eTest, TextFaceAndStickerCopiedFromOneProgramsInputPasteIntoTheOthersAndOnlyTheTextIsSent) {
  // The demo user (this fixture's program) and 阿澈 (the second), each in his lobby.
  LogInToLobby();
  ASSERT_TRUE(b_.Start() > 0);
  TalvoDriver& a = driver();
  TalvoDriver& b = b_.driver();
  ASSERT_TRUE(b.WaitForWindow(login_e2e::kLogin, kLong)) << b_.launcher().Output();
  ASSERT_TRUE(b.Type({login_e2e::kLogin, "pwdLogin_username"}, kPeerMobile));
  ASSERT_TRUE(b.Type({login_e2e::kLogin, "password"}, ServiceFixture::kDemoPassword));
  ASSERT_TRUE(b.Click({login_e2e::kLogin, "btn_login"}));
  ASSERT_TRUE(b.WaitForWindow(kLobby, kLong));
  const std::string a_account = AccountOf(ServiceFixture::kDemoMobile);
  const std::string b_account = AccountOf(kPeerMobile);
  ASSERT_FALSE(a_account.empty());
  ASSERT_FALSE(b_account.empty());

  // Each has the other's conversation open.
  ASSERT_TRUE(Message(kPeerMobile, "阿澈", a_account, "小鹿主持", "在吗"));
  ASSERT_TRUE(Message(ServiceFixture::kDemoMobile, "小鹿主持", b_account, "阿澈", "在的"));
  ASSERT_TRUE(OpenConversation(a, "阿澈"));
  ASSERT_TRUE(OpenConversation(b, "小鹿主持"));

  // A text, a face and a sticker's picture reach the demo user's input from another program.
  const std::string sticker = talvo_test::PeerProcess::ProgramDir() + "/res/stickers/ajmd/ajmd001.png";
  {
    ClipboardOwner owner(x_.display(), kFormat,
                         "<RichEditFormat><EditElement type=\"0\">今晚 九点</EditElement>"
                         "<EditElement type=\"1\" facetag=\"[微笑]\"/>"
                         "<EditElement type=\"2\" filepath=\"" + sticker + "\"/></RichEditFormat>");
    ASSERT_TRUE(talvo_test::WaitUntil([&] { return Clipboard("TARGETS").find(kFormat) != std::string::npos; }, kLong));
    ASSERT_TRUE(a.PressKeys({kForm, "input_edit"}, {"Ctrl+V"}));
    ASSERT_TRUE(InputHolds(a, {0, 1, 2}));
  }

  // Copied there, pasted into 阿澈's input in the other program: all three survive.
  ASSERT_TRUE(a.PressKeys({kForm, "input_edit"}, {"Ctrl+A", "Ctrl+C"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    return Clipboard(kFormat).find("[微笑]") != std::string::npos;
  }, kLong)) << Clipboard("TARGETS");
  ASSERT_TRUE(b.PressKeys({kForm, "input_edit"}, {"Ctrl+V"}));
  ASSERT_TRUE(InputHolds(b, {0, 1, 2}));
  const auto pasted = b.Control({kForm, "input_edit"});
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->rich_items[0].text, "今晚 九点");

  // His send sends the text with the face's tag; the picture stays, with the notice.
  ASSERT_TRUE(b.PressKeys({kForm, "input_edit"}, {"Return"}));
  EXPECT_TRUE(b.WaitForToast("暂不支持发送图片和文件", kLong));
  EXPECT_TRUE(InputHolds(b, {2}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    for (const auto& bubble : a.Controls({kForm, "text"})) {
      if (bubble.text.rfind("今晚 九点", 0) == 0) return true;
    }
    return false;
  }, kLong)) << "no bubble of the text at the demo user's";
}

}  // namespace
}  // namespace lobby_e2e
