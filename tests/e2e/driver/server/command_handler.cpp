/*
 * Turns one line of JSON into one line of JSON for the test driver. HandleLine parses the line,
 * takes a lock so that requests run one after another, has the invoker run Execute, then stamps
 * the answer with its success flag and the caller's id. Execute chooses a branch by command name;
 * input to a control goes through Act, which resolves the target, performs the action and
 * describes the control afterwards. Failures travel as error text, where an empty string means
 * success, and end up as an answer holding an error entry.
 */
#include "server/command_handler.h"

#include <algorithm>

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>

#include "protocol.h"
#include "server/row_reveal.h"
#include "server/shown_recorder.h"
#include "server/tray_area.h"
#include "server/ui_input.h"
#include "server/ui_inspector.h"
#include "server/ui_probe.h"

namespace talvo_driver {

namespace {

QJsonObject Error(const QString& text) { return QJsonObject{{key::kError, text}}; }

// What a request says about its window.
WindowQuery WindowOf(const QJsonObject& request) {
  // A missing handle reads as 0, which Describe takes to mean that the window is named by class.
  return WindowQuery{request.value(key::kWindow).toString(),
                     static_cast<qulonglong>(request.value(key::kHandle).toInteger())};
}

QString Describe(const WindowQuery& query) {
  return query.handle ? QStringLiteral("window %1").arg(query.handle)
                      : QStringLiteral("window \"%1\"").arg(query.class_name);
}

// The window and control a request names. Without a window the control is looked for in
// every window; without a control only the window is looked for.
struct Target {
  QWidget* window = nullptr;
  QObject* control = nullptr;
  // Empty when the lookup succeeded. Callers that go on to use the pointers check it first,
  // because a failed lookup can leave either of them null.
  QString error;
};

Target Resolve(const QJsonObject& request, bool needs_control) {
  Target t;
  const WindowQuery query = WindowOf(request);
  const QString name = request.value(key::kControl).toString();
  const QString within = request.value(key::kWithin).toString();
  // A window that was asked for but is not there ends the lookup here. Going on with a null window
  // would widen the search to every window and could return a control of the wrong one.
  if (!query.IsAny()) {
    t.window = FindWindow(query);
    if (!t.window) {
      t.error = QStringLiteral("no %1").arg(Describe(query));
      return t;
    }
  }
  if (name.isEmpty()) {
    if (needs_control) t.error = QStringLiteral("the request names no control");
    else if (!t.window) t.error = QStringLiteral("the request names no window");
    return t;
  }
  if (request.contains(key::kNth)) {
    const std::vector<QObject*> all = FindControls(t.window, name, within);
    // A missing or non-numeric value becomes -1 and so matches nothing. With three matches, 0 to 2
    // pick a control and 3 gives the "no control" error below, not the last match.
    const int nth = request.value(key::kNth).toInt(-1);
    t.control = nth >= 0 && nth < static_cast<int>(all.size()) ? all[nth] : nullptr;
  } else {
    t.control = FindControl(t.window, name, within);
  }
  if (!t.control) {
    t.error = t.window ? QStringLiteral("no control \"%1\" in %2").arg(name, Describe(query))
                       : QStringLiteral("no control \"%1\" in any window").arg(name);
    return t;
  }
  // When the control was found without a window being named, its own window is filled in, so key
  // presses and closing work from a control name alone.
  if (!t.window) t.window = WindowOfControl(t.control);
  return t;
}

// Null is reported as not found but carries no error, so HandleLine still marks such an answer as
// ok.
QJsonObject ControlAnswer(QObject* control) {
  return control ? QJsonObject{{key::kFound, true}, {key::kControl, DescribeControl(control)}}
                 : QJsonObject{{key::kFound, false}};
}

// Runs an input action on the target's control and answers with its state afterwards.
template <typename Action>
QJsonObject Act(const QJsonObject& request, Action action) {
  const Target t = Resolve(request, true);
  if (!t.error.isEmpty()) return Error(t.error);
  // The action may destroy the control, for instance when a click closes its window. QPointer
  // turns null when its object is deleted, so the answer is then "not found" and no dangling
  // pointer is read.
  QPointer<QObject> control = t.control;
  const QString error = action(t.control);
  if (!error.isEmpty()) return Error(error);
  return ControlAnswer(control);
}

QStringList Strings(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& v : value.toArray()) list << v.toString();
  return list;
}

// The characters a request types, its batch's included: each is a key the edit handles.
qsizetype TypedCharacters(const QJsonObject& request) {
  const QString command = request.value(key::kCmd).toString();
  if (command == cmd::kType) return request.value(key::kText).toString().size();
  qsizetype total = 0;
  if (command == cmd::kBatch) {
    // Looks one level deep only, which is enough because Execute refuses a batch inside a batch.
    // Two type requests of 5 and 7 characters count as 12.
    for (const QJsonValue& each : request.value(key::kRequests).toArray()) {
      if (each.toObject().value(key::kCmd).toString() == cmd::kType) {
        total += each.toObject().value(key::kText).toString().size();
      }
    }
  }
  return total;
}

}  // namespace

