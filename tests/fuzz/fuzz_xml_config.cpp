// The program's XML configuration files ("server_conf.txt", "global_conf.txt") as it reads them:
// TinyXML through the padded copy, the encoding found as the files declare it, then one of the
// root attributes it asks for and the number it takes from it. One parse a run: a deeply nested
// file of the largest size takes TinyXML a while in the sanitizer build.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app_constants.h"
#include "app/config/xml_root_attribute.h"
#include "app/text_util.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {app_names::kServerConfLogLevel,
                                       app_names::kServerConfLimitFileSize, "check_singleton"};
  std::string error;
  const std::optional<std::string> value =
      XmlRootAttribute(std::string(talvo_fuzz::Text(data, size)), kNames[size % 3], &error);
  if (value) ParseLeadingInt(*value);
  return 0;
}
