/*
 * Loads a spelling table from a binary file and turns wide text into Latin text with it. The
 * constructor calls Load, which either fills both the offsets and the spelling area or leaves both
 * empty. Both public conversions go through Convert, which gives an empty result without a table
 * and passes characters in the CJK range to AppendCjk.
 */
#include "app/pinyin/pinyin_table.h"

#include <fstream>
#include <utility>

#include "app/app_dirs.h"
#include "platform/base/string_util.h"

namespace {

constexpr char kDataFileName[] = "translation.bin";
constexpr wchar_t kFirstCjk = 0x4E00;
constexpr wchar_t kLastCjk = 0x9FA5;
constexpr std::uint64_t kHeaderSize = 8;

bool ReadUint32(std::istream& in, std::uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
  // Assembling the value byte by byte makes it independent of the host's byte order: 01 02 00 00
  // gives 513.
  value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
          std::uint32_t{bytes[3]} << 24;
  return true;
}

}  // namespace

PinyinTable* PinyinTable::GetInstance() {
  // The two parts are joined without a separator, so the folder text has to end with one.
  static PinyinTable table(nbase::WideToUTF8(GetModuleDir()) + kDataFileName);
  return &table;
}

PinyinTable::PinyinTable(std::string data_file) : data_file_(std::move(data_file)) { Load(); }

bool PinyinTable::Load() {
  if (Loaded()) return true;
  Unload();
  std::ifstream file(data_file_, std::ios::binary);
  if (!file) return false;

  // The counts come from the file itself: check them against its real size
  // before allocating, so a damaged header can neither exhaust memory nor
  // leave a table shorter than its offsets claim.
  file.seekg(0, std::ios::end);
  const auto end = file.tellg();
  file.seekg(0);
  std::uint32_t count = 0;
  std::uint32_t area_size = 0;
  // The sum is done in 64 bits so that a huge count cannot wrap around and pass. A count of 2 with
  // an area of 10 needs 8 + 8 + 10 = 26 bytes; a longer file is accepted too.
  if (end < 0 || !ReadUint32(file, count) || !ReadUint32(file, area_size) || count == 0 ||
      area_size == 0 ||
      kHeaderSize + std::uint64_t{count} * 4 + area_size > static_cast<std::uint64_t>(end)) {
    Unload();
    return false;
  }

  offsets_.resize(count);
  for (auto& offset : offsets_) {
    if (!ReadUint32(file, offset)) {
      Unload();
      return false;
    }
  }
  spellings_.resize(std::size_t{area_size} + 1, '\0');  // every spelling ends inside
  if (!file.read(spellings_.data(), area_size)) {
    Unload();
    return false;
  }
  return true;
}

void PinyinTable::Unload() {
  offsets_.clear();
  spellings_.clear();
}

const std::string& PinyinTable::GetFullSpelling(const std::wstring& text) {
  Convert(text, Kind::kFull, full_spelling_);
  return full_spelling_;
}

const std::string& PinyinTable::GetInitials(const std::wstring& text) {
  Convert(text, Kind::kInitial, initials_);
  return initials_;
}

void PinyinTable::Convert(const std::wstring& text, Kind kind, std::string& out) const {
  out.clear();
  if (!Loaded()) return;
  for (const wchar_t ch : text) {
    // Outside the range only the low byte is kept: U+0141 becomes 'A' (0x41), while U+0100 has a
    // zero low byte and adds nothing.
    if (ch >= kFirstCjk && ch <= kLastCjk) {
      AppendCjk(ch, kind, out);
    } else if (const char low = static_cast<char>(ch & 0xFF); low != '\0') {
      // A zero byte would end the key early for anyone reading it as C text.
      out.push_back(low);
    }
  }
}

void PinyinTable::AppendCjk(wchar_t ch, Kind kind, std::string& out) const {
  const auto index = static_cast<std::size_t>(ch - kFirstCjk);
  // Load does not check the offsets' values, so they are checked here. An offset at the closing
  // zero passes and gives an empty spelling.
  if (index >= offsets_.size() || offsets_[index] >= spellings_.size()) return;
  const char* spelling = spellings_.data() + offsets_[index];
  if (kind == Kind::kFull) {
    out.append(spelling);
  } else if (*spelling != '\0') {
    out.push_back(*spelling);
  }
}
