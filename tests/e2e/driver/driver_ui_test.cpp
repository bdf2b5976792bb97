// The driver run inside this test process, over its socket, against the toolkit's windows and
// the program's toast and message box: the same code the preloaded driver runs in `talvo`.
// The test's client works on a thread of its own while this thread runs the UI loop, as the
// test process and the program's UI thread do in the end-to-end tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <QCoreApplication>
#include <QJsonObject>

#include "client/talvo_driver.h"
#include "platform/ui/system_tray.h"
#include "platform/ui/ui.h"
#include "scoped_temp_dir.h"
#include "server/command_handler.h"
#include "server/driver.h"
#include "server/line_server.h"
#include "server/ui_invoker.h"
#include "source_dir.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"
#include "wait_until.h"

namespace {

using talvo_test::ControlInfo;
using talvo_test::TalvoDriver;
using shell_ui_test::RunUntil;

// Builds one socket path in a temporary directory and gives the same string to the driver's server
// and to each fixture's client, so both ends meet inside this process. A UI test then opens a
// fresh window, sends requests from a second thread through Drive while the main thread runs the
// UI loop, and compares the answers with the window's state and the events it recorded. The
// directory object is allocated and never deleted, so its destructor does not take the socket away
// from the driver, which lives equally long.
const std::string& SocketPath() {
  static const ScopedTempDir* dir = new ScopedTempDir;
  static const std::string path = dir->path() + "driver.sock";
  return path;
}

// Started once for the whole test program and never destroyed, as in the program.
void EnsureDriver() {
  // The initialiser of a static local runs on the first call alone, so later tests reuse the
  // driver and whatever it has recorded. EXPECT rather than ASSERT, because a fatal assertion
  // returns without a value and this lambda must return a pointer.
  static talvo_driver::Driver* driver = [] {
    auto* d = new talvo_driver::Driver;
    std::string error;
    EXPECT_TRUE(d->Start(SocketPath(), &error)) << error;
    return d;
  }();
  (void)driver;
}

// A copy by value of what a test needs from a toolkit event, readable after the handler has
// returned and the sender is gone.
struct Event {
  int type;
  std::string sender;
  ui::WPARAM param;
  ui::UiPoint point{};  // where a mouse event was (not compared)
  // Leaving the point out lets a test write an expected event without knowing the layout:
  // {kEventClick, "btn", 0} equals a click anywhere on the button. A test that cares about the
  // place reads `point` itself.
  bool operator==(const Event& o) const { return type == o.type && sender == o.sender && param == o.param; }
};

// gtest prints events through this when a comparison fails. It is found by argument-dependent
// lookup, so it has to stay in the namespace of Event.
std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << "{" << e.type << ", " << e.sender << ", " << e.param << "}";
}

// The window the driver works on; it records the events its controls raise and its closes.
class DrivenWindow : public ui::WindowImplBase {
 public:
  static constexpr char kClass[] = "DrivenWindow";

  // Both pointers are borrowed from the fixture and written during events and closes, so the
  // window must be destroyed before the fixture is. TearDown sees to that.
  DrivenWindow(std::vector<Event>* events, int* closes) : events_(events), closes_(closes) {}

  // Must spell the same name as kClass: the tests ask for the window by kClass, and the driver
  // finds it by its class name.
  std::wstring GetWindowClassName() const override { return L"DrivenWindow"; }
  std::wstring GetSkinFolder() override {
    return nbase::UTF8ToWide(talvo_test::SourceDir() + "/tests/e2e/driver/skins");
  }
  std::wstring GetSkinFile() override { return L"driven_window.xml"; }
  void InitWindow() override {
    // One handler on the root sees the events of the controls below it, including rows that a test
    // adds after the window was made.
    GetRoot()->AttachBubbledEvent(ui::kEventAll, [this](ui::EventArgs* e) {
      // Only these types are kept. Tests compare the whole list of events, so recording mouse
      // moves or focus changes would make such exact comparisons fail.
      switch (e->Type) {
        case ui::kEventClick:
        case ui::kEventMouseDoubleClick:
        case ui::kEventMouseMenu:
        case ui::kEventSelect:
        case ui::kEventUnSelect:
        case ui::kEventTextChange:
        case ui::kEventReturn:
        case ui::kEventTab:
          // `wParam` is kept because it tells events of one type apart: the item's index for a
          // selection, the key for Return and Tab.
          events_->push_back({e->Type, e->pSender->GetUTF8Name(), e->wParam, e->ptMouse});
          break;
        default:
          break;
      }
      return true;
    });
  }
  ui::LRESULT OnClose(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled) override {
    // Counts the close and, with `handled` false, leaves the closing itself to the toolkit.
    // Marking it handled would keep the window open, and the close test waits for it to go.
    ++*closes_;
    handled = false;
    return 0;
  }

 private:
  std::vector<Event>* events_;
  int* closes_;
};

