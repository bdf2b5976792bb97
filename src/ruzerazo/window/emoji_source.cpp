/*
 * Decides whether a picture URL points at the service's picture host by peeling off scheme, port
 * and path and comparing what is left exactly.
 */
#include "ruzerazo/window/emoji_source.h"

#include "api/api_constants.h"

namespace emoji_source {

namespace {

constexpr std::string_view kSchemes[] = {"http://", "https://"};

}  // namespace

bool IsServicePictureUrl(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : kSchemes) {
    if (url.starts_with(scheme)) rest = url.substr(scheme.size());
  }
  if (rest.empty()) return false;
  const size_t path = rest.find_first_of("/?#");
  if (path == std::string_view::npos || rest[path] != '/') return false;
  std::string_view authority = rest.substr(0, path);
  // Text before an '@' is a user name, with the real host behind it; an '@' later in the path is
  // allowed.
  if (authority.find('@') != std::string_view::npos) return false;
  if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
    authority = authority.substr(0, colon);
  }
  return authority == api_protocol::kPictureHost;
}

std::string ServicePictureUrl(const std::string& url) { return IsServicePictureUrl(url) ? url : std::string(); }

}  // namespace emoji_source