std::string CommandHandler::HandleLine(const std::string& line) {
  QJsonParseError parse_error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parse_error);
  QJsonObject answer;
  // For anything but an object this is an empty object, so the id lookup at the end finds nothing
  // to echo.
  const QJsonObject request = document.object();
  if (!document.isObject()) {
    answer = Error(QStringLiteral("not a JSON object: %1").arg(parse_error.errorString()));
  } else {
    // Held until the answer is in, so a second caller waits for the whole of the first request. A
    // line that does not parse is answered without waiting.
    std::lock_guard lock(one_at_a_time_);
    QString error;
    // At 20 ms a character, a text of 100 characters adds 2000 ms; requests that type nothing add
    // 0.
    const std::chrono::milliseconds typing(TypedCharacters(request) * kTypingMillisecondsPerCharacter);
    // The task captures its own copy of the request. An empty result means the task gave no
    // answer, and the invoker's error text is sent in its place.
    std::optional<QJsonObject> result = invoker_->Run([this, request] { return Execute(request); }, &error, typing);
    answer = result ? *result : Error(error);
  }
  // Success is derived from the absence of an error entry, so the branches of Execute never set it
  // themselves. The answers nested in a batch carry neither this flag nor an id.
  answer.insert(key::kOk, !answer.contains(key::kError));
  if (request.contains(key::kId)) answer.insert(key::kId, request.value(key::kId));
  return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject CommandHandler::Execute(const QJsonObject& request, bool in_batch) const {
  const QString command = request.value(key::kCmd).toString();
  if (command == cmd::kHello) return QJsonObject{{key::kPid, static_cast<qint64>(::getpid())}};
  if (command == cmd::kWindows) {
    QJsonArray windows;
    for (QWidget* w : ToolkitWindows()) windows.append(DescribeWindow(w));
    return QJsonObject{{key::kWindows, windows}};
  }
  if (command == cmd::kToasts) return QJsonObject{{key::kToasts, recorder_->toasts()}};
  if (command == cmd::kShown) return QJsonObject{{key::kShown, recorder_->shown()}};
  if (command == cmd::kControl) {
    // Absent (or in a window that is absent) is an answer, so a test can wait for it.
    if (request.value(key::kControl).toString().isEmpty()) return Error(QStringLiteral("the request names no control"));
    // The error from Resolve is dropped on purpose: its null control becomes "not found".
    return ControlAnswer(Resolve(request, true).control);
  }
  if (command == cmd::kControls) {
    // Absent controls (or an absent window) are an empty list, so a test can wait for rows.
    const WindowQuery query = WindowOf(request);
    QWidget* window = query.IsAny() ? nullptr : FindWindow(query);
    QJsonArray controls;
    // FindControls takes a null window as every window, so a named window that is absent has to
    // return before the search.
    if (!query.IsAny() && !window) return QJsonObject{{key::kControls, controls}};
    for (QObject* c :
         FindControls(window, request.value(key::kControl).toString(), request.value(key::kWithin).toString())) {
      controls.append(DescribeControl(c));
    }
    return QJsonObject{{key::kControls, controls}};
  }
  if (command == cmd::kClick) return Act(request, Click);
  if (command == cmd::kDoubleClick) {
    qint64 delivered_at = 0;
    QJsonObject answer = Act(request, [&delivered_at, in_batch](QObject* c) {
      return DoubleClick(c, &delivered_at, !in_batch);
    });
    // Zero means no delivery time was recorded, and the entry is then left out.
    if (!answer.contains(key::kError) && delivered_at > 0) answer.insert(key::kDeliveredAt, delivered_at);
    return answer;
  }
  if (command == cmd::kContextClick) return Act(request, ContextClick);
  if (command == cmd::kRightClick) {
    // The presence of x alone decides between the given point and the default; a missing y counts
    // as 0.
    if (!request.contains(key::kX)) return Act(request, ContextClick);
    const QPoint point(request.value(key::kX).toInt(), request.value(key::kY).toInt());
    return Act(request, [point](QObject* c) { return RightClickAt(c, point); });
  }
  if (command == cmd::kWheel) {
    const int notches = request.value(key::kNotches).toInt(0);
    return Act(request, [notches](QObject* c) { return Wheel(c, notches); });
  }
  if (command == cmd::kReveal) {
    const QString name = request.value(key::kControl).toString();
    const QString within = request.value(key::kWithin).toString();
    if (name.isEmpty() || within.isEmpty()) return Error(QStringLiteral("reveal needs a control and the list it is within"));
    // The list is looked up first by making its name the control. The container entry has to go,
    // or the list would be sought below itself, and so does the index, which refers to rows and
    // not to lists.
    QJsonObject list_request = request;
    list_request.insert(key::kControl, within);
    list_request.remove(key::kWithin);
    list_request.remove(key::kNth);
    const Target list = Resolve(list_request, true);
    if (!list.error.isEmpty()) return Error(list.error);
    QString error;
    QObject* row = RevealRow(list.control, name, request.value(key::kText).toString(), &error);
    if (!row) return Error(error);
    QJsonObject answer = ControlAnswer(row);
    // Counted after the wheel turns, so the index fits the tree as it is now. A later request with
    // the same window, name and container can pass it back to reach this row.
    const std::vector<QObject*> all = FindControls(list.window, name, within);
    answer.insert(key::kNth, static_cast<int>(std::find(all.begin(), all.end(), row) - all.begin()));
    return answer;
  }
  if (command == cmd::kType) {
    const QString text = request.value(key::kText).toString();
    return Act(request, [&text](QObject* c) { return TypeText(c, text); });
  }
  if (command == cmd::kSelectItem) {
    const QString item = request.value(key::kItem).toString();
    return Act(request, [&item](QObject* c) { return SelectItem(c, item); });
  }
  if (command == cmd::kKeys) {
    // The control is optional here: without one, the keys go out with the window and a null
    // control. A control that is named but not found is still an error.
    const Target t = Resolve(request, false);
    if (!t.error.isEmpty()) return Error(t.error);
    const QString error = PressKeys(t.window, t.control, Strings(request.value(key::kKeys)));
    return error.isEmpty() ? QJsonObject{} : Error(error);
  }
  if (command == cmd::kCloseWindow) {
    const Target t = Resolve(request, false);
    if (!t.error.isEmpty()) return Error(t.error);
    const QString error = CloseWindow(t.window);
    return error.isEmpty() ? QJsonObject{} : Error(error);
  }
  if (command == cmd::kTrayArea) {
    const QJsonValue present = request.value(key::kPresent);
    // Only a real boolean forces the tray on or off; null, a missing entry or any other type
    // restores the desktop's own state.
    SetTrayPresence(present.isBool() ? (present.toBool() ? TrayPresence::kPresent : TrayPresence::kAbsent)
                                     : TrayPresence::kDesktop);
    return QJsonObject{};
  }
  if (command == cmd::kTrayIcons) return QJsonObject{{key::kIcons, TrayIcons()}};
  if (command == cmd::kTrayClick) {
    const QString error = ClickTrayIcon(request.value(key::kIndex).toInt(-1),
                                        request.value(key::kClick).toString());
    return error.isEmpty() ? QJsonObject{} : Error(error);
  }
  if (command == cmd::kClipboard) {
    QGuiApplication::clipboard()->setText(request.value(key::kText).toString());
    return QJsonObject{};
  }
  if (command == cmd::kProbe) {
    const QJsonValue run = request.value(key::kRun);
    // The type is tested before the value because a missing entry also reads as false, and a mere
    // read would then stop the probe. The record is taken last, so it reflects the start or stop.
    if (run.isBool() && run.toBool()) probe_->Start(request.value(key::kWatch).toString());
    if (run.isBool() && !run.toBool()) probe_->Stop();
    return probe_->Record();
  }
  if (command == cmd::kBatch) {
    // Back to back within one task on the UI thread: the program does between two double
    // clicks only what their handlers do, not a turn of its loop (which on a loaded machine
    // ran a reply that had come meanwhile, and the room window it opened, for seconds). Other
    // requests' input turns the loop after each event, as alone.
    const QJsonArray requests = request.value(key::kRequests).toArray();
    if (requests.isEmpty()) return Error(QStringLiteral("a batch needs requests"));
    QJsonObject last;
    QJsonArray answers;
    for (const QJsonValue& each : requests) {
      if (each.toObject().value(key::kCmd).toString() == cmd::kBatch) return Error(QStringLiteral("a batch in a batch"));
      last = Execute(each.toObject(), true);
      // The first failure ends the batch and is the whole answer. Requests before it have already
      // taken effect, though their answers are dropped.
      if (last.contains(key::kError)) return last;
      answers.append(last);
    }
    // The batch answers with the last request's own entries plus the full list. The last answer
    // was copied into the list before this insert, so it does not contain the list itself.
    last.insert(key::kAnswers, answers);
    return last;
  }
  return Error(QStringLiteral("unknown command \"%1\"").arg(command));
}

}  // namespace talvo_driver
