// Rich text between two programs on one X server (a virtual one): two richtext_peer processes,
// each driven through the preloaded driver. Faces, images and files travel through the
// clipboard as "Nim_RichEdit_Format" beside plain text, by keys and by the edit's menu, by copy
// and by cut; what another program (xclip) offers pastes; a full box takes only text and faces;
// and a drag by the pointer (xdotool) drops them into the other program.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <json/writer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/app/clipboard_owner.h"
#include "e2e/app/virtual_x_server.h"
#include "e2e/driver/client/talvo_driver.h"
#include "e2e/driver/protocol.h"
#include "peer_process.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"
#include "wait_until.h"

namespace {

using talvo_test::ClipboardOwner;
using talvo_test::ControlInfo;
using talvo_test::ControlRef;
using talvo_test::PeerProcess;
using talvo_test::TalvoDriver;
using talvo_test::RunCommand;
using talvo_test::VirtualXServer;
using RichItems = std::vector<ControlInfo::RichItem>;

constexpr auto kLong = std::chrono::seconds(30);
constexpr char kWindow[] = "RichTextPeer";
constexpr char kFormat[] = "Nim_RichEdit_Format";

std::string Describe(const RichItems& items) {
  std::string text;
  for (const auto& item : items) {
    text += "{" + std::to_string(item.kind) + " \"" + item.text + "\" " + item.id + "} ";
  }
  return text;
}

// A real picture beside the program: a sticker of the packaged set.
std::string Picture() { return PeerProcess::ProgramDir() + "/res/stickers/ajmd/ajmd001.png"; }

// One richtext_peer on the X server, with its driver.
class Peer {
 public:
  Peer(const std::string& display, const std::string& name)
      : process_("richtext_peer"), socket_(dir_.path() + "/" + name + ".sock"), driver_(socket_) {
    process_.SetEnv("DISPLAY", display);
    process_.SetEnv("QT_QPA_PLATFORM", "xcb");
    process_.SetEnv("LD_PRELOAD", PeerProcess::ProgramDir() + "/libtalvo_test_driver.so");
    process_.SetEnv(talvo_driver::kSocketEnv, socket_);
  }

  ::testing::AssertionResult Start(int x, int y) {
    if (!process_.Start()) return ::testing::AssertionFailure() << "no ready\n" << process_.Transcript();
    auto shown = driver_.WaitForWindow(kWindow, kLong);
    if (!shown) return shown;
    process_.Send("place " + std::to_string(x) + " " + std::to_string(y));
    if (process_.WaitFor("placed", kLong).isNull()) return ::testing::AssertionFailure() << "not placed";
    // Placed once the window system reports the new position.
    if (!talvo_test::WaitUntil([&] {
          auto window = driver_.Window(kWindow);
          return window && window->rect.x == x && window->rect.y == y;
        }, kLong)) {
      return ::testing::AssertionFailure() << "the window did not move to " << x << "," << y;
    }
    return ::testing::AssertionSuccess();
  }

  PeerProcess& process() { return process_; }
  TalvoDriver& driver() { return driver_; }

