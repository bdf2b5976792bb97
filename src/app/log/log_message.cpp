#include "app/log/log.h"

#include "platform/base/string_util.h"
#include "platform/base/time_util.h"

namespace {

// The decimal digits of `value` into `out` (room for 10); how many.
size_t DecimalDigits(unsigned value, wchar_t* out) {
  wchar_t reversed[10];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

// `value` as at least `width` decimal digits, zero-padded.
void AppendDigits(std::wstring& out, int value, size_t width) {
  wchar_t digits[10];
  const size_t n = DecimalDigits(value < 0 ? 0u : static_cast<unsigned>(value), digits);
  out.append(width > n ? width - n : 0, L'0').append(digits, n);
}

// "[2026-12-10 14:03:09 007] ". Every line pays for it, so it is put together by hand rather
// than through a wide printf.
void AppendTimePrefix(std::wstring& out) {
  const nbase::LocalTimeFields now = nbase::LocalNow();
  const struct {
    int value;
    size_t width;
    wchar_t after;
  } fields[] = {{now.year, 4, L'-'},   {now.month, 2, L'-'},  {now.day, 2, L' '},
                {now.hour, 2, L':'},   {now.minute, 2, L':'}, {now.second, 2, L' '},
                {now.millisecond, 3, L']'}};
  out.push_back(L'[');
  for (const auto& field : fields) {
    AppendDigits(out, field.value, field.width);
    out.push_back(field.after);
  }
  out.push_back(L' ');
}

}  // namespace

LogMessage::LogMessage() {
  text_.reserve(128);
  AppendTimePrefix(text_);
}

LogMessage::~LogMessage() {
  text_.append(fmt_, fmt_pos_).append(L"\r\n");
  LogFile::GetInstance()->Write(level_, text_);
}

LogMessage& LogMessage::VLog(int level, std::wstring format) {
  level_ = level;
  fmt_ = std::move(format);
  fmt_pos_ = 0;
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
  // "{index}", made without allocating.
  wchar_t placeholder[12];
  placeholder[0] = L'{';
  const size_t length = DecimalDigits(static_cast<unsigned>(index_), placeholder + 1) + 2;
  placeholder[length - 1] = L'}';
  ++index_;
  const size_t pos = fmt_.find(placeholder, fmt_pos_, length);
  if (pos == std::wstring::npos) {
    // More arguments than placeholders (or out of order): keep the value rather than lose it.
    text_.append(fmt_, fmt_pos_).append(L" ").append(value);
    fmt_pos_ = fmt_.size();
    return;
  }
  text_.append(fmt_, fmt_pos_, pos - fmt_pos_).append(value);
  fmt_pos_ = pos + length;
}
