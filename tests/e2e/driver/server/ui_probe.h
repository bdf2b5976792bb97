// A probe of the UI thread for benchmarks: a 1 ms timer whose late ticks are the times the
// thread was busy (the gaps between two ticks), and the controls of one name made (put in a
// window), each counted when the task that made it is over (a page of rows in place, seen without
// walking the windows): by an event posted ahead of the queued ones as the first control of a
// task is made, so the count does not wait for the thread to go idle as the timer's tick does
// (that tick's time is kept too, to compare). Installed on the application; UI thread only.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <utility>
#include <vector>

namespace talvo_driver {

class UiProbe : public QObject {
 public:
  explicit UiProbe(QObject* parent);

  // Starts afresh: the timer, and the watch of controls named `watch` (none when empty).
  void Start(const QString& watch);
  // Stops the timer; the record stays to be read.
  void Stop();
  // {"running", "ticks", "longest", "gaps": every gap of 4 ms or more as [length, end] (ms),
  // "watched": the watched controls made so far, "watched_at": the end of the task that made the
  // last one, "watched_at_tick": the timer's first tick after it (0 for none)}.
  // Times are in ms on the steady clock, which every process on the machine reads alike.
  QJsonObject Record() const;

  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  using Clock = std::chrono::steady_clock;
  void Tick();
  // Counts the controls typed in the task just over.
  void CountMade();
  static double Ms(Clock::time_point at);

  QTimer timer_;
  QString watch_;
  Clock::time_point last_tick_;
  long ticks_ = 0;
  double longest_ms_ = 0;
  std::vector<std::pair<double, double>> gaps_;
  std::vector<QPointer<QObject>> made_pending_;  // typed since the last tick
  long made_ = 0;
  bool count_posted_ = false;
  Clock::time_point made_at_{};
  bool tick_pending_ = false;  // made since the last tick
  Clock::time_point made_tick_at_{};
};

}  // namespace talvo_driver
