// The language string table (lang/<language>/gdstrings.ini): lines "ID=text", comments
// starting with ";" or "#" or "//", blank lines and [sections] ignored, UTF-8 with or without
// a byte-order mark. "\n" in a text stands for a line break.
#pragma once

#include <map>
#include <string>

namespace ui {

class MutiLanSupport {
 public:
  static MutiLanSupport* GetInstance();

  // Replaces the table with the file's; false when it cannot be read (the table is then empty).
  bool LoadStringTable(const std::wstring& path);
  void Clear() { strings_.clear(); }
  // The text of `id`, or "" when the table has none.
  std::wstring GetStringViaID(const std::wstring& id) const;
  void AddString(const std::wstring& id, const std::wstring& text) { strings_[id] = text; }
  size_t GetCount() const { return strings_.size(); }

 private:
  std::map<std::wstring, std::wstring> strings_;
};

}  // namespace ui
