// The test side of the driver: talks to the driver library inside a running `talvo` over its
// Unix socket (protocol in ../README.md). Queries answer at once; actions go through real
// input on the program's UI thread and answer when it has handled them; waits ask again until
// their condition holds, within a bound. Failures come back as gtest assertion results that
// say what was seen.
//
//   talvo_test::TalvoDriver driver(socket_path);
//   ASSERT_TRUE(driver.WaitForWindow("LoginForm"));
//   ASSERT_TRUE(driver.Type({"LoginForm", "password"}, "talvo123"));
//   EXPECT_TRUE(driver.WaitForText({"LoginForm", "login_error_tip"}, "密码为空"));
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvo_test {

// A control by its skin name, in the newest window of a class ("" for any window).
struct ControlRef {
  std::string window;
  std::string name;
  int nth = -1;  // of several controls with the name, the nth (from 0) in the window's tree
  std::string within;  // when set, only controls below a control of this name (one list's rows)
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowInfo {
  std::string class_name;
  std::string title;
  std::uint64_t handle = 0;
  bool visible = false;
  bool enabled = false;
  bool active = false;
  bool minimized = false;
  bool attention = false;  // asking for the user's attention (a flashing taskbar entry)
  Rect rect;  // on the screen
};

struct ControlInfo {
  std::string name;
  std::string type;  // the skin tag: "Button", "RichEdit", "Combo"...
  std::string window;
  std::uint64_t window_handle = 0;
  std::string text;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  bool checkable = false;
  bool checked = false;
  std::vector<std::string> items;  // a combo's items, in order
  int current = -1;                // a combo's chosen item
  std::string image;               // the full path of the picture it shows, empty for none
  int alpha = 255;                 // its opacity, 0 to 255
  std::string data_id;             // the user text lists keep their keys in
  // A rich edit's content in order: runs of text (kind 0, breaks "\n") and objects (kind,
  // descriptor, id).
  struct RichItem {
    int kind = 0;
    std::string text;  // a run's text, an object's descriptor
    std::string id;
    bool operator==(const RichItem&) const = default;
  };
  std::vector<RichItem> rich_items;
  Rect rect;                       // in its window
};

struct TrayIconInfo {
  std::string tooltip;
  bool visible = false;
};

struct MsgBoxInfo {
  std::string title;
  std::string content;
};

class TalvoDriver {
 public:
  // Every wait is for something to happen, so a long bound costs a passing test nothing: the
  // sanitizer build on a loaded machine took more than 10 s to show its first window.
  static constexpr std::chrono::milliseconds kDefaultWait = std::chrono::seconds(30);
  // The program's message box and the names of its parts.
  static constexpr char kMsgBoxClass[] = "MsgBox";
  static constexpr char kMsgBoxYes[] = "btn_yes";
  static constexpr char kMsgBoxNo[] = "btn_no";
  // The toolkit's pop-up menu window.
  static constexpr char kMenuClass[] = "CMenuWnd";

  explicit TalvoDriver(std::string socket_path);
  ~TalvoDriver();
  TalvoDriver(const TalvoDriver&) = delete;
  TalvoDriver& operator=(const TalvoDriver&) = delete;

  // One request (its "id" is added); the answer, or nullopt with last_error() set (also when
  // the driver answered "ok": false).
  std::optional<Json::Value> Call(Json::Value request);
  const std::string& last_error() const { return last_error_; }

  // The id of the process that answers, nullopt when none does.
  std::optional<pid_t> Pid();
  // Until a program answers (other than `not_pid`, to follow a restart); its process id.
  std::optional<pid_t> WaitForProgram(pid_t not_pid = 0, std::chrono::milliseconds timeout = kDefaultWait);

  std::vector<WindowInfo> Windows();
  // The newest shown window of the class, else the newest hidden one.
  std::optional<WindowInfo> Window(const std::string& class_name);
  std::optional<ControlInfo> Control(const ControlRef& ref);
  // Every control with the name (a list's rows' parts, in their order); none is an empty list.
  std::vector<ControlInfo> Controls(const ControlRef& ref);
  // Every toast shown so far, closed ones included, oldest first.
  std::vector<std::string> Toasts();
  // Every window shown so far, once each, oldest first.
  std::vector<WindowInfo> ShownWindows();
  // The message box on screen, if one is.
  std::optional<MsgBoxInfo> MsgBox();

  ::testing::AssertionResult Click(const ControlRef& ref);
  ::testing::AssertionResult DoubleClick(const ControlRef& ref);
  // A right-button click on the control (its context menu).
  ::testing::AssertionResult ContextClick(const ControlRef& ref);
  // The right button at a point of the control (its own coordinates).
  ::testing::AssertionResult RightClick(const ControlRef& ref, int x, int y);
  // Double-clicks each control in turn, back to back in one task on the program's UI thread
  // (the `batch` command): clicks as quick as a user's, on a loaded machine too, where separate
  // calls leave the program a turn of its loop, or several, between them. Stops at the first
  // that fails. With `delivered`, when each double click reached the program, just before it
  // handled it (the steady clock is the system's monotonic one, the program's as the test's).
  ::testing::AssertionResult DoubleClickEach(const std::vector<ControlRef>& refs,
                                             std::vector<std::chrono::steady_clock::time_point>* delivered = nullptr);
  // Turns the wheel over the control: `notches` > 0 down.
  ::testing::AssertionResult Wheel(const ControlRef& ref, int notches);
  // Turns the wheel over the list `ref.within` until a row part named `ref.name` showing `text`
  // is in its view (a list may make only the rows in view); the row's `nth` among the controls
  // of that name below the list, for the actions that follow, or nullopt (last_error says why).
  std::optional<int> RevealRow(const ControlRef& ref, const std::string& text);
  ::testing::AssertionResult Type(const ControlRef& ref, const std::string& text);
  // Keys by name ("Return", "Escape", "Tab", "Ctrl+A", "x"...) to the window's focus; with a
  // control name in `ref`, into that control.
  ::testing::AssertionResult PressKeys(const ControlRef& ref, const std::vector<std::string>& keys);
  ::testing::AssertionResult SelectItem(const ControlRef& ref, const std::string& item);
  ::testing::AssertionResult CloseWindow(const std::string& class_name);
  // Chooses an item of the open pop-up menu by its name, once a menu shows.
  ::testing::AssertionResult PickMenuItem(const std::string& item,
                                          std::chrono::milliseconds timeout = kDefaultWait);
  // The clipboard then holds `text`, as when another program copied it.
  ::testing::AssertionResult SetClipboardText(const std::string& text);
  // The notification area the program sees: there (true), not there (false), or the
  // desktop's own answer (nullopt, the start).
  ::testing::AssertionResult SetTrayArea(std::optional<bool> present);
  // The program's shown tray icons, oldest first.
  std::vector<TrayIconInfo> TrayIcons();
  // A click on shown tray icon `index`: "left", "double", "context" (right) or "middle".
  ::testing::AssertionResult ClickTrayIcon(int index, const std::string& click);
  // Presses a button of the message box on screen (kMsgBoxYes, kMsgBoxNo, "closebtn").
  ::testing::AssertionResult AnswerMsgBox(const std::string& button);

  ::testing::AssertionResult WaitForWindow(const std::string& class_name,
                                           std::chrono::milliseconds timeout = kDefaultWait);
  ::testing::AssertionResult WaitForWindowGone(const std::string& class_name,
                                               std::chrono::milliseconds timeout = kDefaultWait);
  // Until the control exists and `condition` holds for it; `what` names the condition.
  ::testing::AssertionResult WaitForControl(const ControlRef& ref,
                                            const std::function<bool(const ControlInfo&)>& condition,
                                            const std::string& what,
                                            std::chrono::milliseconds timeout = kDefaultWait);
  ::testing::AssertionResult WaitForText(const ControlRef& ref, const std::string& text,
                                         std::chrono::milliseconds timeout = kDefaultWait);
  ::testing::AssertionResult WaitForVisible(const ControlRef& ref, bool visible,
                                            std::chrono::milliseconds timeout = kDefaultWait);
  ::testing::AssertionResult WaitForEnabled(const ControlRef& ref, bool enabled,
                                            std::chrono::milliseconds timeout = kDefaultWait);
  // Until a click can land on the control: shown, enabled and laid out with an area (a control
  // just shown may wait for its box's next layout pass).
  ::testing::AssertionResult WaitForClickable(const ControlRef& ref,
                                              std::chrono::milliseconds timeout = kDefaultWait);
  ::testing::AssertionResult WaitForToast(const std::string& text,
                                          std::chrono::milliseconds timeout = kDefaultWait);
  // Until a message box shows this text ("" for any).
  ::testing::AssertionResult WaitForMsgBox(const std::string& content = "",
                                           std::chrono::milliseconds timeout = kDefaultWait);

 private:
  bool EnsureConnected();
  void Disconnect();
  // An action request on `ref`; its failure reads "<what>: <error>".
  ::testing::AssertionResult Act(const char* command, const ControlRef& ref, Json::Value request);
  // Asks `probe` until it returns true, within the timeout; `last_seen` describes the failure.
  ::testing::AssertionResult Poll(const std::function<bool(std::string* last_seen)>& probe,
                                  const std::string& what, std::chrono::milliseconds timeout);

  std::string socket_path_;
  int fd_ = -1;
  std::string pending_;  // bytes read past the last answer
  std::int64_t next_id_ = 1;
  std::string last_error_;
};

}  // namespace talvo_test
