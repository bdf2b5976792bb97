/*
 * Measures how evenly the event loop turns and when controls of a watched name appear. A 1 ms
 * timer records the gaps between ticks. eventFilter collects objects as they get their type, and a
 * posted event counts them by name later; the next tick after a count is stamped too. Record
 * returns it all as JSON.
 */
#include "server/ui_probe.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QJsonArray>

#include <algorithm>

#include "platform/ui/core/introspection.h"
#include "protocol.h"

namespace talvo_driver {

namespace {
// Shorter gaps are not listed, though they still count toward the longest.
constexpr double kGapRecordedMs = 4;
// The probe's own event: the task that typed controls is over.
const QEvent::Type kCountMade = static_cast<QEvent::Type>(QEvent::registerEventType());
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
  tick_pending_ = false;
  made_tick_at_ = {};
  // The first gap runs from here. count_posted_ is not reset, because a count event still in the
  // queue will clear it.
  last_tick_ = Clock::now();
  timer_.start();
}

void UiProbe::Stop() {
  timer_.stop();
  // An empty name makes eventFilter ignore new controls; the figures stay for Record.
  watch_.clear();
}

void UiProbe::Tick() {
  const Clock::time_point now = Clock::now();
  // A task that holds the loop for 50 ms shows up as one gap of about 50, stored with the time it
  // ended.
  const double gap = std::chrono::duration<double, std::milli>(now - last_tick_).count();
  last_tick_ = now;
  ++ticks_;
  longest_ms_ = std::max(longest_ms_, gap);
  if (gap >= kGapRecordedMs) gaps_.push_back({gap, Ms(now)});
  if (tick_pending_) {
    tick_pending_ = false;
    made_tick_at_ = now;
  }
}

void UiProbe::CountMade() {
  count_posted_ = false;
  // Named by now: the task that made them is over.
  const auto made = std::count_if(made_pending_.begin(), made_pending_.end(),
                                  [this](const QPointer<QObject>& c) { return c && c->objectName() == watch_; });
  // Cleared even when nothing matched, so each object is looked at once.
  made_pending_.clear();
  if (made > 0) {
    made_ += made;
    // The time of the latest count with a match, not of the first.
    made_at_ = Clock::now();
    tick_pending_ = true;
  }
}

bool UiProbe::event(QEvent* event) {
  if (event->type() != kCountMade) return QObject::event(event);
  CountMade();
  return true;
}

bool UiProbe::eventFilter(QObject* watched, QEvent* event) {
  // A new control's type is set on its widget once; its name may come later in the same task.
  if (event->type() == QEvent::DynamicPropertyChange && !watch_.isEmpty() &&
      static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == ui::introspection::kControlTypeProperty) {
    // Held by QPointer, as the object may be gone before the count; it is then skipped.
    made_pending_.emplace_back(watched);
    if (!count_posted_) {
      count_posted_ = true;
      // One event serves the whole batch, and its priority puts it ahead of normal posted events.
      QCoreApplication::postEvent(this, new QEvent(kCountMade), Qt::HighEventPriority);
    }
  }
  return false;
}

QJsonObject UiProbe::Record() const {
  QJsonArray gaps;
  for (const auto& [length, end] : gaps_) gaps.append(QJsonArray{length, end});
  const double made_at = made_ ? Ms(made_at_) : 0;
  // 0 means none yet: a count may still be waiting for its tick.
  const double made_tick_at = made_ && made_tick_at_ != Clock::time_point{} ? Ms(made_tick_at_) : 0;
  return QJsonObject{{key::kRunning, timer_.isActive()}, {key::kTicks, static_cast<qint64>(ticks_)},
                     {key::kLongest, longest_ms_},      {key::kGaps, gaps},
                     {key::kWatched, static_cast<qint64>(made_)}, {key::kWatchedAt, made_at},
                     {key::kWatchedAtTick, made_tick_at}};
}

}  // namespace talvo_driver