// gtest makes a new fixture for each test, so the window, the client and the event list start
// fresh. The driver does not: its records of toasts and shown windows run on through the whole
// program, and tests must allow for entries from earlier ones.
class DriverUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `client_` is already constructed here, in the first test with a path where nothing listens
    // yet. No request may be sent before this line.
    EnsureDriver();
    auto* window = new DrivenWindow(&events_, &closes_);
    handle_ = window->Create(0, L"", ui::UI_WNDSTYLE_DIALOG, 0);
    // On failure this returns before `window_` is set, and gtest then skips the test body, so no
    // test runs with the null pointer.
    ASSERT_NE(handle_, 0u);
    window->CenterWindow();
    window->ShowWindowCmd(ui::SW_SHOWNORMAL);
    // Lays the controls out at once. Without it the first request could find them with no area,
    // and a click needs one to land on.
    window->ArrangeNow();
    window_ = window;
  }
  void TearDown() override {
    // Goes over all windows rather than `window_` alone, so toasts, boxes, menus or a second
    // window left by a failed test do not leak into the next. It runs while `events_` and
    // `closes_` still exist, which windows may write to as they close.
    for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  }

  // Runs `f` with the client on a thread of its own while this thread runs the UI loop.
  template <typename F>
  auto Drive(F f) {
    // An optional because the result is filled in later, on the other thread, and some result
    // types, such as AssertionResult, have no default constructor.
    std::optional<std::invoke_result_t<F&, TalvoDriver&>> result;
    OnClientThread([&] { result.emplace(f(client_)); });
    // The value is there by now: OnClientThread has joined the thread, and if `f` threw, it
    // rethrew before this line could read an empty optional.
    return std::move(*result);
  }
  // Not a template: std::async instantiated for each of the many calls above doubled this
  // file's compile time. An exception `work` throws comes out here, as from a future.
  void OnClientThread(const std::function<void()>& work) {
    // Atomic because the client thread sets it while this thread's loop keeps reading it. `thrown`
    // needs no such care, since it is read only after the join.
    std::atomic<bool> done{false};
    std::exception_ptr thrown;
    std::thread client_thread([&] {
      try {
        work();
      } catch (...) {
        // An exception that left the thread's function would end the whole test program. It is
        // carried over to the test's thread instead, where gtest reports it for this one test.
        thrown = std::current_exception();
      }
      // Set after success and after an exception alike, so a request that throws ends the loop at
      // once and not after 60 seconds.
      done = true;
    });
    // The loop has to run here because the driver handles actions on this thread; blocking in the
    // join straight away would leave them unanswered. When the bound passes the failure is
    // recorded and the join still follows, since the client thread works on references into this
    // stack frame.
    EXPECT_TRUE(RunUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    client_thread.join();
    if (thrown) std::rethrow_exception(thrown);
  }
  std::optional<ControlInfo> Control(const std::string& name) {
    // The reference leaves `nth` at -1 and `within` empty, so it suits names that occur once in
    // the window.
    return Drive([&](TalvoDriver& d) { return d.Control({DrivenWindow::kClass, name}); });
  }
  std::vector<Event> TakeEvents() {
    // The swap leaves `events_` empty, so each call returns only what came since the one before.
    // No lock is needed: events are recorded on this thread, and Drive has returned before a test
    // gets here.
    std::vector<Event> taken;
    taken.swap(events_);
    return taken;
  }

  // Used by one thread at a time. Drive joins its thread before returning, so a test may read
  // last_error() directly afterwards.
  TalvoDriver client_{SocketPath()};
  ui::Window* window_ = nullptr;
  ui::WindowHandle handle_ = 0;
  std::vector<Event> events_;
  int closes_ = 0;
};

TEST_F(DriverUiTest, ListsWindowsAndDescribesControls) {
  const auto window = Drive([](TalvoDriver& d) { return d.Window(DrivenWindow::kClass); });
  ASSERT_TRUE(window);
  // Handles can be compared directly because the driver runs in this same process.
  EXPECT_EQ(window->handle, handle_);
  EXPECT_EQ(window->title, "驱动测试");  // the skin's
  EXPECT_TRUE(window->visible);
  EXPECT_TRUE(window->enabled);
  EXPECT_GT(window->rect.width, 300);

  // The rows set the flags apart from each other: btn_hidden is hidden yet enabled, btn_disabled
  // shown yet disabled, and of the two checkable controls only op_a starts checked. An answer that
  // mixed up two flags would fail one of them.
  const struct {
    const char* name;
    const char* type;
    const char* text;
    bool visible;
    bool enabled;
    bool checkable;
    bool checked;
  } cases[] = {
      {"caption", "Label", "标题文字", true, true, false, false},
      {"edit", "RichEdit", "", true, true, false, false},
      {"btn", "Button", "按钮", true, true, false, false},
      {"btn_disabled", "Button", "不可用", true, false, false, false},
      {"btn_hidden", "Button", "隐藏", false, true, false, false},
      {"op_a", "Option", "甲", true, true, true, true},
      {"check", "CheckBox", "勾选", true, true, true, false},
      {"combo", "Combo", "", true, true, false, false},
  };
  for (const auto& c : cases) {
    const std::optional<ControlInfo> info = Control(c.name);
    // Fatal, because the lines below dereference `info`. A missing control therefore ends the
    // table at that row.
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->type, c.type) << c.name;
    EXPECT_EQ(info->text, c.text) << c.name;
    EXPECT_EQ(info->visible, c.visible) << c.name;
    EXPECT_EQ(info->enabled, c.enabled) << c.name;
    EXPECT_EQ(info->checkable, c.checkable) << c.name;
    EXPECT_EQ(info->checked, c.checked) << c.name;
    EXPECT_EQ(info->window, DrivenWindow::kClass) << c.name;
    EXPECT_EQ(info->window_handle, handle_) << c.name;
  }
  // The order of the items is the toolkit's to keep; here only which they are.
  EXPECT_THAT(Control("combo")->items, ::testing::UnorderedElementsAre("一", "二", "三"));

  const talvo_test::Rect button = Control("btn")->rect;  // where the skin puts it in the window
  EXPECT_EQ(button.width, 80);
  EXPECT_EQ(button.height, 30);
  // Counted from the window's edge, not the screen's, so it stays 10 wherever CenterWindow has put
  // the window.
  EXPECT_EQ(button.x, 10);

  // Without a window every window is searched; a missing control or window is no control.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Control({"", "btn"}); }));
  EXPECT_FALSE(Control("nothing_by_this_name"));
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Control({"NoSuchWindow", "btn"}); }));

  // The state is read live.
  window_->FindControl(L"btn_hidden")->SetVisible(true);
  // Changed on the toolkit's objects directly, on the UI thread and with no request under way. The
  // next request has to show the new state, which an answer kept from before would not.
  window_->FindControl(L"btn")->SetEnabled(false);
  EXPECT_TRUE(Control("btn_hidden")->visible);
  EXPECT_FALSE(Control("btn")->enabled);
}

