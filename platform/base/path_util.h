// File-system path helpers. Paths are UTF-8 (narrow) or wide text with "/" separators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nbase {

inline constexpr char kFilePathSeparator = '/';

bool FilePathIsExist(const std::string& path, bool is_directory);
bool FilePathIsExist(const std::wstring& path, bool is_directory);

// Creates the folder and any missing parents; true when the folder exists afterwards.
bool CreateDirectories(const std::string& path);
bool CreateDirectories(const std::wstring& path);

// True when the file is gone afterwards (also when it never existed).
bool DeleteFilePath(const std::string& path);

// The size of a regular file, or nothing when it cannot be read.
std::optional<uint64_t> GetFileSize(const std::string& path);

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileToString(const std::string& path);

// Writes all of the data to an open descriptor, retrying short writes; false on an error.
bool WriteAllToFd(int fd, std::string_view data);

// "/a/b/c.txt" -> "/a/b/"; "c.txt" -> "".
std::string FilePathApartDirectory(std::string_view path);
std::wstring FilePathApartDirectory(std::wstring_view path);
// "/a/b/c.txt" -> "c.txt".
std::string FilePathApartFileName(std::string_view path);
std::wstring FilePathApartFileName(std::wstring_view path);

// Adds one "/" unless the text is empty or already ends with one.
std::string AppendSeparator(std::string_view path);
std::wstring AppendSeparator(std::wstring_view path);

}  // namespace nbase
