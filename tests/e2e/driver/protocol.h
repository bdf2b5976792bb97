// The test driver's protocol vocabulary, shared by the driver library inside the program and
// the test-side client. One JSON object a line each way; see README.md.
#pragma once

namespace talvo_driver {

// The Unix socket the driver listens on; set by the test, read only by the driver library.
inline constexpr char kSocketEnv[] = "TALVO_DRIVER_SOCKET";

// Typing sends one key a character, each handled by the edit before the next: a long text gets
// this much more time per character on both sides, beyond the usual bounds, so a loaded
// machine typing thousands of characters is not taken for a hung UI thread.
inline constexpr int kTypingMillisecondsPerCharacter = 20;

namespace cmd {
inline constexpr char kHello[] = "hello";
inline constexpr char kWindows[] = "windows";
inline constexpr char kControl[] = "control";
inline constexpr char kControls[] = "controls";  // every control of a name, in tree order
inline constexpr char kClick[] = "click";
inline constexpr char kDoubleClick[] = "double_click";
inline constexpr char kContextClick[] = "context_click";  // right button: the control's context menu
// The right button at {"x", "y"} of the control (its own coordinates), or at its centre.
inline constexpr char kRightClick[] = "right_click";
inline constexpr char kWheel[] = "wheel";  // {"notches": n}: n > 0 turns the wheel down (toward the end)
// {"control", "within" (the list), "text"}: wheel turns over the list until a row of that name
// with that text shows in its view; answers as "control" does, with the row's "nth".
inline constexpr char kReveal[] = "reveal";
inline constexpr char kType[] = "type";
inline constexpr char kKeys[] = "keys";
inline constexpr char kSelectItem[] = "select_item";
inline constexpr char kCloseWindow[] = "close_window";
inline constexpr char kToasts[] = "toasts";
inline constexpr char kShown[] = "shown";
inline constexpr char kTrayArea[] = "tray_area";    // {"present": true | false | null (the desktop's)}
inline constexpr char kTrayIcons[] = "tray_icons";  // -> {"icons": [{"tooltip", "visible"}...]}
inline constexpr char kTrayClick[] = "tray_click";  // {"index", "click": "left" | "double" | "context" | "middle"}
// {"text"}: the clipboard then holds this text, as when another program copied it.
inline constexpr char kClipboard[] = "clipboard";
inline constexpr char kBatch[] = "batch";  // {"requests": [...]}: each in turn, in one task on the UI thread
// Benchmarks' probe of the UI thread: {"run": true, "watch"?} starts it, {"run": false} stops
// it, without "run" it is only read; every answer is its record (ui_probe.h).
inline constexpr char kProbe[] = "probe";
}  // namespace cmd

namespace tray {
inline constexpr char kLeft[] = "left";
inline constexpr char kDouble[] = "double";
inline constexpr char kContext[] = "context";
inline constexpr char kMiddle[] = "middle";
}  // namespace tray

namespace key {
// Requests.
inline constexpr char kId[] = "id";
inline constexpr char kCmd[] = "cmd";
inline constexpr char kWindow[] = "window";  // a window class name
inline constexpr char kHandle[] = "handle";  // a window handle
inline constexpr char kControl[] = "control";  // a control's skin name
inline constexpr char kText[] = "text";
inline constexpr char kKeys[] = "keys";
inline constexpr char kItem[] = "item";
inline constexpr char kPresent[] = "present";
inline constexpr char kNth[] = "nth";  // of the controls with the name, the nth (from 0)
inline constexpr char kWithin[] = "within";  // only controls below a control of this name (a list's rows)
inline constexpr char kIndex[] = "index";
inline constexpr char kClick[] = "click";
inline constexpr char kNotches[] = "notches";
inline constexpr char kRequests[] = "requests";
inline constexpr char kRun[] = "run";
inline constexpr char kWatch[] = "watch";
// Answers.
inline constexpr char kOk[] = "ok";
inline constexpr char kError[] = "error";
inline constexpr char kPid[] = "pid";
inline constexpr char kWindows[] = "windows";
inline constexpr char kFound[] = "found";
inline constexpr char kToasts[] = "toasts";
inline constexpr char kShown[] = "shown";
inline constexpr char kIcons[] = "icons";
inline constexpr char kControls[] = "controls";
inline constexpr char kTooltip[] = "tooltip";
// The probe's record.
inline constexpr char kRunning[] = "running";
inline constexpr char kTicks[] = "ticks";
inline constexpr char kLongest[] = "longest";
inline constexpr char kGaps[] = "gaps";
inline constexpr char kWatched[] = "watched";
inline constexpr char kWatchedAt[] = "watched_at";
inline constexpr char kWatchedAtTick[] = "watched_at_tick";
// A double click's: when it reached its window, just before the program handled it (the
// monotonic clock's microseconds, the clock of std::chrono::steady_clock).
inline constexpr char kDeliveredAt[] = "delivered_at";
inline constexpr char kAnswers[] = "answers";  // a batch's: each request's answer, in turn
// A window.
inline constexpr char kClass[] = "class";
inline constexpr char kTitle[] = "title";
inline constexpr char kVisible[] = "visible";
inline constexpr char kEnabled[] = "enabled";
inline constexpr char kActive[] = "active";
inline constexpr char kMinimized[] = "minimized";
inline constexpr char kAttention[] = "attention";
inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
// A control (besides kWindow, kHandle, kText, kVisible, kEnabled and the geometry).
inline constexpr char kName[] = "name";
inline constexpr char kType[] = "type";
inline constexpr char kFocused[] = "focused";
inline constexpr char kCheckable[] = "checkable";
inline constexpr char kChecked[] = "checked";
inline constexpr char kItems[] = "items";
inline constexpr char kCurrent[] = "current";
inline constexpr char kImage[] = "image";
inline constexpr char kAlpha[] = "alpha";
inline constexpr char kDataId[] = "data_id";
// A rich edit's item: a run of text ("text") or an object ("kind", "descriptor", kId).
inline constexpr char kKind[] = "kind";
inline constexpr char kDescriptor[] = "descriptor";
}  // namespace key

}  // namespace talvo_driver