TEST_F(DriverUiTest, ClicksAndDoubleClicksRaiseTheToolkitsEvents) {
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "btn"}); }));
  // Comparing the whole list shows that the click raised exactly one event, and also that opening
  // the window raised none of the recorded types.
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{ui::kEventClick, "btn", 0}}));

  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.DoubleClick({DrivenWindow::kClass, "btn"}); }));
  const std::vector<Event> events = TakeEvents();
  // Only looked for, not compared exactly, because a double click may raise further events around
  // this one.
  EXPECT_NE(std::find(events.begin(), events.end(), Event{ui::kEventMouseDoubleClick, "btn", 0}), events.end());

  // A disabled button takes the click and does nothing; a hidden one cannot be clicked.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "btn_disabled"}); }));
  EXPECT_TRUE(TakeEvents().empty());
  const ::testing::AssertionResult hidden = Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "btn_hidden"}); });
  EXPECT_FALSE(hidden);
  EXPECT_NE(std::string(hidden.message()).find("not shown"), std::string::npos) << hidden.message();
  EXPECT_TRUE(TakeEvents().empty());

  // Options of a group and a check box, as a user clicks them.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "op_b"}); }));
  EXPECT_TRUE(Control("op_b")->checked);
  // op_a started checked, so this shows that the click went through the group's own logic and did
  // not merely set op_b.
  EXPECT_FALSE(Control("op_a")->checked);
  // The box starts unchecked, so the first click must check it and the second uncheck it again.
  for (bool checked : {true, false}) {
    EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "check"}); }));
    EXPECT_EQ(Control("check")->checked, checked);
  }
}

TEST_F(DriverUiTest, TypingAndKeysGoThroughTheEdits) {
  // The text mixes ASCII, Chinese and an emoji outside the basic plane, which takes two UTF-16
  // units. Typing that sent one unit per character, or lost half of a pair, would read back
  // differently.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Type({DrivenWindow::kClass, "edit"}, "ab1 中文😀"); }));
  EXPECT_EQ(Control("edit")->text, "ab1 中文😀");
  EXPECT_TRUE(Control("edit")->focused);
  std::vector<Event> events = TakeEvents();
  EXPECT_FALSE(events.empty());
  // Only the first event is compared, since how many text changes the typing is split into is not
  // fixed here.
  EXPECT_EQ(events.front(), (Event{ui::kEventTextChange, "edit", 0}));

  // Into the password edit: the driver reads back what was typed, not the mask.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Type({DrivenWindow::kClass, "secret"}, "talvo123"); }));
  EXPECT_EQ(Control("secret")->text, "talvo123");
  EXPECT_EQ(Control("edit")->text, "ab1 中文😀");

  // Keys go to the control named (clicked into first), else to the window's focus.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.PressKeys({DrivenWindow::kClass, "edit"}, {"Ctrl+A", "Backspace", "x", "Shift+y"}); }));
  EXPECT_EQ(Control("edit")->text, "xY");
  // Drops the text changes made by the keys above, so the next comparison sees only Return and
  // Tab.
  TakeEvents();
  // With no control named, the keys go to the edit that the call before left focused. The order of
  // the two calls therefore matters.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.PressKeys({DrivenWindow::kClass, ""}, {"Return", "Tab"}); }));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{ui::kEventReturn, "edit", ui::VK_RETURN}, {ui::kEventTab, "edit", ui::VK_TAB}}));

  // In the first row a valid key stands before the unknown one. The list must be checked in full
  // before the first key is pressed, or a Return event would be recorded and the check after the
  // loop would fail.
  const struct {
    const char* control;
    std::vector<std::string> keys;
    const char* error;
  } refused[] = {
      {"edit", {"Return", "NoSuchKey"}, "unknown key \"NoSuchKey\""},
      {"btn_hidden", {"Return"}, "not shown"},
  };
  for (const auto& r : refused) {
    const ::testing::AssertionResult result = Drive([&](TalvoDriver& d) { return d.PressKeys({DrivenWindow::kClass, r.control}, r.keys); });
    EXPECT_FALSE(result) << r.control;
    EXPECT_NE(std::string(result.message()).find(r.error), std::string::npos) << result.message();
  }
  EXPECT_TRUE(TakeEvents().empty()) << "a refused list of keys presses none of them";
  // A disabled edit takes no focus, so nothing is typed (anywhere else either).
  const ::testing::AssertionResult disabled = Drive([](TalvoDriver& d) { return d.Type({DrivenWindow::kClass, "edit_disabled"}, "zz"); });
  EXPECT_FALSE(disabled);
  EXPECT_NE(std::string(disabled.message()).find("did not take the focus"), std::string::npos) << disabled.message();
  EXPECT_EQ(Control("edit_disabled")->text, "");
  // The edit used before is checked too: the refused text must not have gone to a control that had
  // the focus earlier.
  EXPECT_EQ(Control("edit")->text, "xY");
  const ::testing::AssertionResult not_edit = Drive([](TalvoDriver& d) { return d.Type({DrivenWindow::kClass, "btn"}, "x"); });
  EXPECT_FALSE(not_edit);
  EXPECT_NE(std::string(not_edit.message()).find("not an edit"), std::string::npos) << not_edit.message();
}

TEST_F(DriverUiTest, ComboItemsAreChosenByTheirTextEvenWhenChosenAgain) {
  // The second round chooses the item that is already current and must still raise the select
  // event with index 1. TakeEvents empties the list in each round, so the first round's event
  // cannot pass for the second's.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.SelectItem({DrivenWindow::kClass, "combo"}, "二"); }));
    const std::optional<ControlInfo> combo = Control("combo");
    EXPECT_EQ(combo->text, "二");
    EXPECT_EQ(combo->current, 1);
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{ui::kEventSelect, "combo", 1}})) << "round " << round;
  }
  const ::testing::AssertionResult missing = Drive([](TalvoDriver& d) { return d.SelectItem({DrivenWindow::kClass, "combo"}, "四"); });
  EXPECT_FALSE(missing);
  // Each piece is searched for separately, so the order in which the message lists the items is
  // left open.
  for (const char* item : {"has no item \"四\" (it has: ", "一", "二", "三"}) {
    EXPECT_NE(std::string(missing.message()).find(item), std::string::npos) << missing.message();
  }
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(DriverUiTest, ToastsAreRecordedAndStayRecordedAfterTheyClose) {
  auto live_toasts = [] {
    int n = 0;
    // The cast gives null for a window of another class and for a null pointer, so only living
    // toasts add 1 to the count.
    for (ui::WindowHandle h : ui::GetAllWindowHandles()) n += dynamic_cast<nim_comp::Toast*>(ui::Window::FromHandle(h)) != nullptr;
    return n;
  };
  // The first toast, given 30, closes by itself, while the second, given 0, stays. The number of
  // living toasts thus falls from 2 to 1, which the test waits for below.
  nim_comp::Toast::ShowToast(L"短暂的提示", 30, 0);
  nim_comp::Toast::ShowToast(L"常驻的提示", 0, handle_);
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.WaitForToast("短暂的提示"); }));
  EXPECT_TRUE(RunUntil([&] { return live_toasts() == 1; }));
  // The closed one is still on the record, in the order they showed.
  const std::vector<std::string> toasts = Drive([](TalvoDriver& d) { return d.Toasts(); });
  // Needed before `end() - 2`, which would point before the start of a shorter list. Only the last
  // two are compared because the driver's record may begin with toasts of earlier tests.
  ASSERT_GE(toasts.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(toasts.end() - 2, toasts.end()),
            (std::vector<std::string>{"短暂的提示", "常驻的提示"}));
  // Control lookup goes by living windows, not by the record, so the toast that closed is no
  // longer found here.
  EXPECT_EQ(Drive([](TalvoDriver& d) { return d.Control({"Toast", "content"}); })->text, "常驻的提示");
  const auto shown = Drive([](TalvoDriver& d) { return d.ShownWindows(); });
  EXPECT_GE(std::count_if(shown.begin(), shown.end(), [](const auto& w) { return w.class_name == "Toast"; }), 2);
}

