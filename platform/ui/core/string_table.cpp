#include "platform/ui/core/string_table.h"

#include <fstream>
#include <sstream>

#include "platform/base/string_util.h"

namespace ui {

MutiLanSupport* MutiLanSupport::GetInstance() {
  static MutiLanSupport instance;
  return &instance;
}

bool MutiLanSupport::LoadStringTable(const std::wstring& path) {
  strings_.clear();
  std::ifstream file(nbase::WideToUTF8(path), std::ios::binary);
  if (!file) return false;
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string content = buffer.str();
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  for (std::string line : nbase::StringSplit(content, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = nbase::StringTrim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' || trimmed[0] == '[' ||
        trimmed.rfind("//", 0) == 0) {
      continue;
    }
    size_t eq = trimmed.find('=');
    if (eq == std::string::npos) continue;
    std::string id = nbase::StringTrim(trimmed.substr(0, eq));
    std::string text = nbase::StringTrimLeft(trimmed.substr(eq + 1));
    nbase::StringReplaceAll(text, "\\n", "\n");
    if (!id.empty()) strings_[nbase::UTF8ToWide(id)] = nbase::UTF8ToWide(text);
  }
  return true;
}

std::wstring MutiLanSupport::GetStringViaID(const std::wstring& id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::wstring() : it->second;
}

}  // namespace ui
