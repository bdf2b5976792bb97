/*
 * Talks to the driver inside the program over a Unix socket, one JSON object a line, and turns the
 * answers into plain structs or test verdicts. Queries and actions alike go through Call, which
 * connects when needed, sends one request with its own id and blocks until the answer with that id
 * arrives. A failed query gives an empty result and a failed action an assertion failure, with the
 * reason kept in last_error_. The waits repeat queries through Poll until a condition holds. Only
 * one request is ever under way on the connection, and nothing here locks, so an object belongs to
 * one thread at a time.
 */
#include "client/talvo_driver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

#include "protocol.h"

namespace talvo_test {

namespace key = talvo_driver::key;
namespace cmd = talvo_driver::cmd;

namespace {

// Longer than the driver's own bound on the UI thread's answer.
constexpr std::chrono::seconds kAnswerBound{35};
// The pause between two looks, not a bound on one: a look that calls the driver may itself block
// for as long as Call waits.
constexpr std::chrono::milliseconds kPollInterval{5};

// Empty indentation keeps the whole value on one line, and JSON escapes a line break inside a
// string, so the LF that Call adds is the only one and marks the end of the request.
std::string ToLine(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// Valid JSON that is not an object, such as 42, is refused too: callers index the result by key,
// which jsoncpp allows only on an object or null.
std::optional<Json::Value> FromLine(const std::string& line) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(line.data(), line.data() + line.size(), &value, &errors) || !value.isObject()) {
    return std::nullopt;
  }
  return value;
}

// The extra time the driver takes to type a request's text (see kTypingMillisecondsPerCharacter).
std::chrono::milliseconds TypingAllowance(const Json::Value& request) {
  std::int64_t characters = 0;  // UTF-8 bytes: never fewer than the characters typed
  // A request without a command or text reads as empty strings here and adds nothing, because
  // indexing a const value never inserts the key.
  auto count = [&characters](const Json::Value& one) {
    if (one[key::kCmd].asString() == cmd::kType) characters += static_cast<std::int64_t>(one[key::kText].asString().size());
  };
  // A batch carries its requests one level down, so both levels are counted; the batch's own
  // command is not a typing one, so nothing counts twice. Typing "登录" counts 6, its UTF-8 bytes,
  // though it is 2 characters, so the allowance errs on the long side.
  count(request);
  for (const Json::Value& each : request[key::kRequests]) count(each);
  return std::chrono::milliseconds(characters * talvo_driver::kTypingMillisecondsPerCharacter);
}

// Parts of the reference that are not given are left out of the request instead of being sent
// empty. For nth the mark is a negative number, so 0, the first match, is sent.
Json::Value Request(const char* command, const ControlRef& ref = {}) {
  Json::Value request(Json::objectValue);
  request[key::kCmd] = command;
  if (!ref.window.empty()) request[key::kWindow] = ref.window;
  if (!ref.name.empty()) request[key::kControl] = ref.name;
  if (ref.nth >= 0) request[key::kNth] = ref.nth;
  if (!ref.within.empty()) request[key::kWithin] = ref.within;
  return request;
}

Rect ToRect(const Json::Value& v) {
  return Rect{v[key::kX].asInt(), v[key::kY].asInt(), v[key::kWidth].asInt(), v[key::kHeight].asInt()};
}

// A key the driver leaves out reads as null, which converts to an empty string, 0 or false.
WindowInfo ToWindow(const Json::Value& v) {
  WindowInfo w;
  w.class_name = v[key::kClass].asString();
  w.title = v[key::kTitle].asString();
  w.handle = v[key::kHandle].asUInt64();
  w.visible = v[key::kVisible].asBool();
  w.enabled = v[key::kEnabled].asBool();
  w.active = v[key::kActive].asBool();
  w.minimized = v[key::kMinimized].asBool();
  w.attention = v[key::kAttention].asBool();
  w.rect = ToRect(v);
  return w;
}

ControlInfo ToControl(const Json::Value& v) {
  ControlInfo c;
  c.name = v[key::kName].asString();
  c.type = v[key::kType].asString();
  c.window = v[key::kWindow].asString();
  c.window_handle = v[key::kHandle].asUInt64();
  c.text = v[key::kText].asString();
  c.visible = v[key::kVisible].asBool();
  c.enabled = v[key::kEnabled].asBool();
  c.focused = v[key::kFocused].asBool();
  c.checkable = v[key::kCheckable].asBool();
  c.checked = v[key::kChecked].asBool();
  // Items come in three shapes: a plain string goes to items, an object with a kind goes to
  // rich_items with its descriptor and id, and an object without one goes to rich_items as kind 0
  // with its text in the descriptor's place.
  for (const Json::Value& item : v[key::kItems]) {
    if (!item.isObject()) {
      c.items.push_back(item.asString());
    } else if (item.isMember(key::kKind)) {
      c.rich_items.push_back({item[key::kKind].asInt(), item[key::kDescriptor].asString(), item[key::kId].asString()});
    } else {
      c.rich_items.push_back({0, item[key::kText].asString(), ""});
    }
  }
  // A missing key would convert to 0, which is also the number of a real first row, so its absence
  // is turned into -1.
  c.current = v.isMember(key::kCurrent) ? v[key::kCurrent].asInt() : -1;
  c.image = v[key::kImage].asString();
  // Absence means 255 here, since the plain conversion would give 0, the other end of the range.
  c.alpha = v.isMember(key::kAlpha) ? v[key::kAlpha].asInt() : 255;
  c.data_id = v[key::kDataId].asString();
  c.rect = ToRect(v);
  return c;
}

std::string Describe(const ControlRef& ref) {
  return "\"" + ref.name + "\"" + (ref.window.empty() ? "" : " in \"" + ref.window + "\"");
}

std::string Describe(const ControlInfo& c) {
  std::ostringstream s;
  s << "text \"" << c.text << "\", " << (c.visible ? "shown" : "hidden") << ", "
    << (c.enabled ? "enabled" : "disabled");
  if (c.checkable) s << ", " << (c.checked ? "checked" : "unchecked");
  return s.str();
}

// Quotes each text so that blanks and empty texts show in a failure message: a and b give ["a",
// "b"], and no texts give [].
std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "\"" : ", \"") + t + "\"";
  return "[" + joined + "]";
}

}  // namespace

