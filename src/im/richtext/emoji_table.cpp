/*
 * Loads emoji tags and picture names from an XML file into one process-wide pair of tables and
 * answers lookups from them. A load empties both tables first, then reads the first category for
 * the picker's list and all categories for the tag map. Nothing here locks, so loading must not
 * overlap with lookups.
 */
#include "im/richtext/emoji_table.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "im/richtext/richtext_constants.h"
#include "platform/base/string_util.h"
#include "platform/ui/skin/skin_xml.h"

namespace nim_comp {

namespace {

struct EmojiTables {
  std::map<std::wstring, std::wstring> files_by_tag;
  std::vector<EmojiInfo> list;
};

// Built on the first call, so the tables do not depend on the order in which other static objects
// are initialised.
EmojiTables& Tables() {
  static EmojiTables tables;
  return tables;
}

// unique_ptr does not call its deleter for a null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The rest of an open file; nullopt on a read error.
std::optional<std::string> ReadAll(std::FILE* file) {
  std::string text;
  char buffer[16 * 1024];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
  // partly read file is not taken as whole.
  if (std::ferror(file)) return std::nullopt;
  return text;
}

void ReadCategory(const TiXmlElement& category, bool also_list, const std::wstring& emoji_folder,
                  EmojiTables& tables) {
  for (const TiXmlElement* item = category.FirstChildElement(); item; item = item->NextSiblingElement()) {
    const char* tag = item->Attribute(richtext_names::kEmojiTagAttribute);
    const char* file = item->Attribute(richtext_names::kEmojiFileAttribute);
    if (!tag || !file || !*tag || !*file) {
      // Only once per element: the second pass over the first category would say it again.
      if (also_list) QLOG_WAR(richtext_names::kLogEmojiSkipped) << item->Row();
      continue;
    }
    EmojiInfo info{nbase::UTF8ToWide(tag), nbase::UTF8ToWide(file), {}};
    info.path = emoji_folder + info.file;
    if (also_list) tables.list.push_back(info);
    // Assignment overwrites, so a later duplicate tag replaces the earlier file name, while the
    // list keeps both entries.
    tables.files_by_tag[info.tag] = info.file;
  }
}

}  // namespace

void LoadEmojiTable() {
  const std::wstring dir = GetModuleDir();
  LoadEmojiTable(dir + richtext_names::kEmojiTableFile, dir + richtext_names::kEmojiFolder);
}

void LoadEmojiTable(const std::wstring& xml_path, const std::wstring& emoji_folder) {
  EmojiTables& tables = Tables();
  // Emptied before the file is opened, so no entry of an earlier load survives a failure.
  tables = {};
  // The "e" in the mode is glibc's close-on-exec flag: programs started meanwhile do not inherit
  // the file.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(nbase::WideToUTF8(xml_path).c_str(), "rbe"));
  if (!file) {
    QLOG_ERR(richtext_names::kLogOpenXmlFailed) << errno;
    return;
  }
  // TinyXML over a copy that ends in padding (see skin_xml.h): a file cut inside a UTF-8
  // sequence must not make it read past the text.
  std::optional<std::string> text = ReadAll(file.get());
  TiXmlDocument document;
  if (!text || !ui::skin::ParseSkinText(document, std::move(*text)) || !document.RootElement()) {
    QLOG_ERR(richtext_names::kLogLoadXmlFailed) << xml_path;
    return;
  }
  const TiXmlElement* first = document.RootElement()->FirstChildElement();
  if (!first) return;
  ReadCategory(*first, true, emoji_folder, tables);
  // Starts at the first category again, this time for the map only; its entries are written twice
  // with the same outcome.
  for (const TiXmlElement* category = first; category; category = category->NextSiblingElement()) {
    ReadCategory(*category, false, emoji_folder, tables);
  }
}

// `file` is left unchanged when the tag is unknown.
bool GetEmojiFileByTag(const std::wstring& tag, std::wstring& file) {
  const auto& files = Tables().files_by_tag;
  auto it = files.find(tag);
  if (it == files.end()) return false;
  file = it->second;
  return true;
}

// The reference stays valid for the program's life, but another load replaces the contents behind
// it.
const std::vector<EmojiInfo>& GetEmojiList() { return Tables().list; }

}  // namespace nim_comp
