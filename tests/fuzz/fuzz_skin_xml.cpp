// The toolkit's skin files as it reads them: TinyXML in UTF-8 (through the skin reader's padded
// copy), then every attribute value of
// every element through the attribute readers the skin builder applies (numbers, lengths,
// rectangles, sizes, colours, attribute lists, image descriptions, text alignment).
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/base/string_util.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/skin/skin_xml.h"

namespace {

void ReadAttributes(const TiXmlElement* element, int depth) {
  if (depth > 200) return;  // the builder's own walk ends far earlier
  for (; element; element = element->NextSiblingElement()) {
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
      const std::wstring value = nbase::UTF8ToWide(attribute->Value());
      namespace skin = ui::skin;
      skin::ParseBool(value);
      skin::ParseInt(value);
      skin::ParseLength(value);
      skin::ParseRect(value);
      skin::ParseSize(value);
      ui::DWORD argb = 0;
      skin::ParseColorValue(value, &argb);
      skin::ParseAttributeList(value);
      skin::ParseImageDescription(value);
      skin::ParseTextAlign(value);
    }
    ReadAttributes(element->FirstChildElement(), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TiXmlDocument doc;
  if (!ui::skin::ParseSkinText(doc, std::string(talvo_fuzz::Text(data, size)))) {
    doc.ErrorDesc();
    return 0;
  }
  ReadAttributes(doc.RootElement(), 0);
  return 0;
}