// Nothing is connected yet; the first Call does that, so the object can be made before the program
// is started.
TalvoDriver::TalvoDriver(std::string socket_path) : socket_path_(std::move(socket_path)) {}

TalvoDriver::~TalvoDriver() { Disconnect(); }

bool TalvoDriver::EnsureConnected() {
  // An open descriptor is enough here; whether the other end is still there is checked by Call
  // before it gets this far.
  if (fd_ >= 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit with its closing NUL, which the copy below includes. Linux gives sun_path
  // 108 bytes, so 107 is the longest path accepted.
  if (socket_path_.size() >= sizeof(address.sun_path)) {
    last_error_ = "socket path too long: " + socket_path_;
    return false;
  }
  std::memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    last_error_ = "cannot reach the driver at " + socket_path_ + ": " + std::strerror(errno);
    // Sets fd_ back to -1, so the next call tries again with a new socket. The waits rely on this
    // while the program is still starting and does not listen yet.
    Disconnect();
    return false;
  }
  return true;
}

// Unread bytes go with the connection they came from: half a line left in pending_ would be glued
// to the front of the first answer on the next connection. Calling this with nothing open is
// harmless.
void TalvoDriver::Disconnect() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

std::optional<Json::Value> TalvoDriver::Call(Json::Value request) {
  // A connection the program closed (it ended, or a restarted copy took the socket over) is
  // replaced before the request, never after: a request is sent once.
  if (fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) Disconnect();  // nothing is due, so readable means closed
  }
  if (!EnsureConnected()) return std::nullopt;
  // The answer has to repeat this number, which is how Call knows that it belongs to this request.
  const std::int64_t id = next_id_++;
  request[key::kId] = static_cast<Json::Int64>(id);
  const std::string line = ToLine(request) + "\n";
  // send may take only part of the line, so the loop goes on from what was taken. MSG_NOSIGNAL
  // turns a closed connection into an error return; without it SIGPIPE would end the test process.
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      last_error_ = std::string("sending to the driver failed: ") + std::strerror(errno);
      Disconnect();
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  // Fixed once, after sending, so an answer that trickles in does not extend it: 35 seconds plus
  // the time for typed text.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerBound + TypingAllowance(request);
  size_t end;
  while ((end = pending_.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    // poll takes a negative timeout as no limit, so once the time is up it is not called and 0
    // stands for the timeout. A rest below one millisecond is cut to 0 and counts as up.
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    char chunk[4096];
    // A timeout and a failed poll become -1 as well, so the branch below handles them together
    // with a closed connection, where recv gives 0; ready still tells the timeout apart.
    const ssize_t n = ready > 0 ? ::recv(fd_, chunk, sizeof chunk, 0) : -1;
    if (n <= 0) {
      last_error_ = ready == 0 ? "the driver did not answer in time" : "the program closed the driver's connection";
      // After a timeout the answer may still come late. On a connection kept open it would be
      // taken for the answer to the next request.
      Disconnect();
      return std::nullopt;
    }
    pending_.append(chunk, static_cast<size_t>(n));
  }
  const std::string answer_line = pending_.substr(0, end);
  // Only the line just read is taken out, together with its LF.
  pending_.erase(0, end + 1);
  std::optional<Json::Value> answer = FromLine(answer_line);
  // A line that cannot be read or has another id means that requests and answers are out of step,
  // so the connection is given up, not just this request.
  if (!answer || (*answer)[key::kId].asInt64() != id) {
    last_error_ = "unexpected answer from the driver: " + answer_line;
    Disconnect();
    return std::nullopt;
  }
  // The driver refused the request but the exchange itself was sound, so the connection stays open
  // and only the driver's own message is kept.
  if (!(*answer)[key::kOk].asBool()) {
    last_error_ = (*answer)[key::kError].asString();
    return std::nullopt;
  }
  return answer;
}

