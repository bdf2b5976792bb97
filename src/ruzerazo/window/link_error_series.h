// The room window's count of IM link errors: three or more within the minute after the first
// one end the room; fewer are forgotten when that minute is over. Plain state, UI thread.
#pragma once

#include <optional>
#include <string>

class LinkErrorSeries {
 public:
  static constexpr int kErrorsToClose = 3;

  // Counts one error. True for the first error of a series: the caller arms the check that
  // ends the series a minute later.
  bool Count(const std::wstring& text);
  // The series' minute is over: the first error's text when it held enough errors to close
  // the room, else nothing. Either way the count starts again from 0.
  std::optional<std::wstring> End();
  int count() const { return count_; }

 private:
  int count_ = 0;
  std::wstring first_text_;
};