TEST_F(DriverUiTest, MessageBoxesAreReadAndAnswered) {
  // An optional keeps "not answered yet" apart from every value of MsgBoxRet. The callback writes
  // to this local, so the box has to be answered before the test returns.
  std::optional<MsgBoxRet> answer;
  ShowMsgBox(handle_, L"确定要离开房间吗？", L"提示", L"确定", L"取消", [&](MsgBoxRet ret) { answer = ret; });
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.WaitForMsgBox("确定要离开房间吗？"); }));
  const auto box = Drive([](TalvoDriver& d) { return d.MsgBox(); });
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "提示");
  // The box's owner is disabled while it shows; a click there does nothing.
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Window(DrivenWindow::kClass); })->enabled);
  // Success means that the click was delivered, not that something reacted to it. The empty event
  // list on the next line shows that the disabled owner ignored it.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "btn"}); }));
  EXPECT_TRUE(TakeEvents().empty());

  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.AnswerMsgBox(TalvoDriver::kMsgBoxNo); }));
  // The callback may run after the click has been answered, so the loop runs until it has.
  EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, MB_NO);
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.WaitForWindowGone(TalvoDriver::kMsgBoxClass); }));
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Window(DrivenWindow::kClass); })->enabled);
}

TEST_F(DriverUiTest, ClosingAWindowTakesItsOwnCloseRoad) {
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.CloseWindow(DrivenWindow::kClass); }));
  // The request can be answered before the window is gone, so the loop runs on until it is. One
  // counted close then shows that OnClose was passed through once.
  EXPECT_TRUE(RunUntil([&] { return !ui::IsWindow(handle_); }));
  EXPECT_EQ(closes_, 1);
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.WaitForWindowGone(DrivenWindow::kClass); }));
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.CloseWindow(DrivenWindow::kClass); }));
}

TEST_F(DriverUiTest, ControlsOfOneNameAreListedInOrderAndTheNthIsDriven) {
  auto* root = dynamic_cast<ui::Box*>(window_->FindControl(L"root"));
  for (const wchar_t* text : {L"第一行", L"第二行", L"第三行"}) {
    auto* row = new ui::Button();
    row->SetName(L"row");
    row->SetText(text);
    // A fixed height gives each row an area once the window is arranged, so the clicks below have
    // something to land on.
    row->SetFixedHeight(20);
    root->Add(row);
  }
  // FindControl returns the first of the three. The hidden row keeps its place in the list, so
  // index 0 still means it and index 1 still means the second row.
  window_->FindControl(L"row")->SetVisible(false);
  window_->ArrangeNow();
  const auto rows = Drive([](TalvoDriver& d) { return d.Controls({DrivenWindow::kClass, "row"}); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "第一行");
  EXPECT_FALSE(rows[0].visible);
  EXPECT_EQ(rows[2].text, "第三行");
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Controls({DrivenWindow::kClass, "none"}); }).empty());
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Controls({"NoSuchWindow", "row"}); }).empty());

  TakeEvents();
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "row", 1}); }));
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.DoubleClick({DrivenWindow::kClass, "row", 2}); }));
  const auto events = TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), (Event{ui::kEventClick, "row", 0}));
  // The click event carries the name "row", which all three share. This lookup shows which row
  // index 1 stands for.
  EXPECT_EQ(Drive([](TalvoDriver& d) { return d.Control({DrivenWindow::kClass, "row", 1}); })->text, "第二行");
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "row", 0}); }))
      << "the first row is hidden";
  // Three rows have the indices 0 to 2, so 3 names none, and the click must fail rather than fall
  // back to another row.
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "row", 3}); }));
}

TEST_F(DriverUiTest, AContextClickRaisesTheControlsMenuEventAndNoClick) {
  TakeEvents();
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.ContextClick({DrivenWindow::kClass, "btn"}); }));
  std::vector<std::string> menus;
  for (const Event& e : TakeEvents()) {
    EXPECT_NE(e.type, ui::kEventClick) << "a right click is no click";
    if (e.type == ui::kEventMouseMenu) menus.push_back(e.sender);
  }
  EXPECT_EQ(menus, (std::vector<std::string>{"btn"}));
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.ContextClick({DrivenWindow::kClass, "row", 0}); }))
      << "a hidden control";
}

