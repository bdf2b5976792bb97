#include "app/config/xml_config.h"

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <cstdio>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/log/log.h"
#include "platform/base/string_util.h"

bool LoadXmlFile(TiXmlDocument& document, const std::wstring& path) {
  FILE* file = std::fopen(nbase::WideToUTF8(path).c_str(), "rbe");
  if (!file) return false;
  bool loaded = document.LoadFile(file);
  std::fclose(file);
  return loaded;
}

std::optional<std::string> ReadXmlRootAttribute(const std::wstring& path, const char* name) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) {
    if (document.Error()) {
      QLOG_WAR(L"cannot parse {0}: {1}") << path << std::string(document.ErrorDesc());
    }
    return std::nullopt;
  }
  const TiXmlElement* root = document.RootElement();
  if (!root) return std::nullopt;
  const char* value = root->Attribute(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

int ParseLeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int ReadServerConfLogLevel(const std::wstring& path) {
  std::optional<std::string> value = ReadXmlRootAttribute(path, app_names::kServerConfLogLevel);
  return value ? ParseLeadingInt(*value) : kDefaultLogLevel;
}

int ReadServerConfLogLevel() {
  return ReadServerConfLogLevel(GetModuleDir() + app_names::kServerConfFile);
}
