// Private chat's emoji table, read once at start-up from "res/emoji.xml" next to the program:
// every category's tags map to their picture files (a later duplicate wins); the first
// category, in file order, is what the picker offers. Filled on the UI thread before any
// window exists, only read afterwards.
//
// The file: a root element, its child elements the categories, theirs the emoji with the
// attributes "Tag" (e.g. "[微笑]") and "File" (a picture under "res/emoji/"). Element names play
// no role; an emoji without either attribute is skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace nim_comp {

struct EmojiInfo {
  std::wstring tag;
  std::wstring file;
  std::wstring path;  // program folder + "res/emoji/" + file
};

// Reads "res/emoji.xml" of the program folder. A missing or malformed file is logged and
// leaves the tables empty.
void LoadEmojiTable();
// Reads `xml_path`, whose pictures lie in `emoji_folder` (ending in "/"). Replaces the tables.
void LoadEmojiTable(const std::wstring& xml_path, const std::wstring& emoji_folder);

// Exact, case-sensitive: the picture file name of a known tag.
bool GetEmojiFileByTag(const std::wstring& tag, std::wstring& file);

// The first category's emoji, in file order.
const std::vector<EmojiInfo>& GetEmojiList();

}  // namespace nim_comp
