/*
 * Keeps the first error's text while counting; End drops it after 2 errors and returns it after 3.
 */
#include "ruzerazo/window/link_error_series.h"

bool LinkErrorSeries::Count(const std::wstring& text) {
  if (++count_ != 1) return false;
  first_text_ = text;
  return true;
}

std::optional<std::wstring> LinkErrorSeries::End() {
  const bool close = count_ >= kErrorsToClose;
  count_ = 0;
  if (!close) return std::nullopt;
  return first_text_;
}
