/*
 * Parses the language file line by line into one shared map from id to text, which lookups then
 * read until the next load replaces it.
 */
#include "platform/ui/core/string_table.h"

#include "platform/base/path_util.h"
#include "platform/base/string_util.h"

namespace ui {

MutiLanSupport* MutiLanSupport::GetInstance() {
  static MutiLanSupport instance;
  return &instance;
}

bool MutiLanSupport::LoadStringTable(const std::wstring& path) {
  strings_.clear();
  std::optional<std::string> file = nbase::ReadFileToString(nbase::WideToUTF8(path));
  if (!file) return false;
  std::string content = std::move(*file);
  // Left in place, the mark would stick to the first line, so its id would never match or its
  // comment sign would go unseen.
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  for (std::string line : nbase::StringSplit(content, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = nbase::StringTrim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' || trimmed[0] == '[' ||
        trimmed.rfind("//", 0) == 0) {
      continue;
    }
    // The first "=" splits the line, so "A = x=y" gives id "A" and text "x=y".
    size_t eq = trimmed.find('=');
    if (eq == std::string::npos) continue;
    std::string id = nbase::StringTrim(trimmed.substr(0, eq));
    std::string text = nbase::StringTrimLeft(trimmed.substr(eq + 1));
    nbase::StringReplaceAll(text, "\\n", "\n");
    // An id that occurs twice keeps its last text.
    if (!id.empty()) strings_[nbase::UTF8ToWide(id)] = nbase::UTF8ToWide(text);
  }
  return true;
}

std::wstring MutiLanSupport::GetStringViaID(const std::wstring& id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::wstring() : it->second;
}

}  // namespace ui