  // The box's items; an object inserted anew has an id of its own, so ids are left out (an
  // object without one keeps "-").
  RichItems Items(const std::string& box) {
    auto info = driver_.Control({kWindow, box});
    return info ? WithoutIds(info->rich_items) : RichItems{};
  }
  static RichItems WithoutIds(RichItems items) {
    for (auto& item : items) item.id = item.kind != 0 && item.id.empty() ? "-" : "";
    return items;
  }
  // Until the box holds `items`; the failure shows what it held last.
  ::testing::AssertionResult WaitForItems(const std::string& box, const RichItems& items) {
    if (driver_.WaitForControl({kWindow, box}, [&](const ControlInfo& c) { return WithoutIds(c.rich_items) == items; },
                               "items as expected", kLong)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << box << " holds " << Describe(Items(box)) << "\nwanted " << Describe(items);
  }
  Json::Value Content(const std::string& box) {
    process_.Send("content " + box);
    return process_.WaitFor("content", kLong);
  }
  bool Insert(const std::string& what, const std::string& box, const std::string& path) {
    process_.Send(what + " " + box + " " + path);
    return process_.WaitFor("inserted", kLong)["ok"].asBool();
  }
  // A face picked in the picker, by its place in the grid, into the box that had the focus.
  ::testing::AssertionResult PickFace(int nth) {
    auto opened = driver_.Click({kWindow, "btn_face"});
    if (!opened) return opened;
    auto shown = driver_.WaitForWindow("EmojiForm", kLong);
    if (!shown) return shown;
    auto picked = driver_.Click({"EmojiForm", "ctrl_emoj", nth});
    if (!picked) return picked;
    const Json::Value emoji = process_.WaitFor("emoji", kLong);
    if (!emoji["inserted"].asBool()) return ::testing::AssertionFailure() << "no face: " << emoji;
    if (process_.WaitFor("picker_closed", kLong).isNull()) return ::testing::AssertionFailure() << "still open";
    return ::testing::AssertionSuccess();
  }
  // The first sticker of a set picked in the picker: told, never put into a box.
  ::testing::AssertionResult PickSticker(const std::string& set) {
    auto opened = driver_.Click({kWindow, "btn_face"});
    if (!opened) return opened;
    auto shown = driver_.WaitForWindow("EmojiForm", kLong);
    if (!shown) return shown;
    auto page = driver_.Click({"EmojiForm", "sticker_op_" + set});
    if (!page) return page;
    auto picked = driver_.Click({"EmojiForm", "sticker", 0, "sticker_" + set});
    if (!picked) return picked;
    const Json::Value sticker = process_.WaitFor("sticker", kLong);
    if (sticker["set"].asString() != set || sticker["name"].asString() != set + "001") {
      return ::testing::AssertionFailure() << "picked " << sticker;
    }
    if (process_.WaitFor("picker_closed", kLong).isNull()) return ::testing::AssertionFailure() << "still open";
    return ::testing::AssertionSuccess();
  }
  // The callback's call of an operation (0 paste, 1 drop, 2 copy, 3 cut, 4 drag).
  Json::Value WaitForOle(const std::string& call, int operation) {
    return process_.WaitFor("ole", kLong, [&](const Json::Value& e) {
      return e["call"].asString() == call && e["operation"].asInt() == operation;
    });
  }

 private:
  ScopedTempDir dir_;
  PeerProcess process_;
  std::string socket_;
  TalvoDriver driver_;
};

class RichTextAcrossProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start (set-up installs it)";
    // Side by side, with room above for the picker.
    ASSERT_TRUE(a_.Start(20, 340));
    ASSERT_TRUE(b_.Start(520, 340));
  }
  // With TALVO_SHOTS_DIR set (by hand, to look at them), the whole screen as it is now.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("TALVO_SHOTS_DIR");
    if (!dir) return;
    RunCommand("import -display " + x_.display() + " -window root '" + std::string(dir) + "/" + name + ".png' 2>&1");
  }
  // What the clipboard offers and its text, as another program reads them.
  std::string Clipboard(const std::string& target) {
    return RunCommand("xclip -display " + x_.display() + " -selection clipboard -o" +
               (target.empty() ? "" : " -t " + target) + " 2>&1");
  }
  bool ClipboardOffers(const std::string& target) {
    return talvo_test::WaitUntil([&] { return Clipboard("TARGETS").find(target) != std::string::npos; }, kLong);
  }
  // A box of A with text, a face, a line break, an image and a file.
  RichItems FillA() {
    TalvoDriver& driver = a_.driver();
    EXPECT_TRUE(driver.Type({kWindow, "box_a"}, "你好 hi"));
    EXPECT_TRUE(a_.PickFace(0));
    EXPECT_TRUE(a_.PickSticker("ajmd"));
    EXPECT_TRUE(driver.PressKeys({kWindow, "box_a"}, {"Return"}));
    EXPECT_TRUE(driver.Type({kWindow, "box_a"}, "x"));
    EXPECT_TRUE(a_.Insert("image", "box_a", Picture()));
    EXPECT_TRUE(a_.Insert("file", "box_a", file_));
    const RichItems items = a_.Items("box_a");
    // Text, face, text, image, file.
    EXPECT_EQ(items.size(), 5u);
    return items;
  }

  // Text, a face and an image in the peer's first box, all selected.
  RichItems FillForDrag(Peer& peer) {
    TalvoDriver& driver = peer.driver();
    EXPECT_TRUE(driver.Type({kWindow, "box_a"}, "拖 drag"));
    EXPECT_TRUE(peer.PickFace(2));
    EXPECT_TRUE(peer.Insert("image", "box_a", Picture()));
    EXPECT_TRUE(driver.PressKeys({kWindow, "box_a"}, {"Ctrl+A"}));
    return peer.Items("box_a");
  }
  // Drags the selection of one box (pressed on its first character) into another by the
  // pointer, and lets go once the target has answered.
  ::testing::AssertionResult Drag(Peer& from, const std::string& from_box, Peer& to, const std::string& to_box) {
    const auto from_window = from.driver().Window(kWindow);
    const auto from_control = from.driver().Control({kWindow, from_box});
    const auto to_window = to.driver().Window(kWindow);
    const auto to_control = to.driver().Control({kWindow, to_box});
    if (!from_window || !from_control || !to_window || !to_control) {
      return ::testing::AssertionFailure() << "no boxes";
    }
    const int from_x = from_window->rect.x + from_control->rect.x + 6;
    const int from_y = from_window->rect.y + from_control->rect.y + 8;
    const int to_x = to_window->rect.x + to_control->rect.x + to_control->rect.width / 2;
    const int to_y = to_window->rect.y + to_control->rect.y + to_control->rect.height / 2;
    const auto xdotool = [&](const std::string& args) { RunCommand("DISPLAY=" + x_.display() + " xdotool " + args); };
    const auto move = [&](int x, int y) { xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)); };
    move(from_x, from_y);
    xdotool("mousedown 1");
    // Moving off the press starts the drag, which asks the source's callback for the data.
    // Past Qt's drag distance (10 pixels) and back and forth there, as long as a slow program needs.
    int step = 0;
    const bool started = talvo_test::WaitUntil([&] {
      move(from_x + 14 + (step++ % 2) * 6, from_y + 3);
      return from.process()
          .WaitFor("ole", std::chrono::milliseconds(250),
                   [](const Json::Value& e) { return e["call"].asString() == "get" && e["operation"].asInt() == 4; })
          .isObject();
    }, kLong);
    if (!started) {
      xdotool("mouseup 1");
      return ::testing::AssertionFailure() << "no drag started\n" << from.process().Transcript();
    }
    // Moves over the source so far are not the target's answers.
    while (to.process().WaitFor("drag_over", std::chrono::milliseconds(0)).isObject()) {
    }
    // Over the target box until the target has answered two moves: the source has then heard
    // that it takes the drop.
    int moved = 0, answered = 0;
    const bool over = talvo_test::WaitUntil([&] {
      move(to_x + (moved++ % 2), to_y);
      if (to.process().WaitFor("drag_over", std::chrono::milliseconds(250)).isObject()) ++answered;
      return answered >= 2;
    }, kLong);
    xdotool("mouseup 1");
    if (!over) return ::testing::AssertionFailure() << "no answer over the target\n" << to.process().Transcript();
    return ::testing::AssertionSuccess();
  }

  VirtualXServer x_;  // ends after the peers, which ended first
  ScopedTempDir files_;
  std::string file_ = [this] {
    const std::string path = files_.path() + "/报告 final.txt";
    std::ofstream(path) << "report";
    return path;
  }();
  Peer a_{x_.display(), "a"};
  Peer b_{x_.display(), "b"};
};