TEST_F(DriverUiTest, ARichEditsItemsAndARightClickAtAPointOfIt) {
  auto* edit = dynamic_cast<ui::RichEdit*>(window_->FindControl(L"edit"));
  ASSERT_NE(edit, nullptr);
  edit->SetContextMenuEnabled(true);
  edit->SetText(L"ab");
  // Puts the insertion point behind "ab", so the object lands after the text and the text inserted
  // next lands after the object. The content becomes "ab", the object, "c\nd", with the line break
  // inside its run and not splitting it.
  edit->SetSel(-1, 0);
  ui::RichEditObject face;
  face.kind = 1;
  face.descriptor = L"[微笑]";
  face.id = L"id-1";
  ASSERT_TRUE(edit->InsertObject(face));
  edit->ReplaceSel(L"c\nd");
  const auto info = Control("edit");
  ASSERT_TRUE(info);
  using Item = ControlInfo::RichItem;
  EXPECT_EQ(info->rich_items, (std::vector<Item>{{0, "ab", ""}, {1, "[微笑]", "id-1"}, {0, "c\nd", ""}}));

  TakeEvents();
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.RightClick({DrivenWindow::kClass, "edit"}, 3, 5); }));
  std::vector<ui::UiPoint> at;
  for (const Event& e : TakeEvents()) {
    if (e.type == ui::kEventMouseMenu) at.push_back(e.point);
  }
  ASSERT_EQ(at.size(), 1u);
  // The request gives the point in the control's coordinates, while the event carries the
  // window's. For an edit whose left edge is at 10, a click at 3 arrives at 13.
  EXPECT_EQ(at[0].x, info->rect.x + 3);
  EXPECT_EQ(at[0].y, info->rect.y + 5);
  EXPECT_FALSE(Drive([&](TalvoDriver& d) { return d.RightClick({DrivenWindow::kClass, "edit"}, -1, 5); }))
      << "a point outside the control";
}

TEST_F(DriverUiTest, ABatchActsOnEachControlInTurnAndStopsAtItsFirstError) {
  // Leaves out the other events that a double click raises and keeps order and repeats, so the
  // result reads as the sequence of controls that were double-clicked.
  auto double_clicks = [](const std::vector<Event>& events) {
    std::vector<std::string> on;
    for (const Event& e : events) {
      if (e.type == ui::kEventMouseDoubleClick) on.push_back(e.sender);
    }
    return on;
  };
  TakeEvents();
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> delivered;
  const Clock::time_point before = Clock::now();
  ASSERT_TRUE(Drive([&](TalvoDriver& d) {
    return d.DoubleClickEach({{DrivenWindow::kClass, "btn"}, {DrivenWindow::kClass, "check"}}, &delivered);
  }));
  const Clock::time_point after = Clock::now();
  EXPECT_EQ(double_clicks(TakeEvents()), (std::vector<std::string>{"btn", "check"}));
  // When each reached the window, in the test's own clock (to the microsecond).
  ASSERT_EQ(delivered.size(), 2u);
  // Delivery times come in whole microseconds, so `before` is rounded down as well: taken at 100.7
  // µs, it would otherwise lie after a delivery reported as 100. `after` needs no rounding, since
  // rounding down only makes the delivery earlier.
  EXPECT_LE(std::chrono::floor<std::chrono::microseconds>(before), delivered[0]);
  EXPECT_LE(delivered[0], delivered[1]);
  EXPECT_LE(delivered[1], after);

  // A request that fails ends the batch: nothing after it runs.
  const auto failed = Drive([](TalvoDriver& d) {
    return d.DoubleClickEach({{DrivenWindow::kClass, "btn"}, {DrivenWindow::kClass, "nothing"},
                              {DrivenWindow::kClass, "check"}});
  });
  EXPECT_FALSE(failed);
  EXPECT_THAT(failed.message(), ::testing::HasSubstr("nothing"));
  // The first double click stays done although the batch failed. "check", after the failing entry,
  // must not appear.
  EXPECT_EQ(double_clicks(TakeEvents()), (std::vector<std::string>{"btn"}));
}

TEST_F(DriverUiTest, WithinNamesTheBoxWhoseControlsCount) {
  // Two lists with rows alike: "within" tells one list's rows from the other's.
  auto* root = dynamic_cast<ui::Box*>(window_->FindControl(L"root"));
  for (const wchar_t* list_name : {L"list_a", L"list_b"}) {
    auto* list = new ui::VBox();
    list->SetName(list_name);
    // Room for two rows of 20, so both cells of each list lie in view and can be clicked.
    list->SetFixedHeight(40);
    root->Add(list);
    for (const wchar_t* text : {L"甲", L"乙"}) {
      auto* row = new ui::Button();
      row->SetName(L"cell");
      // The list's name goes into the text because the cells share one name: "list_a甲" and
      // "list_b甲" then tell which list a row came from.
      row->SetText(std::wstring(list_name) + text);
      row->SetFixedHeight(20);
      list->Add(row);
    }
  }
  window_->ArrangeNow();
  EXPECT_EQ(Drive([](TalvoDriver& d) { return d.Controls({DrivenWindow::kClass, "cell"}); }).size(), 4u);
  const auto b_rows = Drive([](TalvoDriver& d) { return d.Controls({DrivenWindow::kClass, "cell", -1, "list_b"}); });
  ASSERT_EQ(b_rows.size(), 2u);
  EXPECT_EQ(b_rows[0].text, "list_b甲");
  EXPECT_EQ(b_rows[1].text, "list_b乙");
  EXPECT_EQ(Drive([](TalvoDriver& d) { return d.Control({DrivenWindow::kClass, "cell", 1, "list_a"}); })->text,
            "list_a乙");
  // An unknown box yields no control. Falling back to the whole window would find the four cells
  // here and hide a misspelt name.
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Control({DrivenWindow::kClass, "cell", -1, "root_none"}); }));
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Controls({DrivenWindow::kClass, "list_a", -1, "list_a"}); })
                  .empty())
      << "a control is not below itself";
  // Actions take it too.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "cell", 1, "list_b"}); }));
  // Index 2 would be valid among the window's four cells but lies past the two in list_b, so this
  // shows that counting starts anew inside the box.
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.Click({DrivenWindow::kClass, "cell", 2, "list_b"}); }));
}

// Rows "行0", "行1"... of a list that makes only the rows in view.
class NumberedRows : public ui::RowFactory {
 public:
  explicit NumberedRows(size_t count) : count_(count) {}
  size_t GetRowCount() const override { return count_; }
  // With this height, a list 60 high has room for three rows, and 500 rows come to 10000 in all.
  // Row 400 starts at 8000, far out of view.
  int GetRowHeight() const override { return 20; }
  ui::Control* MakeRow() override {
    auto* row = new ui::ListContainerElement();
    // Every row gets the same name, and MakeRow is told no index. A row can therefore be
    // recognised only by the text that FillRow gives it.
    row->SetName(L"row");
    return row;
  }
  void FillRow(ui::Control* row, size_t index) override {
    dynamic_cast<ui::ListContainerElement*>(row)->SetText(L"行" + std::to_wstring(index));
  }

