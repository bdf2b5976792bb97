#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pinyin spellings of the CJK unified ideographs U+4E00..U+9FA5, read from
// "translation.bin" in the program folder, so that people can be found in lists
// by typing Latin letters.
//
// File layout (32-bit unsigned little-endian): entry count N, spelling-area
// size S, N offsets into the spelling area (entry i spells U+4E00 + i), then S
// bytes of zero-terminated ASCII spellings.
//
// Not thread-safe: conversions reuse one result string per kind.
class PinyinTable {
 public:
  static PinyinTable* GetInstance();

  // A table read from |data_file| instead of the program folder's file.
  explicit PinyinTable(std::string data_file);
  PinyinTable(const PinyinTable&) = delete;
  PinyinTable& operator=(const PinyinTable&) = delete;

  // Loads the file unless it is already loaded; true when the whole table is
  // there. A missing, short or inconsistent file leaves the table empty.
  bool Load();

  // Each CJK character becomes its full spelling, any other character its low
  // byte (ASCII passes through unchanged). "" when the table is not loaded.
  // The returned string is reused by the next call of the same kind.
  const std::string& GetFullSpelling(const std::wstring& text);

  // As GetFullSpelling, but each CJK character gives only its first letter.
  const std::string& GetInitials(const std::wstring& text);

 private:
  enum class Kind { kFull, kInitial };
  void Convert(const std::wstring& text, Kind kind, std::string& out) const;
  void AppendCjk(wchar_t ch, Kind kind, std::string& out) const;
  bool Loaded() const { return !offsets_.empty() && !spellings_.empty(); }
  void Unload();

  std::string data_file_;
  std::vector<std::uint32_t> offsets_;
  std::vector<char> spellings_;  // the spelling area plus a closing '\0'
  std::string full_spelling_;
  std::string initials_;
};