TEST_F(RichTextAcrossProgramsTest, CopyAndCutCarryObjectsToTheOtherProgramByKeysAndByTheMenu) {
  const RichItems items = FillA();
  ASSERT_EQ(items.size(), 5u);
  TalvoDriver& driver = a_.driver();
  Shot("richtext_box");
  ASSERT_TRUE(driver.PressKeys({kWindow, "box_a"}, {"Ctrl+A", "Ctrl+C"}));
  ASSERT_FALSE(a_.WaitForOle("get", 2).isNull());
  // Another program sees both formats, and a text with the face's tag and a space for each
  // image and file.
  ASSERT_TRUE(ClipboardOffers(kFormat)) << Clipboard("TARGETS");
  EXPECT_NE(Clipboard("TARGETS").find("UTF8_STRING"), std::string::npos) << Clipboard("TARGETS");
  const Json::Value a_content = a_.Content("box_a");
  const std::string tag = a_content["text"].asString().substr(std::string("你好 hi").size());
  ASSERT_EQ(tag.front(), '[') << a_content;
  EXPECT_EQ(Clipboard(""), "你好 hi" + tag.substr(0, tag.find('\r')) + "\r\nx  ") << a_content;
  EXPECT_NE(Clipboard(kFormat).find("<RichEditFormat>"), std::string::npos) << Clipboard(kFormat);

  // B pastes by Ctrl+V into one box and by the menu into the other: the same items as A's.
  ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_a"}, {"Ctrl+V"}));
  EXPECT_TRUE(b_.WaitForItems("box_a", items));
  ASSERT_TRUE(b_.driver().RightClick({kWindow, "box_b"}, 20, 20));
  ASSERT_TRUE(b_.driver().PickMenuItem("MID_PASTE"));
  EXPECT_TRUE(b_.WaitForItems("box_b", items));
  EXPECT_EQ(b_.Content("box_b")["items"], a_content["items"]);
  // Over a selection the menu offers copy and cut too.
  ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_b"}, {"Ctrl+A"}));
  ASSERT_TRUE(b_.driver().RightClick({kWindow, "box_b"}, 20, 10));
  ASSERT_TRUE(b_.driver().WaitForWindow(TalvoDriver::kMenuClass, kLong));
  for (const char* entry : {"MID_COPY", "MID_CUT", "MID_PASTE"}) {
    EXPECT_TRUE(b_.driver().WaitForEnabled({TalvoDriver::kMenuClass, entry}, true, kLong)) << entry;
  }
  Shot("richtext_menu");
  ASSERT_TRUE(b_.driver().PickMenuItem("MID_COPY"));

  // A cuts: its box is empty, and B pastes the same once more.
  ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_b"}, {"Ctrl+A", "Delete"}));
  ASSERT_TRUE(b_.WaitForItems("box_b", {}));
  ASSERT_TRUE(driver.PressKeys({kWindow, "box_a"}, {"Ctrl+A", "Ctrl+X"}));
  ASSERT_FALSE(a_.WaitForOle("get", 3).isNull());
  EXPECT_TRUE(a_.WaitForItems("box_a", {}));
  ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_b"}, {"Ctrl+V"}));
  EXPECT_TRUE(b_.WaitForItems("box_b", items));
}

