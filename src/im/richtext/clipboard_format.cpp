/*
 * Turns a range of a rich edit into plain text plus a small XML document, and plays such a
 * document back into an edit. Writing walks the embedded objects in position order and emits the
 * text between them as runs, so both outputs grow in one pass. Reading checks size and nesting on
 * the raw text, protects its whitespace, parses it, then inserts element by element at the
 * selection. A last helper packs text into a memory block for a data object. Nothing is remembered
 * between calls.
 */
#include "im/richtext/clipboard_format.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "app/app_dirs.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/rich_edit_reading.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/skin/skin_xml.h"

namespace nim_comp {

namespace {

constexpr char kRootName[] = "RichEditFormat";
constexpr char kElementName[] = "EditElement";
constexpr char kTypeAttribute[] = "type";
constexpr char kFaceTagAttribute[] = "facetag";
constexpr char kFilePathAttribute[] = "filepath";
constexpr wchar_t kEmojiFolder[] = L"res/emoji/";
// The format nests two levels; anything far deeper is no copy of ours, and TinyXML reads
// nesting by recursion.
constexpr int kMaxXmlDepth = 32;
// A full box (32,767 faces with long tags) writes under 2 MiB: a larger offer is no copy of a
// box and is not parsed.
constexpr std::size_t kMaxXmlBytes = 4u << 20;

// A null `attribute` writes the type alone. The unique_ptr owns the element until LinkEndChild,
// which hands it to `root`.
void AddElement(TiXmlElement* root, int type, const char* attribute, const std::wstring& value) {
  auto element = std::make_unique<TiXmlElement>(kElementName);
  element->SetAttribute(kTypeAttribute, type);
  if (attribute) element->SetAttribute(attribute, nbase::WideToUTF8(value).c_str());
  root->LinkEndChild(element.release());
}

void AddTextElement(TiXmlElement* root, const std::wstring& run) {
  auto element = std::make_unique<TiXmlElement>(kElementName);
  element->SetAttribute(kTypeAttribute, 0);
  element->LinkEndChild(new TiXmlText(nbase::WideToUTF8(run).c_str()));
  root->LinkEndChild(element.release());
}

// Two hex digits, high half first: a line feed (0x0A) becomes "&#x0A;" and a space "&#x20;".
void AppendCharRef(std::string& out, char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "&#x";
  out += kHex[(c >> 4) & 0xF];
  out += kHex[c & 0xF];
  out += ';';
}

// The XML with the whitespace of element content written as character references, so that
// TinyXML, which condenses raw whitespace process-wide by default (skins rely on it), hands
// text runs back as they were; nullopt when elements nest deeper than kMaxXmlDepth.
std::optional<std::string> KeepContentWhitespace(const std::string& xml) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 8);
  int depth = 0;
  std::size_t i = 0;
  // Without its end marker the construct runs to the end of the text, so `i` still advances and
  // the loop ends.
  auto copy_until = [&](const char* end_marker) {
    const std::size_t end = xml.find(end_marker, i);
    const std::size_t stop = end == std::string::npos ? xml.size() : end + std::strlen(end_marker);
    out.append(xml, i, stop - i);
    i = stop;
  };
  while (i < xml.size()) {
    const char c = xml[i];
    if (c == '<') {
      // Comments, CDATA and processing instructions are copied untouched: inside CDATA a character
      // reference would be read as literal characters.
      if (xml.compare(i, 4, "<!--") == 0) {
        copy_until("-->");
      } else if (xml.compare(i, 9, "<![CDATA[") == 0) {
        copy_until("]]>");
      } else if (xml.compare(i, 2, "<?") == 0) {
        copy_until("?>");
      } else {
        // A tag: to its ">" outside quoted attribute values.
        const bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
        const bool declaration = i + 1 < xml.size() && xml[i + 1] == '!';
        // The open quote character, or 0 outside quotes. It keeps the ">" in a value such as
        // facetag="[>]" from ending the tag early.
        char quote = 0;
        std::size_t j = i + 1;
        for (; j < xml.size(); ++j) {
          if (quote) {
            if (xml[j] == quote) quote = 0;
          } else if (xml[j] == '"' || xml[j] == '\'') {
            quote = xml[j];
          } else if (xml[j] == '>') {
            break;
          }
        }
        // An element closed in its own tag, as faces and images are written, opens no level, so
        // `depth` stays as it is.
        const bool self_closing = j < xml.size() && j > i && xml[j - 1] == '/';
        const std::size_t stop = j < xml.size() ? j + 1 : xml.size();
        out.append(xml, i, stop - i);
        i = stop;
        if (declaration || self_closing) continue;
        if (closing) {
          --depth;
        } else if (++depth > kMaxXmlDepth) {
          return std::nullopt;
        }
      }
      continue;
    }
    // At depth 1 this also rewrites the indentation between elements. Any text node that results
    // sits directly under the root, where InsertFromClipboardXml passes over it as no element.
    if (depth > 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      AppendCharRef(out, c);
    } else {
      out.push_back(c);
    }
    ++i;
  }
  return out;
}

}  // namespace

