#include "app/log/log.h"

#include "platform/base/string_util.h"
#include "platform/base/time_util.h"

namespace {

// "[2026-12-10 14:03:09 007] "
std::wstring TimePrefix() {
  nbase::LocalTimeFields now = nbase::LocalNow();
  return nbase::StringPrintf(L"[%04d-%02d-%02d %02d:%02d:%02d %03d] ", now.year, now.month,
                             now.day, now.hour, now.minute, now.second, now.millisecond);
}

}  // namespace

LogMessage::LogMessage() : time_prefix_(TimePrefix()) {}

LogMessage::~LogMessage() {
  std::wstring line;
  line.reserve(time_prefix_.size() + text_.size() + fmt_.size() + 2);
  line.append(time_prefix_).append(text_).append(fmt_).append(L"\r\n");
  LogFile::GetInstance()->Write(level_, line);
}

LogMessage& LogMessage::VLog(int level, std::wstring format) {
  level_ = level;
  fmt_ = std::move(format);
  return *this;
}

LogMessage& LogMessage::operator<<(const std::wstring& value) {
  Append(value);
  return *this;
}

LogMessage& LogMessage::operator<<(const std::string& value) {
  Append(nbase::UTF8ToWide(value));
  return *this;
}

LogMessage& LogMessage::operator<<(int64_t value) {
  Append(std::to_wstring(value));
  return *this;
}

void LogMessage::Append(const std::wstring& value) {
  std::wstring placeholder = L"{" + std::to_wstring(index_) + L"}";
  ++index_;
  size_t pos = fmt_.find(placeholder);
  if (pos == std::wstring::npos) {
    // More arguments than placeholders (or out of order): keep the value rather than lose it.
    text_.append(fmt_).append(L" ").append(value);
    fmt_.clear();
    return;
  }
  text_.append(fmt_, 0, pos).append(value);
  fmt_.erase(0, pos + placeholder.size());
}
