#include "app/config/xml_config.h"

#include <tinyxml.h>

#include <cstdio>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/log/log.h"
#include "app/text_util.h"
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

int ReadServerConfLogLevel(const std::wstring& path) {
  std::optional<std::string> value = ReadXmlRootAttribute(path, app_names::kServerConfLogLevel);
  return value ? ParseLeadingInt(*value) : kDefaultLogLevel;
}

int ReadServerConfLogLevel() {
  return ReadServerConfLogLevel(GetModuleDir() + app_names::kServerConfFile);
}