std::optional<pid_t> TalvoDriver::Pid() {
  std::optional<Json::Value> answer = Call(Request(cmd::kHello));
  if (!answer) return std::nullopt;
  return static_cast<pid_t>((*answer)[key::kPid].asInt64());
}

// For a restart: not_pid is the copy being replaced, which may go on answering for a while. If 100
// is to be replaced, answers from 100 and failed calls both keep the wait going, and the first
// other process ends it.
std::optional<pid_t> TalvoDriver::WaitForProgram(pid_t not_pid, std::chrono::milliseconds timeout) {
  std::optional<pid_t> pid;
  Poll([&](std::string* last_seen) {
         pid = Pid();
         *last_seen = pid ? "process " + std::to_string(*pid) : last_error_;
         return pid && *pid != not_pid;
       },
       "a program answering", timeout);
  // Poll's verdict is not used; pid holds what the last look saw. After a timeout that is either
  // nothing or the old process, and the old one must not be returned as the new.
  if (pid && *pid == not_pid) return std::nullopt;
  return pid;
}

// A failed call gives the same empty list as a program without windows.
std::vector<WindowInfo> TalvoDriver::Windows() {
  std::vector<WindowInfo> windows;
  if (std::optional<Json::Value> answer = Call(Request(cmd::kWindows))) {
    for (const Json::Value& w : (*answer)[key::kWindows]) windows.push_back(ToWindow(w));
  }
  return windows;
}

// Several windows may share a class. A hidden one followed by a shown one gives the second, a
// shown one followed by a hidden one gives the first, and of two in the same state the later wins.
std::optional<WindowInfo> TalvoDriver::Window(const std::string& class_name) {
  std::optional<WindowInfo> found;
  for (const WindowInfo& w : Windows()) {
    if (w.class_name != class_name) continue;
    // Oldest first: a later one wins unless it is hidden and the earlier one shown.
    if (!found || w.visible || !found->visible) found = w;
  }
  return found;
}

// A failed call and a control that is not there both give nothing, so a wait treats them alike and
// looks again.
std::optional<ControlInfo> TalvoDriver::Control(const ControlRef& ref) {
  std::optional<Json::Value> answer = Call(Request(cmd::kControl, ref));
  if (!answer || !(*answer)[key::kFound].asBool()) return std::nullopt;
  return ToControl((*answer)[key::kControl]);
}

