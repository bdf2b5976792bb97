/*
 * Feeds XML to TinyXML from memory; the file and skin variants all end in ParseXmlText, which
 * prepares a normalised, padded copy of the text.
 */
#include "platform/ui/skin/skin_xml.h"

#include <tinyxml.h>

#include <optional>

#include "platform/base/path_util.h"

namespace ui::skin {

namespace {

// Past the longest step TinyXML takes over a UTF-8 sequence (4 bytes).
constexpr std::size_t kPadding = 8;

}  // namespace

bool ParseXmlText(TiXmlDocument& doc, std::string text, XmlEncoding encoding) {
  std::string normal;
  normal.reserve(text.size() + kPadding);
  // "a\r\nb\rc" becomes "a\nb\nc": a pair counts as one line end, so TinyXML's row numbers stay
  // right.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      normal.push_back(text[i]);
    } else {
      normal.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  normal.append(kPadding, '\0');
  // Parsing stops at the first NUL, so the padding adds no content. The nodes hold their own text
  // and outlive this buffer.
  doc.Parse(normal.c_str(), nullptr,
            encoding == XmlEncoding::kUtf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN);
  return !doc.Error();
}

bool LoadXmlText(TiXmlDocument& doc, const std::string& path, XmlEncoding encoding) {
  std::optional<std::string> text = nbase::ReadFileToString(path);
  if (!text) return false;
  return ParseXmlText(doc, std::move(*text), encoding);
}

bool ParseSkinText(TiXmlDocument& doc, std::string text) {
  return ParseXmlText(doc, std::move(text), XmlEncoding::kUtf8);
}

bool LoadSkinFile(TiXmlDocument& doc, const std::string& path) {
  return LoadXmlText(doc, path, XmlEncoding::kUtf8);
}

}  // namespace ui::skin
