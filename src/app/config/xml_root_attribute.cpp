/*
 * Parses XML text and copies out one attribute of its root element.
 */
#include "app/config/xml_root_attribute.h"

#include <tinyxml.h>

#include <utility>

#include "platform/ui/skin/skin_xml.h"

std::optional<std::string> XmlRootAttribute(std::string text, const char* name, std::string* error) {
  TiXmlDocument document;
  if (!ui::skin::ParseXmlText(document, std::move(text), ui::skin::XmlEncoding::kDetect)) {
    if (error) *error = document.ErrorDesc();
    return std::nullopt;
  }
  const TiXmlElement* root = document.RootElement();
  if (!root) return std::nullopt;
  const char* value = root->Attribute(name);
  if (!value) return std::nullopt;
  // The attribute's characters belong to the local document, so they are copied before it is
  // destroyed.
  return std::string(value);
}
