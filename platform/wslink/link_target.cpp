/*
 * Builds a link's target from its host name and port, then lets a configured address replace only
 * where the TCP connection goes. The server name stays the host's own in both cases.
 */
#include "platform/wslink/link_target.h"

#include <charconv>

namespace wslink {

namespace {

// The whole text must be a number from 1 to 65535: "80a" fails because parsing stops before the
// "a", and "65536" is out of range.
bool IsPort(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value > 0 &&
         value <= 65535;
}

}  // namespace

std::optional<LinkTarget> MakeTarget(const std::string& address, const std::string& ca_file,
                                     const std::string& host, int port, const std::string& path) {
  LinkTarget target{host, std::to_string(port), host, path, ca_file};
  if (address.empty()) return target;
  std::string connect_host;
  std::string connect_port;
  if (address.front() == '[') {
    // For "[::1]:443" the "]:" is at 4, which gives the host "::1" and the port "443".
    const auto close = address.find("]:");
    if (close == std::string::npos) return std::nullopt;
    connect_host = address.substr(1, close - 1);
    connect_port = address.substr(close + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    connect_host = address.substr(0, colon);
    connect_port = address.substr(colon + 1);
  }
  if (connect_host.empty() || !IsPort(connect_port)) return std::nullopt;
  target.connect_host = connect_host;
  target.connect_port = connect_port;
  return target;
}

}  // namespace wslink
