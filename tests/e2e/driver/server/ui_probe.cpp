#include "server/ui_probe.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QJsonArray>

#include <algorithm>

#include "platform/ui/core/introspection.h"
#include "protocol.h"

namespace talvo_driver {

namespace {
constexpr double kGapRecordedMs = 4;
}

double UiProbe::Ms(Clock::time_point at) {
  return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

UiProbe::UiProbe(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void UiProbe::Start(const QString& watch) {
  watch_ = watch;
  ticks_ = 0;
  longest_ms_ = 0;
  gaps_.clear();
  made_ = 0;
  made_pending_.clear();
  made_at_ = {};
  last_tick_ = Clock::now();
  timer_.start();
}

void UiProbe::Stop() {
  timer_.stop();
  watch_.clear();
}

void UiProbe::Tick() {
  const Clock::time_point now = Clock::now();
  const double gap = std::chrono::duration<double, std::milli>(now - last_tick_).count();
  last_tick_ = now;
  ++ticks_;
  longest_ms_ = std::max(longest_ms_, gap);
  if (gap >= kGapRecordedMs) gaps_.push_back({gap, Ms(now)});
  // Named by now: the task that made them is over.
  const auto made = std::count_if(made_pending_.begin(), made_pending_.end(),
                                  [this](const QPointer<QObject>& c) { return c && c->objectName() == watch_; });
  made_pending_.clear();
  if (made > 0) {
    made_ += made;
    made_at_ = now;
  }
}

bool UiProbe::eventFilter(QObject* watched, QEvent* event) {
  // A new control's type is set on its widget once; its name may come later in the same task.
  if (event->type() == QEvent::DynamicPropertyChange && !watch_.isEmpty() &&
      static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == ui::introspection::kControlTypeProperty) {
    made_pending_.emplace_back(watched);
  }
  return false;
}

QJsonObject UiProbe::Record() const {
  QJsonArray gaps;
  for (const auto& [length, end] : gaps_) gaps.append(QJsonArray{length, end});
  const double made_at = made_ ? Ms(made_at_) : 0;
  return QJsonObject{{key::kRunning, timer_.isActive()}, {key::kTicks, static_cast<qint64>(ticks_)},
                     {key::kLongest, longest_ms_},      {key::kGaps, gaps},
                     {key::kWatched, static_cast<qint64>(made_)}, {key::kWatchedAt, made_at}};
}

}  // namespace talvo_driver
