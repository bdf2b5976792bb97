/*
 * Asks the file system about paths, creates and deletes entries, moves whole files between disk
 * and memory, and cuts path text at "/". The wide overloads for existence and folder creation
 * convert to UTF-8 and call the narrow ones, so the system calls stand in one place. The text
 * helpers share one template per operation and never touch the disk. No state is kept between
 * calls, and failures come back as false or an empty optional.
 */
#include "platform/base/path_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <filesystem>

#include "platform/base/string_util.h"

namespace nbase {

namespace {

template <typename Char>
std::basic_string<Char> DirectoryPart(std::basic_string_view<Char> path) {
  // The cut falls just after the last slash, here and in FileNamePart, so the two parts joined
  // give the path back: "/a/b/" splits into "/a/b/" and an empty name.
  size_t slash = path.rfind(static_cast<Char>(kFilePathSeparator));
  if (slash == std::basic_string_view<Char>::npos) return {};
  return std::basic_string<Char>(path.substr(0, slash + 1));
}

template <typename Char>
std::basic_string<Char> FileNamePart(std::basic_string_view<Char> path) {
  size_t slash = path.rfind(static_cast<Char>(kFilePathSeparator));
  if (slash == std::basic_string_view<Char>::npos) return std::basic_string<Char>(path);
  return std::basic_string<Char>(path.substr(slash + 1));
}

template <typename Char>
std::basic_string<Char> WithSeparator(std::basic_string_view<Char> path) {
  std::basic_string<Char> out(path);
  if (!out.empty() && out.back() != static_cast<Char>(kFilePathSeparator)) {
    out.push_back(static_cast<Char>(kFilePathSeparator));
  }
  return out;
}

}  // namespace

bool FilePathIsExist(const std::string& path, bool is_directory) {
  struct stat info {};
  // stat follows symbolic links, so a link whose target is missing counts as absent.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;
  // Without is_directory any kind of entry passes, a folder included.
  return is_directory ? S_ISDIR(info.st_mode) : true;
}

bool FilePathIsExist(const std::wstring& path, bool is_directory) {
  return FilePathIsExist(WideToUTF8(path), is_directory);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The error code is only there to keep the library from throwing; this check decides. A folder
  // that already existed gives true, a plain file of that name gives false.
  return FilePathIsExist(path, true);
}

bool CreateDirectories(const std::wstring& path) { return CreateDirectories(WideToUTF8(path)); }

bool DeleteFilePath(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::optional<uint64_t> GetFileSize(const std::string& path) {
  struct stat info {};
  // st_size is the content length only for regular files, so folders and devices give no size.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::optional<std::string> ReadFileToString(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of a program that another thread may start during the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // Zero means end of file, so an empty file yields an empty string and not nullopt.
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

bool WriteAllToFd(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // Bytes written before the failure stay written, and the descriptor is left open for the
    // caller.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string FilePathApartDirectory(std::string_view path) { return DirectoryPart(path); }
std::wstring FilePathApartDirectory(std::wstring_view path) { return DirectoryPart(path); }
std::string FilePathApartFileName(std::string_view path) { return FileNamePart(path); }
std::wstring FilePathApartFileName(std::wstring_view path) { return FileNamePart(path); }
std::string AppendSeparator(std::string_view path) { return WithSeparator(path); }
std::wstring AppendSeparator(std::wstring_view path) { return WithSeparator(path); }

}  // namespace nbase