 private:
  size_t count_;
};

TEST_F(DriverUiTest, ARowOutOfViewOfAListThatMakesTheRowsInViewIsRevealedByTheWheelAndDriven) {
  auto* root = dynamic_cast<ui::Box*>(window_->FindControl(L"root"));
  auto* list = new ui::ListBox();
  list->SetName(L"made_list");
  list->SetFixedHeight(60);
  root->Add(list);
  list->SetRowFactory(std::make_unique<NumberedRows>(500));
  window_->ArrangeNow();
  const talvo_test::ControlRef rows{DrivenWindow::kClass, "row", -1, "made_list"};
  const auto made = Drive([&](TalvoDriver& d) { return d.Controls(rows); });
  ASSERT_FALSE(made.empty());
  // Makes sure that the rows below really have to be brought into view. If the list made all 500
  // at once, RevealRow could succeed without turning the wheel.
  EXPECT_TRUE(std::none_of(made.begin(), made.end(), [](const ControlInfo& c) { return c.text == "行400"; }))
      << "the row far down is not made";

  // Down to a row far below, then back up to one near the top (the wheel goes to the end first).
  for (const int index : {400, 3, 499, 0}) {
    SCOPED_TRACE(index);
    const std::string text = "行" + std::to_string(index);
    const std::optional<int> nth = Drive([&](TalvoDriver& d) { return d.RevealRow(rows, text); });
    ASSERT_TRUE(nth) << client_.last_error();
    talvo_test::ControlRef row = rows;
    // The index counts only the rows made at this moment, so it holds until the list is scrolled
    // again. It goes into a copy, and `rows` keeps -1 for the next search.
    row.nth = *nth;
    const std::optional<ControlInfo> found = Drive([&](TalvoDriver& d) { return d.Control(row); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, text);
    EXPECT_TRUE(found->visible);
    TakeEvents();
    ASSERT_TRUE(Drive([&](TalvoDriver& d) { return d.Click(row); }));
    // The selection counts over all 500 rows, whereas `nth` counts only those made. For "行400" it
    // must be 400, however small `nth` is.
    EXPECT_EQ(list->GetCurSel(), index) << "the click landed on the row revealed";
    EXPECT_THAT(TakeEvents(), ::testing::Contains(Event{ui::kEventSelect, "made_list", static_cast<ui::WPARAM>(index)}));
  }

  // The rows run from 0 to 499, so this text does not exist, and the search has to end with an
  // error instead of turning the wheel without end.
  EXPECT_FALSE(Drive([&](TalvoDriver& d) { return d.RevealRow(rows, "行500"); }));
  EXPECT_THAT(client_.last_error(), ::testing::HasSubstr("from its top to its end"));
  talvo_test::ControlRef no_list = rows;
  no_list.within = "no_list";
  EXPECT_FALSE(Drive([&](TalvoDriver& d) { return d.RevealRow(no_list, "行1"); }));
}

TEST_F(DriverUiTest, MenuItemsArePickedByTheirNameOnceTheMenuShows) {
  std::vector<std::string> chosen;
  auto* menu = new ui::CMenuWnd(handle_);
  ASSERT_TRUE(menu->Init(L"wek_chat_room_tray_menu.xml", ui::UiPoint{100, 100}));
  // Both items get a handler, so picking the wrong one would show up in `chosen` and not pass
  // unnoticed.
  for (const wchar_t* item : {L"quit", L"logoff"}) {
    menu->FindMenuItem(item)->AttachSelect([&chosen](ui::EventArgs* e) {
      chosen.push_back(e->pSender->GetUTF8Name());
      return true;
    });
  }
  menu->Show();
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.PickMenuItem("logoff"); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"logoff"});
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.WaitForWindowGone(TalvoDriver::kMenuClass); }));
  EXPECT_FALSE(Drive([](TalvoDriver& d) {
    // This wait is expected to fail and so runs its full length. The default bound would cost the
    // test 30 seconds.
    return d.PickMenuItem("quit", std::chrono::milliseconds(200));
  })) << "no menu open";
}

TEST_F(DriverUiTest, TheDriverStandsInForTheNotificationArea) {
  std::vector<ui::UINT> clicks;
  ui::SystemTray tray([&clicks](ui::UINT message) { clicks.push_back(message); });
  const std::wstring icon = nbase::UTF8ToWide(talvo_test::ThemeDir() + "/public/app_icon.png");
  EXPECT_FALSE(tray.Show(icon, L"Talvo聊天室")) << "the headless desktop has none";

  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.SetTrayArea(true); }));
  EXPECT_TRUE(ui::SystemTray::IsAvailable());
  ASSERT_TRUE(tray.Show(icon, L"Talvo聊天室"));
  const auto icons = Drive([](TalvoDriver& d) { return d.TrayIcons(); });
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tooltip, "Talvo聊天室");
  for (const char* click : {"left", "double", "context", "middle"}) {
    EXPECT_TRUE(Drive([click](TalvoDriver& d) { return d.ClickTrayIcon(0, click); })) << click;
  }
  // Four clicks are sent and each call succeeds, yet only three messages arrive: the middle click
  // is delivered without anything coming of it.
  EXPECT_EQ(clicks, (std::vector<ui::UINT>{ui::WM_LBUTTONUP, ui::WM_LBUTTONDBLCLK, ui::WM_RBUTTONUP}))
      << "a middle click reaches nobody";
  // One icon is shown, so 0 is the only valid index.
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.ClickTrayIcon(1, "left"); }));
  EXPECT_FALSE(Drive([](TalvoDriver& d) { return d.ClickTrayIcon(0, "triple"); }));

  tray.Hide();
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.TrayIcons(); }).empty());
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.SetTrayArea(false); }));
  EXPECT_FALSE(ui::SystemTray::IsAvailable());
  // The setting belongs to the driver that all tests share, so it is given back to the desktop
  // here. Otherwise later tests would run with the area forced off.
  ASSERT_TRUE(Drive([](TalvoDriver& d) { return d.SetTrayArea(std::nullopt); }));
  EXPECT_FALSE(ui::SystemTray::IsAvailable()) << "the desktop's own answer again";
}

