// IM accounts are compared in lower case (the service hands them out so, clients may not).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace nim_common {

inline std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace nim_common
