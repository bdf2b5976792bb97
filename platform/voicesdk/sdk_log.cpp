/*
 * Keeps a log whose lines are stamped and masked before they are stored, so the waiting queue and
 * the file get the same finished text. Writing appends to the file when one is open and otherwise
 * to the queue, which opening a file empties into it. One mutex guards the file, the queue and the
 * list of hidden ids, so calls may come from several threads.
 */
#include "platform/voicesdk/sdk_log.h"

#include <chrono>
#include <ctime>

namespace voicesdk {

namespace {

std::string Stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Only the part below a second is kept: 1234567 ms since the epoch gives 567.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

constexpr char kMasked[] = "******";
constexpr std::size_t kShownMinLength = 12;
constexpr std::size_t kShownEnds = 3;
constexpr std::size_t kHiddenMinLength = 8;

void HideIn(std::string& text, const std::string& id) {
  const std::string masked = MaskedId(id);
  // The search goes on behind the mask just put in; an id that equals its own mask, such as twelve
  // asterisks, would otherwise be found again without end.
  for (std::size_t at = text.find(id); at != std::string::npos;
       at = text.find(id, at + masked.size())) {
    text.replace(at, id.size(), masked);
  }
}

}  // namespace

std::string MaskedId(std::string_view id) {
  if (id.empty()) return {};
  if (id.size() < kShownMinLength) return kMasked;
  // "abcdefghijkl", at 12 characters the shortest id to get here, becomes "abc******jkl".
  return std::string(id.substr(0, kShownEnds)) + kMasked + std::string(id.substr(id.size() - kShownEnds));
}

SdkLog::~SdkLog() {
  if (file_) std::fclose(file_);
}

bool SdkLog::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (path == path_ && file_) return true;
  std::FILE* file = std::fopen(path.c_str(), "a");
  // The old file is closed only after the new one has opened, so a failure leaves the log as it
  // was.
  if (!file) return false;
  if (file_) std::fclose(file_);
  file_ = file;
  path_ = path;
  // These lines already carry their stamp, masks and line end, so they go out as they are, oldest
  // first.
  for (const std::string& line : pending_) std::fputs(line.c_str(), file_);
  pending_.clear();
  std::fflush(file_);
  return true;
}

std::string SdkLog::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void SdkLog::Hide(const std::string& id) {
  if (id.size() < kHiddenMinLength) return;
  std::lock_guard lock(mutex_);
  for (const std::string& hidden : hidden_) {
    if (hidden == id) return;
  }
  hidden_.push_back(id);
  for (std::string& line : pending_) HideIn(line, id);
}

void SdkLog::Write(const std::string& line) {
  std::string text = Stamp() + " " + line + "\n";
  std::lock_guard lock(mutex_);
  for (const std::string& hidden : hidden_) HideIn(text, hidden);
  if (!file_) {
    pending_.push_back(std::move(text));
    // The oldest line goes first: the 257th line pushes out the first.
    if (pending_.size() > kKeptLines) pending_.pop_front();
    return;
  }
  std::fputs(text.c_str(), file_);
  std::fflush(file_);
}

}  // namespace voicesdk