TEST_F(DriverUiTest, BadRequestsAreAnsweredWithAnErrorAndTheirId) {
  talvo_driver::UiInvoker invoker;
  talvo_driver::CommandHandler handler(&invoker, nullptr, nullptr);
  // A line that is no JSON object never reaches the UI thread.
  for (const char* line : {"", "not json", "[1,2]", "{\"cmd\": "}) {
    // Called on this thread while no loop runs. A line passed on to the invoker would wait for the
    // very thread that is waiting here, so a prompt answer shows that it was turned away before.
    const std::string answer = handler.HandleLine(line);
    EXPECT_NE(answer.find("\"ok\":false"), std::string::npos) << line << " -> " << answer;
    EXPECT_NE(answer.find("not a JSON object"), std::string::npos) << line << " -> " << answer;
  }
  // An empty window or control means that the field is left out of the request, not that it is
  // sent empty. The rows go from an unknown command through missing fields to names that match
  // nothing.
  const struct {
    const char* cmd;
    const char* window;
    const char* control;
    const char* error;
  } cases[] = {
      {"fly", "", "", "unknown command \"fly\""},
      {"click", DrivenWindow::kClass, "", "names no control"},
      {"click", "NoSuchWindow", "btn", "no window \"NoSuchWindow\""},
      {"click", DrivenWindow::kClass, "nothing", "no control \"nothing\" in window \"DrivenWindow\""},
      {"double_click", "", "nothing", "no control \"nothing\" in any window"},
      {"close_window", "", "", "names no window"},
  };
  for (const auto& c : cases) {
    Json::Value request(Json::objectValue);
    request["cmd"] = c.cmd;
    if (*c.window) request["window"] = c.window;
    if (*c.control) request["control"] = c.control;
    const bool ok = Drive([&](TalvoDriver& d) { return d.Call(request).has_value(); });
    EXPECT_FALSE(ok) << c.cmd;
    // Read before any other request is made through the same client, so it is still the error of
    // the call just above.
    const std::string error = Drive([](TalvoDriver& d) { return d.last_error(); });
    EXPECT_NE(error.find(c.error), std::string::npos) << c.cmd << ": " << error;
  }
  // The connection stays usable after errors.
  EXPECT_TRUE(Drive([](TalvoDriver& d) { return d.Pid().has_value(); }));
}

TEST(DriverPartsTest, UiWaitsEndAtTheirBoundOrWhenTheDriverStops) {
  // This thread does not run the loop while it waits, so the work cannot run in time.
  talvo_driver::UiInvoker bounded(std::chrono::milliseconds(30));
  QString error;
  EXPECT_FALSE(bounded.Run([] { return QJsonObject(); }, &error));
  EXPECT_EQ(error, "the UI thread did not answer in time");

  talvo_driver::UiInvoker stopping;
  // The launch policy matters: a deferred task would run only inside get(), after Stop, and no
  // wait would ever be interrupted.
  auto waiting = std::async(std::launch::async, [&] {
    QString e;
    const bool answered = stopping.Run([] { return QJsonObject(); }, &e).has_value();
    return std::make_pair(answered, e);
  });
  // Nothing makes Stop hold back until Run has begun, so either may come first. Both orders have
  // to end with the same error.
  stopping.Stop();
  const auto [answered, stop_error] = waiting.get();
  EXPECT_FALSE(answered);
  EXPECT_EQ(stop_error, "the driver is stopping");
  // Has to come while both invokers are still in scope. The work they queued runs late here and
  // must not touch the stack frames of the Run calls that gave up on it.
  shell_ui_test::Flush();  // the queued work runs now, its waiter long gone
}