TEST_F(RichTextAcrossProgramsTest, WhatAnotherProgramPutsOnTheClipboardPastes) {
  const std::string face_tag = "[微笑]";  // the first face of the packaged table
  const std::string xml = "<RichEditFormat><EditElement type=\"0\">甲 乙</EditElement>"
                          "<EditElement type=\"1\" facetag=\"" + face_tag + "\"/>"
                          "<EditElement type=\"2\" filepath=\"" + Picture() + "\"/>"
                          "<EditElement type=\"4\" filepath=\"" + file_ + "\"/></RichEditFormat>";
  struct Case {
    std::string target;
    std::string content;
    size_t items;  // in B's box once pasted
    int face;      // the face's index among them, -1 for none
  } cases[] = {
      {"", "plain 文字", 1, -1},
      {kFormat, xml, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.empty() ? "text" : c.target);
    ClipboardOwner owner(x_.display(), c.target, c.content);
    ASSERT_TRUE(ClipboardOffers(c.target.empty() ? "UTF8_STRING" : c.target));
    ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_a"}, {"Ctrl+A", "Delete", "Ctrl+V"}));
    EXPECT_TRUE(b_.driver().WaitForControl({kWindow, "box_a"},
                                           [&](const ControlInfo& i) { return i.rich_items.size() == c.items; },
                                           "pasted", kLong));
    const RichItems items = b_.Items("box_a");
    ASSERT_EQ(items.size(), c.items) << Describe(items) << "\n" << b_.process().Transcript();
    if (c.face >= 0) EXPECT_EQ(items[c.face].kind, 1);
    EXPECT_EQ(items.front().text, c.target.empty() ? c.content : "甲 乙");
  }

  // A box holding 9 images takes the text and the face only, and says it is full.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(b_.Insert("image", "box_b", Picture()));
  ClipboardOwner owner(x_.display(), kFormat, xml);
  ASSERT_TRUE(ClipboardOffers(kFormat));
  ASSERT_TRUE(b_.driver().PressKeys({kWindow, "box_b"}, {"Ctrl+Home", "Ctrl+V"}));
  EXPECT_FALSE(b_.process().WaitFor("limit", kLong).isNull());
  ASSERT_TRUE(b_.driver().WaitForControl({kWindow, "box_b"},
                                         [&](const ControlInfo& i) { return i.rich_items.size() == 11; },
                                         "text and face pasted before the images", kLong));
  const RichItems full = b_.Items("box_b");
  EXPECT_EQ(full[0].text, "甲 乙");
  EXPECT_EQ(full[1].kind, 1);
  for (size_t i = 2; i < full.size(); ++i) EXPECT_EQ(full[i].kind, 2) << i;
}