std::vector<ControlInfo> TalvoDriver::Controls(const ControlRef& ref) {
  std::vector<ControlInfo> controls;
  if (std::optional<Json::Value> answer = Call(Request(cmd::kControls, ref))) {
    for (const Json::Value& c : (*answer)[key::kControls]) controls.push_back(ToControl(c));
  }
  return controls;
}

std::vector<std::string> TalvoDriver::Toasts() {
  std::vector<std::string> toasts;
  if (std::optional<Json::Value> answer = Call(Request(cmd::kToasts))) {
    for (const Json::Value& t : (*answer)[key::kToasts]) toasts.push_back(t.asString());
  }
  return toasts;
}

std::vector<WindowInfo> TalvoDriver::ShownWindows() {
  std::vector<WindowInfo> shown;
  if (std::optional<Json::Value> answer = Call(Request(cmd::kShown))) {
    for (const Json::Value& w : (*answer)[key::kShown]) shown.push_back(ToWindow(w));
  }
  return shown;
}

std::optional<MsgBoxInfo> TalvoDriver::MsgBox() {
  // The box counts as present only while its content control is shown, so one that exists but is
  // hidden gives nothing.
  std::optional<ControlInfo> content = Control({kMsgBoxClass, "content"});
  if (!content || !content->visible) return std::nullopt;
  // This is a second request, and the box may close between the two; the title is then left empty
  // and the content already read is still returned.
  std::optional<ControlInfo> title = Control({kMsgBoxClass, "title"});
  return MsgBoxInfo{title ? title->text : "", content->text};
}