TEST(DriverPartsTest, ASecondServerTakesThePathOverAndTheFirstLeavesItAlone) {
  // A directory of its own: taking over the path from SocketPath() would cut the shared driver off
  // from the other tests.
  ScopedTempDir dir;
  const std::string path = dir.path() + "s.sock";
  auto echo = [](const char* who) { return [who](const std::string& line) { return who + line; }; };
  talvo_driver::LineServer first, second;
  std::string error;
  ASSERT_TRUE(first.Start(path, echo("first:"), &error)) << error;
  ASSERT_TRUE(second.Start(path, echo("second:"), &error)) << error;
  // Stopped after the second server has taken the path. Removing the socket file now would leave
  // the second one running but out of reach.
  first.Stop();
  ASSERT_TRUE(std::filesystem::exists(path));
  // The client speaks JSON, so the echo of its request comes back behind "second:".
  TalvoDriver client(path);
  // The answer, "second:" followed by the request, is not JSON, so the call fails and last_error()
  // quotes what came. That text is how the test learns which server answered.
  EXPECT_FALSE(client.Call(Json::Value(Json::objectValue)));
  EXPECT_NE(client.last_error().find("second:{"), std::string::npos) << client.last_error();
  second.Stop();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

TEST_F(DriverUiTest, ControlsTellTheirOpacityAndDataId) {
  EXPECT_EQ(Control("btn")->alpha, 255);
  EXPECT_EQ(Control("btn")->data_id, "");
  window_->FindControl(L"btn")->SetAlpha(100);
  window_->FindControl(L"btn")->SetDataID(L"tile-3");
  // The value comes back on the same scale of 0 to 255 that it was set on.
  EXPECT_EQ(Control("btn")->alpha, 100);
  EXPECT_EQ(Control("btn")->data_id, "tile-3");
}

TEST_F(DriverUiTest, ControlsTellTheirPictureAndWindowsTheirCallForAttention) {
  const std::string dot = talvo_test::SourceDir() + "/tests/ui/platform/ui/skins/basic/dot.png";
  EXPECT_EQ(Control("btn")->image, "");
  // The attribute holds more than a path. The driver must answer with the file alone, without the
  // `dest` part.
  window_->FindControl(L"btn")->SetBkImage(L"file='" + nbase::UTF8ToWide(dot) + L"' dest='0,0,8,8'");
  EXPECT_EQ(Control("btn")->image, dot);

  auto attention = [this] {
    return Drive([this](TalvoDriver& d) {
      for (const talvo_test::WindowInfo& w : d.Windows()) {
        // Matched by handle because a second window of the same class opens below, and a lookup by
        // class would return the newest shown one. No value at all means that the window was not
        // listed.
        if (w.handle == handle_) return std::optional<bool>(w.attention);
      }
      return std::optional<bool>();
    });
  };
  EXPECT_EQ(attention(), std::optional<bool>(false));
  // Another window in front; this one minimised, asking for attention until activated.
  auto* front = new DrivenWindow(&events_, &closes_);
  ASSERT_NE(front->Create(0, L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  front->ShowWindowCmd(ui::SW_SHOWNORMAL);
  // Activation arrives through the loop, so it has to be waited for. The other window must be the
  // active one before this one asks for attention.
  ASSERT_TRUE(RunUntil([&] { return front->IsActiveWindow(); }, std::chrono::seconds(10)));
  // Minimised without activating anything, so `front` stays the active window while the flash is
  // asked for.
  window_->ShowWindowCmd(ui::SW_SHOWMINNOACTIVE);
  window_->FlashTaskbar();
  EXPECT_EQ(attention(), std::optional<bool>(true));
  window_->ShowWindowCmd(ui::SW_RESTORE);
  // The call for attention ends with activation, so the flag is read only once the window is
  // active again.
  ASSERT_TRUE(RunUntil([&] { return window_->IsActiveWindow(); }, std::chrono::seconds(10)));
  EXPECT_EQ(attention(), std::optional<bool>(false));
}

TEST_F(DriverUiTest, TheProbeTimesTheUiThreadsGapsAndTheControlsOfAWatchedNameMade) {
  auto probe = [](TalvoDriver& d, const char* run) {
    Json::Value request;
    request["cmd"] = "probe";
    if (std::string(run) == "start") {
      request["run"] = true;
      request["watch"] = "made_later";
    } else if (std::string(run) == "stop") {
      request["run"] = false;
    }
    // A failed call becomes a null value, whose fields read as 0 and false. The expectations then
    // fail on it without a crash. For "read" only the command is sent, which leaves the recording
    // as it is.
    return d.Call(request).value_or(Json::Value());
  };
  auto add_control = [&] {
    // Named after it joined the window, as a filled row's cell may be.
    auto* made = new ui::Button;
    window_->GetRoot()->Add(made);
    made->SetName(L"made_later");
  };
  const Json::Value started = Drive([&](TalvoDriver& d) { return probe(d, "start"); });
  EXPECT_TRUE(started["running"].asBool());
  EXPECT_EQ(started["watched"].asInt(), 0);

  // The UI thread held 40 ms while it made the watched control, with a task of 40 ms more queued
  // behind it.
  const auto busy = [](std::chrono::milliseconds ms) {
    const auto from = std::chrono::steady_clock::now();
    // Spins instead of returning to the loop, so the UI thread handles no timer or queued task for
    // the whole time.
    while (std::chrono::steady_clock::now() - from < ms) {
    }
  };
  std::chrono::steady_clock::time_point queued_from{};
  // Queued now, but it runs only when the loop does, inside OnClientThread below. It uses locals
  // by reference, so it must have run before the test ends.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
    queued_from = std::chrono::steady_clock::now();
    busy(std::chrono::milliseconds(40));
  }, Qt::QueuedConnection);
  const auto held_from = std::chrono::steady_clock::now();
  add_control();
  busy(std::chrono::milliseconds(40));
  const auto held_to = std::chrono::steady_clock::now();
  Json::Value record;
  OnClientThread([&] {
    talvo_test::WaitUntil([&] {
      record = probe(client_, "read");
      // Asks again until the record holds all that is checked below: enough ticks, a gap of 40 ms,
      // and the control both counted and seen by a tick. If ten seconds pass first, the
      // expectations judge the last record read.
      return record["ticks"].asInt() > 10 && record["longest"].asDouble() >= 40 && record["watched"].asInt() > 0 &&
             record["watched_at_tick"].asDouble() > 0;
    }, std::chrono::seconds(10));
  });
  EXPECT_GE(record["longest"].asDouble(), 40) << record.toStyledString();
  // The held 40 ms are one gap ending after the hold, and the control counts once, at the first
  // tick after the task that made it; both times on the steady clock the test reads too.
  const double held_at = std::chrono::duration<double, std::milli>(held_from.time_since_epoch()).count();
  const double held_until = std::chrono::duration<double, std::milli>(held_to.time_since_epoch()).count();
  bool held_gap = false;
  for (const Json::Value& gap : record["gaps"]) {
    // A gap is its length and its end, so its start is the difference. With the hold starting at
    // 1000, the gap [85, 1083] fits: it is at least 40 long, ends after 1040 and started at 998,
    // before the hold.
    held_gap = held_gap || (gap[0].asDouble() >= 40 && gap[1].asDouble() >= held_at + 40 &&
                            gap[1].asDouble() - gap[0].asDouble() <= held_at);
  }
  EXPECT_TRUE(held_gap) << record.toStyledString();
  EXPECT_EQ(record["watched"].asInt(), 1);
  EXPECT_GE(record["watched_at"].asDouble(), held_until);
  // Counted as the task that made it ended, before the task queued behind it; the timer's tick
  // only came after that one too.
  const double queued_at = std::chrono::duration<double, std::milli>(queued_from.time_since_epoch()).count();
  // Shows that the queued task did run. Its start would otherwise still be the clock's epoch, and
  // the comparisons after it would mean nothing.
  EXPECT_GT(queued_at, 0);
  // If the hold lasts from 1000 to 1040 and the queued task starts at 1041, the control has to be
  // counted between 1040 and 1041, while the first tick to see it comes no earlier than 1081.
  EXPECT_LE(record["watched_at"].asDouble(), queued_at);
  EXPECT_GE(record["watched_at_tick"].asDouble(), queued_at + 40);

  // Stopped: the record stays, no more ticks or controls count.
  const Json::Value stopped = Drive([&](TalvoDriver& d) { return probe(d, "stop"); });
  EXPECT_FALSE(stopped["running"].asBool());
  add_control();
  // Lets the loop run after the second control was added, so a probe still at work would have had
  // its chance to count it.
  shell_ui_test::Flush();
  const Json::Value later = Drive([&](TalvoDriver& d) { return probe(d, "read"); });
  // Compared with the answer to the stop request, which already carries the final count of ticks.
  EXPECT_EQ(later["ticks"].asInt(), stopped["ticks"].asInt());
  EXPECT_EQ(later["watched"].asInt(), 1);
}