TEST_F(RichTextAcrossProgramsTest, AReadOnlyTextShowsItsFacesAndAClickOnItsAddressIsALink) {
  b_.process().Send("show https://talvo.example/room 欢迎 [微笑] welcome [no such face]");
  EXPECT_EQ(b_.process().WaitFor("shown", kLong)["faces"].asInt(), 1);
  const auto window = b_.driver().Window(kWindow);
  const auto view = b_.driver().Control({kWindow, "view"});
  ASSERT_TRUE(window && view);
  Shot("richtext_link");
  RunCommand("DISPLAY=" + x_.display() + " xdotool mousemove --sync " + std::to_string(window->rect.x + view->rect.x + 14) +
             " " + std::to_string(window->rect.y + view->rect.y + 9) + " click 1");
  const Json::Value link = b_.process().WaitFor("link", kLong);
  EXPECT_EQ(link["address"].asString(), "https://talvo.example/room") << b_.process().Transcript();
}

TEST_F(RichTextAcrossProgramsTest, ThePickerOpensAt150LeftOfAnd350AboveItsButtonOnTheScreen) {
  TalvoDriver& driver = b_.driver();
  ASSERT_TRUE(driver.Click({kWindow, "btn_face"}));
  ASSERT_TRUE(driver.WaitForWindow("EmojiForm", kLong));
  ASSERT_TRUE(driver.Click({"EmojiForm", "sticker_op_face"}));
  Shot("richtext_picker_stickers");
  const auto owner = driver.Window(kWindow);
  const auto button = driver.Control({kWindow, "btn_face"});
  ASSERT_TRUE(owner && button);
  const int x = owner->rect.x + button->rect.x - 150;
  const int y = owner->rect.y + button->rect.y - 350;
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    auto picker = driver.Window("EmojiForm");
    return picker && picker->visible && picker->rect.x == x && picker->rect.y == y;
  }, kLong)) << "wanted " << x << "," << y;
  ASSERT_TRUE(driver.CloseWindow("EmojiForm"));
}

TEST_F(RichTextAcrossProgramsTest, ADragByThePointerDropsObjectsIntoTheOtherProgram) {
  const RichItems items = FillForDrag(a_);
  ASSERT_EQ(items.size(), 3u);
  ASSERT_TRUE(Drag(a_, "box_a", b_, "box_a"));
  const Json::Value drop = b_.WaitForOle("accept", 1);
  ASSERT_FALSE(drop.isNull()) << b_.process().Transcript();
  EXPECT_TRUE(drop["really"].asBool());
  EXPECT_TRUE(b_.WaitForItems("box_a", items));
}

TEST_F(RichTextAcrossProgramsTest, ADragInOneProgramMovesObjectsToItsOtherBox) {
  const RichItems items = FillForDrag(a_);
  ASSERT_EQ(items.size(), 3u);
  ASSERT_TRUE(Drag(a_, "box_a", a_, "box_b"));
  const Json::Value drop = a_.WaitForOle("accept", 1);
  ASSERT_FALSE(drop.isNull()) << a_.process().Transcript();
  EXPECT_TRUE(a_.WaitForItems("box_b", items));
  // A move: the dragged content left its box.
  EXPECT_TRUE(a_.WaitForItems("box_a", {}));
}

}  // namespace