// Both outputs are filled for a range of plain text too, although the result is then false. With a
// face at position 2 in the range 0 to 5, the pieces are the run 0 to 2, the face, then the run 3
// to 5.
bool BuildClipboardXml(ui::RichEdit* edit, const ui::CharRange& range, std::wstring* plain,
                       std::wstring* xml) {
  if (plain) plain->clear();
  if (xml) xml->clear();
  if (!edit || !plain || !xml) return false;
  // The range as the edit has it (GetTextRange's count), its text read in runs below.
  const long count = range.cpMin >= range.cpMax
                         ? 0
                         : std::max<long>(0, std::min<long>(range.cpMax, edit->GetTextLength()) - range.cpMin);
  TiXmlDocument doc;
  auto* root = new TiXmlElement(kRootName);
  doc.LinkEndChild(root);
  bool has_objects = false;
  const long start = range.cpMin;
  const long end = start + count;
  long next = start;
  auto add_run = [&](long from, long to) {
    const std::wstring run = WithCrLf(edit->GetTextRange(from, to));
    *plain += run;
    AddTextElement(root, run);
  };
  if (count > 0) {
    for (const long position : edit->GetObjectPositions(start, end)) {
      auto object = edit->GetObjectAt(position);
      if (!object) continue;  // another embedded picture: part of the text around it
      if (position > next) add_run(next, position);
      if (object->kind == kImageObjectFace) {
        *plain += WithCrLf(object->descriptor);
        AddElement(root, kImageObjectFace, kFaceTagAttribute, object->descriptor);
        has_objects = true;
      } else if (object->kind == kImageObjectImage || object->kind == kImageObjectFile) {
        AddElement(root, object->kind, kFilePathAttribute, object->descriptor);
        *plain += L' ';
        has_objects = true;
      }
      // An object takes one position. Only a recognised object gets here, so a skipped picture's
      // position stays in the next run.
      next = position + 1;
    }
    if (next < end) add_run(next, end);
  }
  // The printer indents elements but writes an only text child on the same line as its tags, so a
  // run gains no whitespace.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  *xml = nbase::UTF8ToWide(printer.CStr());
  return has_objects;
}

// True means that the format was recognised, not that anything went in: a full box or skipped
// elements give true as well.
bool InsertFromClipboardXml(ui::RichEdit* edit, const std::string& xml, bool accept_pictures,
                            const LimitCallback& limit_callback) {
  if (!edit || xml.empty() || xml.size() > kMaxXmlBytes) return false;
  std::optional<std::string> kept = KeepContentWhitespace(xml);
  if (!kept) return false;
  TiXmlDocument doc;
  if (!ui::skin::ParseSkinText(doc, std::move(*kept))) return false;
  const TiXmlElement* root = doc.FirstChildElement(kRootName);
  if (!root) return false;
  for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    const TiXmlElement* element = node->ToElement();
    if (!element || std::strcmp(element->Value(), kElementName) != 0) continue;
    // Asked again for each element, because every insertion before it has used up room.
    const int capacity = GetInsertCapacity(edit);
    if (capacity < 1) break;
    // Stays 0 when the type is missing or not a number, so such an element is read as text.
    int kind = 0;
    element->QueryIntAttribute(kTypeAttribute, &kind);
    // Pictures and files are the types from 2 up; text (0) and faces (1) still go in.
    if (!accept_pictures && kind >= kImageObjectImage) continue;
    if (kind == 0) {
      const TiXmlNode* child = element->FirstChild();
      if (!child) continue;
      std::wstring text = nbase::UTF8ToWide(child->Value());
      // With room for 5 and a run of 8, the first 5 characters go in and the loop ends.
      const bool cut = static_cast<int>(text.size()) > capacity;
      if (cut) text.resize(static_cast<std::size_t>(capacity));
      edit->ReplaceSel(text, true);
      if (cut) break;
      continue;
    }
    const char* face_tag = element->Attribute(kFaceTagAttribute);
    const char* file_path = element->Attribute(kFilePathAttribute);
    if (kind == kImageObjectFace && face_tag) {
      const std::wstring tag = nbase::UTF8ToWide(face_tag);
      std::wstring file;
      // The picture comes from the emoji table by tag, not from the XML; an unknown tag inserts
      // nothing.
      if (GetEmojiFileByTag(tag, file)) InsertFace(edit, GetModuleDir() + kEmojiFolder + file, tag);
    } else if (kind == kImageObjectImage && file_path) {
      InsertImage(edit, nbase::UTF8ToWide(file_path), limit_callback);
    } else if (kind == kImageObjectFile && file_path) {
      InsertFile(edit, nbase::UTF8ToWide(file_path), limit_callback);
    }
  }
  return true;
}

// The zero byte counts in the block's size: "hi" makes a block of 3 bytes.
void SetClipboardMedium(ui::DataObject* data, ui::ClipFormat format, const std::wstring& text) {
  if (!data) return;
  // Text is UTF-8 on this system, in the text formats and in the private one alike.
  auto block = std::make_shared<std::string>(nbase::WideToUTF8(text));
  block->push_back('\0');
  ui::FormatEtc format_etc{format, ui::DVASPECT_CONTENT, -1, ui::TYMED_HGLOBAL};
  ui::StgMedium medium{ui::TYMED_HGLOBAL, std::move(block), nullptr};
  data->SetData(&format_etc, &medium, false);
}

}  // namespace nim_comp
