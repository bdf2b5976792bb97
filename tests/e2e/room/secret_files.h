// The files a program or the service wrote that hold a secret, as the tests of secrets in logs
// search them.
#pragma once

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_util.h"

namespace secret_files {

// SQLite files are stores, not logs: the service's database (with its write-ahead log) holds
// the tokens it hands out.
inline bool IsDatabase(const std::filesystem::path& path, const std::string& text) {
  const std::string name = path.filename().string();
  for (const char* end : {"-wal", "-shm", "-journal"}) {
    if (name.size() > std::strlen(end) && name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0) {
      return true;
    }
  }
  return text.rfind("SQLite format 3", 0) == 0;
}

// Every file below the folder with any of the secrets in it, and which one.
inline std::vector<std::string> FilesWithSecrets(const std::filesystem::path& folder,
                                          const std::vector<std::string>& secrets) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = talvo_test::ReadFile(entry.path());
    if (IsDatabase(entry.path(), text)) continue;
    for (const std::string& secret : secrets) {
      if (text.find(secret) != std::string::npos) found.push_back(entry.path().string() + ": " + secret);
    }
  }
  return found;
}

// Files with the short secret standing alone (no digit or letter touching it): a four-digit
// password is also part of longer numbers.
inline std::vector<std::string> FilesWithWord(const std::filesystem::path& folder, const std::string& word) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = talvo_test::ReadFile(entry.path());
    if (IsDatabase(entry.path(), text)) continue;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const size_t end = at + word.size();
      if ((at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) ||
          (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))) {
        continue;
      }
      found.push_back(entry.path().string() + ": " + text.substr(at > 60 ? at - 60 : 0, 120));
      break;
    }
  }
  return found;
}

}  // namespace secret_files
