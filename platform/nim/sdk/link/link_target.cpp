#include "platform/nim/sdk/link/link_target.h"

#include <charconv>
#include <string>

#include "platform/nim/protocol/im_link_protocol.h"

namespace nim_sdk {

namespace {

bool IsPort(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value > 0 &&
         value <= 65535;
}

}  // namespace

std::optional<LinkTarget> MakeLinkTarget(const ServiceConfig& config) {
  LinkTarget target{im_link::kLinkHost, std::to_string(im_link::kLinkPort), im_link::kLinkHost,
                    im_link::kLinkPath, config.ca_file};
  if (config.address.empty()) return target;
  const std::string& address = config.address;
  std::string host;
  std::string port;
  if (address.front() == '[') {
    const auto close = address.find("]:");
    if (close == std::string::npos) return std::nullopt;
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (host.empty() || !IsPort(port)) return std::nullopt;
  target.connect_host = host;
  target.connect_port = port;
  return target;
}

}  // namespace nim_sdk
