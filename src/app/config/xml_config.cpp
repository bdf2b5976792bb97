/*
 * Reads XML configuration files, either as a whole document or as one root attribute.
 * ReadServerConfLogLevel goes through ReadXmlRootAttribute, which reads the file and hands its
 * text to XmlRootAttribute for parsing.
 */
#include "app/config/xml_config.h"

#include <tinyxml.h>

#include <utility>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/config/xml_root_attribute.h"
#include "app/log/log.h"
#include "app/text_util.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/skin/skin_xml.h"

bool LoadXmlFile(TiXmlDocument& document, const std::wstring& path) {
  // Not TinyXML's LoadFile: a file ending inside a UTF-8 sequence made it read past its buffer.
  return ui::skin::LoadXmlText(document, nbase::WideToUTF8(path), ui::skin::XmlEncoding::kDetect);
}

std::optional<std::string> ReadXmlRootAttribute(const std::wstring& path, const char* name) {
  std::optional<std::string> text = nbase::ReadFileToString(nbase::WideToUTF8(path));
  // An unreadable file gives nothing without a log line; only a failed parse is logged below.
  if (!text) return std::nullopt;
  std::string error;
  std::optional<std::string> value = XmlRootAttribute(std::move(*text), name, &error);
  // The error stays empty when merely the root or the attribute is absent.
  if (!error.empty()) QLOG_WAR(L"cannot parse {0}: {1}") << path << error;
  return value;
}

int ReadServerConfLogLevel(const std::wstring& path) {
  std::optional<std::string> value = ReadXmlRootAttribute(path, app_names::kServerConfLogLevel);
  // The default covers an absent value only; an attribute that is present goes to ParseLeadingInt
  // whatever it holds.
  return value ? ParseLeadingInt(*value) : kDefaultLogLevel;
}

int ReadServerConfLogLevel() {
  return ReadServerConfLogLevel(GetModuleDir() + app_names::kServerConfFile);
}
