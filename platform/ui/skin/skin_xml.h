// Reading XML as TinyXML's own LoadFile does (line ends made "\n"), but from a copy that ends in
// a few NUL bytes: on a multi-byte UTF-8 lead byte TinyXML steps over the sequence's whole
// length without looking, so a file that ends inside one made it read past its buffer. The
// skins use it, and so do the program's other XML files.
#pragma once

#include <string>

class TiXmlDocument;

namespace ui::skin {

enum class XmlEncoding {
  kUtf8,    // UTF-8 whatever the text says (the skins)
  kDetect,  // as LoadFile finds it: a byte-order mark or the declaration, else single bytes
};

// False, with the reader's complaint in `doc`, when the text is not valid XML.
bool ParseXmlText(TiXmlDocument& doc, std::string text, XmlEncoding encoding);
// False when the file cannot be read (nothing in `doc` then) or is not valid XML.
bool LoadXmlText(TiXmlDocument& doc, const std::string& path, XmlEncoding encoding);

// A skin file's text, or the file, in UTF-8.
bool ParseSkinText(TiXmlDocument& doc, std::string text);
bool LoadSkinFile(TiXmlDocument& doc, const std::string& path);

}  // namespace ui::skin
