#include "server/command_handler.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>

#include "protocol.h"
#include "server/shown_recorder.h"
#include "server/tray_area.h"
#include "server/ui_input.h"
#include "server/ui_inspector.h"

namespace talvo_driver {

namespace {

QJsonObject Error(const QString& text) { return QJsonObject{{key::kError, text}}; }

// What a request says about its window.
WindowQuery WindowOf(const QJsonObject& request) {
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
  QWidget* control = nullptr;
  QString error;
};

Target Resolve(const QJsonObject& request, bool needs_control) {
  Target t;
  const WindowQuery query = WindowOf(request);
  const QString name = request.value(key::kControl).toString();
  const QString within = request.value(key::kWithin).toString();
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
    const std::vector<QWidget*> all = FindControls(t.window, name, within);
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
  if (!t.window) t.window = t.control->window();
  return t;
}

QJsonObject ControlAnswer(QWidget* control) {
  return control ? QJsonObject{{key::kFound, true}, {key::kControl, DescribeControl(control)}}
                 : QJsonObject{{key::kFound, false}};
}

// Runs an input action on the target's control and answers with its state afterwards.
template <typename Action>
QJsonObject Act(const QJsonObject& request, Action action) {
  const Target t = Resolve(request, true);
  if (!t.error.isEmpty()) return Error(t.error);
  QPointer<QWidget> control = t.control;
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
  const QJsonObject request = document.object();
  if (!document.isObject()) {
    answer = Error(QStringLiteral("not a JSON object: %1").arg(parse_error.errorString()));
  } else {
    std::lock_guard lock(one_at_a_time_);
    QString error;
    const std::chrono::milliseconds typing(TypedCharacters(request) * kTypingMillisecondsPerCharacter);
    std::optional<QJsonObject> result = invoker_->Run([this, request] { return Execute(request); }, &error, typing);
    answer = result ? *result : Error(error);
  }
  answer.insert(key::kOk, !answer.contains(key::kError));
  if (request.contains(key::kId)) answer.insert(key::kId, request.value(key::kId));
  return QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject CommandHandler::Execute(const QJsonObject& request) const {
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
    return ControlAnswer(Resolve(request, true).control);
  }
  if (command == cmd::kControls) {
    // Absent controls (or an absent window) are an empty list, so a test can wait for rows.
    const WindowQuery query = WindowOf(request);
    QWidget* window = query.IsAny() ? nullptr : FindWindow(query);
    QJsonArray controls;
    if (!query.IsAny() && !window) return QJsonObject{{key::kControls, controls}};
    for (QWidget* c :
         FindControls(window, request.value(key::kControl).toString(), request.value(key::kWithin).toString())) {
      controls.append(DescribeControl(c));
    }
    return QJsonObject{{key::kControls, controls}};
  }
  if (command == cmd::kClick) return Act(request, Click);
  if (command == cmd::kDoubleClick) return Act(request, DoubleClick);
  if (command == cmd::kContextClick) return Act(request, ContextClick);
  if (command == cmd::kWheel) {
    const int notches = request.value(key::kNotches).toInt(0);
    return Act(request, [notches](QWidget* c) { return Wheel(c, notches); });
  }
  if (command == cmd::kType) {
    const QString text = request.value(key::kText).toString();
    return Act(request, [&text](QWidget* c) { return TypeText(c, text); });
  }
  if (command == cmd::kSelectItem) {
    const QString item = request.value(key::kItem).toString();
    return Act(request, [&item](QWidget* c) { return SelectItem(c, item); });
  }
  if (command == cmd::kKeys) {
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
  if (command == cmd::kBatch) {
    // Back to back within one task on the UI thread: the program does between two requests
    // only what the input itself lets it (Qt's synthetic input delivers what is pending after
    // each event), not a turn of its loop for each request's round trip to the test.
    const QJsonArray requests = request.value(key::kRequests).toArray();
    if (requests.isEmpty()) return Error(QStringLiteral("a batch needs requests"));
    QJsonObject last;
    for (const QJsonValue& each : requests) {
      if (each.toObject().value(key::kCmd).toString() == cmd::kBatch) return Error(QStringLiteral("a batch in a batch"));
      last = Execute(each.toObject());
      if (last.contains(key::kError)) return last;
    }
    return last;
  }
  return Error(QStringLiteral("unknown command \"%1\"").arg(command));
}

}  // namespace talvo_driver