::testing::AssertionResult TalvoDriver::Act(const char* command, const ControlRef& ref, Json::Value request) {
  // Fields from request are laid over those made from the reference, so a key in both takes the
  // value from request.
  Json::Value full = Request(command, ref);
  for (const std::string& name : request.getMemberNames()) full[name] = request[name];
  if (Call(full)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << command << " " << Describe(ref) << ": " << last_error_;
}

::testing::AssertionResult TalvoDriver::Click(const ControlRef& ref) {
  return Act(cmd::kClick, ref, Json::objectValue);
}

::testing::AssertionResult TalvoDriver::DoubleClick(const ControlRef& ref) {
  return Act(cmd::kDoubleClick, ref, Json::objectValue);
}

::testing::AssertionResult TalvoDriver::ContextClick(const ControlRef& ref) {
  return Act(cmd::kContextClick, ref, Json::objectValue);
}

::testing::AssertionResult TalvoDriver::RightClick(const ControlRef& ref, int x, int y) {
  Json::Value point(Json::objectValue);
  point[key::kX] = x;
  point[key::kY] = y;
  return Act(cmd::kRightClick, ref, point);
}

::testing::AssertionResult TalvoDriver::DoubleClickEach(const std::vector<ControlRef>& refs,
                                                        std::vector<std::chrono::steady_clock::time_point>* delivered) {
  // All double clicks travel in one request, so no round trip to the test falls between them.
  Json::Value batch = Request(cmd::kBatch);
  batch[key::kRequests] = Json::arrayValue;
  for (const ControlRef& ref : refs) batch[key::kRequests].append(Request(cmd::kDoubleClick, ref));
  const std::optional<Json::Value> answer = Call(batch);
  if (!answer) {
    return ::testing::AssertionFailure() << cmd::kBatch << " of " << refs.size() << " double clicks: " << last_error_;
  }
  if (delivered) {
    delivered->clear();
    for (const Json::Value& each : (*answer)[key::kAnswers]) {
      // On this failure, delivered keeps the times of the clicks before the one that has none.
      if (!each.isMember(key::kDeliveredAt)) {
        return ::testing::AssertionFailure() << "a double click did not reach its window: " << each;
      }
      // The number is taken as microseconds on steady_clock's own scale. On Linux that clock is
      // shared by all processes, so the times can be compared with now() in the test.
      delivered->emplace_back(std::chrono::microseconds(each[key::kDeliveredAt].asInt64()));
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TalvoDriver::Wheel(const ControlRef& ref, int notches) {
  Json::Value request(Json::objectValue);
  request[key::kNotches] = notches;
  return Act(cmd::kWheel, ref, request);
}

std::optional<int> TalvoDriver::RevealRow(const ControlRef& ref, const std::string& text) {
  Json::Value request = Request(cmd::kReveal, ref);
  request[key::kText] = text;
  // Calls directly instead of through Act, which gives only a verdict, while here the row number
  // in the answer is the result.
  const std::optional<Json::Value> answer = Call(request);
  if (!answer) return std::nullopt;
  return (*answer)[key::kNth].asInt();
}

::testing::AssertionResult TalvoDriver::Type(const ControlRef& ref, const std::string& text) {
  Json::Value request(Json::objectValue);
  // The text's length also extends the time Call waits for the answer, through TypingAllowance.
  request[key::kText] = text;
  return Act(cmd::kType, ref, request);
}

::testing::AssertionResult TalvoDriver::PressKeys(const ControlRef& ref, const std::vector<std::string>& keys) {
  Json::Value request(Json::objectValue);
  // Made an array up front, so an empty list of keys is sent as [] and not left out.
  request[key::kKeys] = Json::arrayValue;
  for (const std::string& k : keys) request[key::kKeys].append(k);
  return Act(cmd::kKeys, ref, request);
}

::testing::AssertionResult TalvoDriver::SelectItem(const ControlRef& ref, const std::string& item) {
  Json::Value request(Json::objectValue);
  request[key::kItem] = item;
  return Act(cmd::kSelectItem, ref, request);
}

::testing::AssertionResult TalvoDriver::CloseWindow(const std::string& class_name) {
  // The empty control name is left out of the request, so it names the window alone.
  return Act(cmd::kCloseWindow, {class_name, ""}, Json::objectValue);
}

::testing::AssertionResult TalvoDriver::PickMenuItem(const std::string& item,
                                                     std::chrono::milliseconds timeout) {
  // The click is sent once and not repeated, so the menu has to be shown first. The timeout covers
  // only this wait, and its failure is returned unchanged.
  if (auto shown = WaitForWindow(kMenuClass, timeout); !shown) return shown;
  return Click({kMenuClass, item});
}

::testing::AssertionResult TalvoDriver::SetClipboardText(const std::string& text) {
  // There is no control to name, so this builds its request and failure text itself instead of
  // going through Act.
  Json::Value request = Request(cmd::kClipboard);
  request[key::kText] = text;
  if (Call(request)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "clipboard: " << last_error_;
}

::testing::AssertionResult TalvoDriver::SetTrayArea(std::optional<bool> present) {
  Json::Value request = Request(cmd::kTrayArea);
  // Three states are sent: true, false, and JSON null when no value is given, so "not set" stays
  // distinct from "absent".
  request[key::kPresent] = present ? Json::Value(*present) : Json::Value();
  if (Call(request)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tray_area: " << last_error_;
}

std::vector<TrayIconInfo> TalvoDriver::TrayIcons() {
  std::vector<TrayIconInfo> icons;
  if (std::optional<Json::Value> answer = Call(Request(cmd::kTrayIcons))) {
    for (const Json::Value& icon : (*answer)[key::kIcons]) {
      icons.push_back({icon[key::kTooltip].asString(), icon[key::kVisible].asBool()});
    }
  }
  return icons;
}

::testing::AssertionResult TalvoDriver::ClickTrayIcon(int index, const std::string& click) {
  Json::Value request = Request(cmd::kTrayClick);
  request[key::kIndex] = index;
  request[key::kClick] = click;
  if (Call(request)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tray_click " << index << " " << click << ": " << last_error_;
}

::testing::AssertionResult TalvoDriver::AnswerMsgBox(const std::string& button) {
  // Clicks at once without waiting for a box, so a test that expects one waits for it first, for
  // instance with WaitForMsgBox.
  return Click({kMsgBoxClass, button});
}

::testing::AssertionResult TalvoDriver::Poll(const std::function<bool(std::string*)>& probe,
                                             const std::string& what, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last_seen;
  for (;;) {
    // Looks before checking the time, so there is at least one look even with a timeout of 0, and
    // one more after a sleep that passes the deadline. With instant looks and 12 ms, they come at
    // about 0, 5, 10 and 15 ms. A look that blocks is not cut short, so the wait can outlast its
    // timeout.
    if (probe(&last_seen)) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return ::testing::AssertionFailure() << "no " << what << " within " << timeout.count() << " ms; last seen: "
                                       << last_seen;
}

::testing::AssertionResult TalvoDriver::WaitForWindow(const std::string& class_name,
                                                      std::chrono::milliseconds timeout) {
  // Until the program listens, the calls fail and count as no such window, so this can be used
  // right after the start.
  return Poll([&](std::string* last_seen) {
                std::optional<WindowInfo> w = Window(class_name);
                *last_seen = w ? "the window hidden" : "no such window";
                return w && w->visible;
              },
              "shown window \"" + class_name + "\"", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForWindowGone(const std::string& class_name,
                                                          std::chrono::milliseconds timeout) {
  return Poll([&](std::string* last_seen) {
                std::optional<WindowInfo> w = Window(class_name);
                *last_seen = w ? (w->visible ? "the window shown" : "the window hidden") : last_error_;
                // Being hidden is not enough: the window has to be out of the list altogether.
                return !w;
              },
              "end of window \"" + class_name + "\"", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForControl(const ControlRef& ref,
                                                       const std::function<bool(const ControlInfo&)>& condition,
                                                       const std::string& what, std::chrono::milliseconds timeout) {
  return Poll([&](std::string* last_seen) {
                std::optional<ControlInfo> c = Control(ref);
                *last_seen = c ? Describe(*c) : "no such control";
                // The condition is asked only about a control that was found, so it needs no check
                // for absence, and a missing control never satisfies a wait.
                return c && condition(*c);
              },
              what + " of " + Describe(ref), timeout);
}

::testing::AssertionResult TalvoDriver::WaitForText(const ControlRef& ref, const std::string& text,
                                                    std::chrono::milliseconds timeout) {
  // The whole text has to match, not a part of it.
  return WaitForControl(ref, [&](const ControlInfo& c) { return c.text == text; }, "text \"" + text + "\"", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForVisible(const ControlRef& ref, bool visible,
                                                       std::chrono::milliseconds timeout) {
  // Waiting for the hidden state needs a control that still exists and reports itself as not
  // visible; one that is gone keeps the wait going until the timeout.
  return WaitForControl(ref, [&](const ControlInfo& c) { return c.visible == visible; },
                        visible ? "shown state" : "hidden state", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForEnabled(const ControlRef& ref, bool enabled,
                                                       std::chrono::milliseconds timeout) {
  return WaitForControl(ref, [&](const ControlInfo& c) { return c.enabled == enabled; },
                        enabled ? "enabled state" : "disabled state", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForClickable(const ControlRef& ref, std::chrono::milliseconds timeout) {
  return WaitForControl(ref, [](const ControlInfo& c) {
    // A control can be shown and enabled and still have no room for a click. One of 0 by 0 or 1 by
    // 20 keeps the wait going, one of 2 by 2 ends it.
    return c.visible && c.enabled && c.rect.width >= 2 && c.rect.height >= 2;
  }, "a shown, enabled control with an area", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForToast(const std::string& text, std::chrono::milliseconds timeout) {
  return Poll([&](std::string* last_seen) {
                const std::vector<std::string> toasts = Toasts();
                *last_seen = "toasts " + Join(toasts);
                // One toast in the list has to equal the text exactly; others beside it do not
                // matter.
                return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
              },
              "toast \"" + text + "\"", timeout);
}

::testing::AssertionResult TalvoDriver::WaitForMsgBox(const std::string& content, std::chrono::milliseconds timeout) {
  return Poll([&](std::string* last_seen) {
                std::optional<MsgBoxInfo> box = MsgBox();
                *last_seen = box ? "a box saying \"" + box->content + "\"" : "no box";
                // An empty content accepts whatever box is shown. Otherwise a box with another
                // text does not fail the wait but keeps it going, and that text appears in the
                // failure message if it was the last one seen.
                return box && (content.empty() || box->content == content);
              },
              "message box" + (content.empty() ? std::string() : " saying \"" + content + "\""), timeout);
}

}  // namespace talvo_test
