/*
 * Reads and sets single values in INI files, keeping the other lines. Both entry points load the
 * whole file, set the byte-order mark aside, split the rest into lines and walk them with a flag
 * that tells whether the current section is the wanted one. They share the same line matchers and
 * both stop at the first match. A write edits the line list in memory, joins it again and puts the
 * new file in place by rename, all under a process-wide mutex.
 */
#include "platform/os/ini_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/path_util.h"
#include "platform/base/string_util.h"

namespace nos {

namespace {

// Writers in this process take turns, so two writes to one file never lose each other.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// Lines are split at "\n", so those of a CRLF file still end in "\r"; at most one is taken off.
std::string_view WithoutCR(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> SectionName(std::string_view line) {
  std::string trimmed = nbase::StringTrim(WithoutCR(line));
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
  // Blanks inside the brackets go too: "[ Main ]" gives "Main", and "[]" gives an empty name.
  return nbase::StringTrim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
}

// True when the line is "key=..." for the key; the value (trimmed) goes to `value`.
bool MatchKey(std::string_view line, std::string_view key, std::string* value) {
  line = WithoutCR(line);
  // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c".
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  if (!nbase::EqualsIgnoreCaseASCII(nbase::StringTrim(line.substr(0, equals)), key)) return false;
  if (value) *value = nbase::StringTrim(line.substr(equals + 1));
  return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A UTF-8 byte-order mark at the start of the file belongs to no line; it is kept on writes.
std::string_view ByteOrderMark(const std::string& contents) {
  return contents.starts_with(kUtf8Bom) ? kUtf8Bom : std::string_view();
}

std::vector<std::string> SplitLines(std::string_view contents) {
  std::vector<std::string> lines = nbase::StringSplit(contents, "\n");
  // Text ending in "\n" leaves an empty last piece. If it were kept, a write would add a blank
  // line each time, because the writer ends each line with "\n".
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& contents, mode_t mode) {
  std::string temp = nbase::FilePathApartDirectory(path) + "." +
                     nbase::FilePathApartFileName(path) + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600, so the wanted mode is set explicitly. The data is
  // synced before the rename, so the final name does not come to stand for unwritten contents
  // after a crash.
  bool ok = ::fchmod(fd, mode) == 0 && nbase::WriteAllToFd(fd, contents) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          size_t max_utf16_units) {
  std::optional<std::string> contents = nbase::ReadFileToString(path);
  if (!contents) return {};
  bool in_section = false;
  const std::string_view body = std::string_view(*contents).substr(ByteOrderMark(*contents).size());
  for (const std::string& line : SplitLines(body)) {
    if (std::optional<std::string> name = SectionName(line)) {
      // Decided anew at each header, so a section that appears twice is searched in both places.
      in_section = nbase::EqualsIgnoreCaseASCII(*name, section);
      continue;
    }
    std::string value;
    if (in_section && MatchKey(line, key, &value)) {
      std::wstring wide = nbase::UTF8ToWide(value);
      if (nbase::Utf16Length(wide) <= max_utf16_units) return value;
      return nbase::WideToUTF8(nbase::TruncateUtf16(wide, max_utf16_units));
    }
  }
  return {};
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  std::string trimmed_key = nbase::StringTrim(key);
  // "[" is refused because headers are recognised before keys: key "[a" with value "b]" would give
  // the line "[a=b]", which reads back as a section.
  if (trimmed_key.empty() || key.find_first_of("=[\r\n") != std::string_view::npos) return false;
  std::string clean_value(value);
  for (char& c : clean_value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  if (!nbase::FilePathIsExist(nbase::FilePathApartDirectory(path), true)) return false;

  // Held from the read to the rename, since the output is built from what was read. It does not
  // hold off other processes.
  std::lock_guard<std::mutex> guard(WriteMutex());
  mode_t mode = 0600;
  std::string contents;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    // Read-only by its mode bits too, so a privileged process honours the mark as well.
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0 ||
        ::access(path.c_str(), W_OK) != 0) {
      return false;
    }
    std::optional<std::string> existing = nbase::ReadFileToString(path);
    if (!existing) return false;  // never replace what could not be read
    contents = std::move(*existing);
    mode = info.st_mode & 07777;
  }

  const std::string_view bom = ByteOrderMark(contents);
  std::vector<std::string> lines = SplitLines(std::string_view(contents).substr(bom.size()));
  const std::string entry = trimmed_key + "=" + clean_value;
  bool in_section = false;
  std::optional<size_t> section_end;  // index after the section's last non-blank line
  bool written = false;
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    if (std::optional<std::string> name = SectionName(lines[i])) {
      in_section = nbase::EqualsIgnoreCaseASCII(*name, section);
      // For the lines "[A]", "x=1", "", "[B]" this gives 1 and "x=1" moves it to 2; the blank line
      // does not count, so a new entry for A lands above it.
      if (in_section && !section_end) section_end = i + 1;
      continue;
    }
    if (!in_section) continue;
    if (MatchKey(lines[i], trimmed_key, nullptr)) {
      bool crlf = !lines[i].empty() && lines[i].back() == '\r';
      lines[i] = crlf ? entry + "\r" : entry;
      written = true;
    } else if (!nbase::StringTrim(lines[i]).empty()) {
      section_end = i + 1;
    }
  }
  if (!written) {
    if (section_end) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*section_end), entry);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    }
  }
  std::string output(bom);
  for (const std::string& line : lines) output.append(line).push_back('\n');
  return ReplaceFileAtomically(path, output, mode);
}

}  // namespace nos
