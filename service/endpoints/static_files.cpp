// Pictures (avatars, gifts, emoji, room images) served over HTTPS GET without a signature,
// as the client's download cache fetches them. Query strings (thumbnail hints) are ignored.
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

// Only plain relative names: no "..", no hidden files, no odd characters.
bool IsSafeRelativePath(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  std::string segment;
  std::istringstream parts(relative);
  while (std::getline(parts, segment, '/')) {
    if (segment.empty() || segment.front() == '.') return false;
    for (unsigned char c : segment) {
      if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    }
  }
  return relative.back() != '/';
}

std::string ContentType(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace

void RegisterStaticFiles(Router& router, const std::filesystem::path& static_dir) {
  namespace p = protocol;
  router.AddRaw(p::kImageHost, p::kStaticPrefix, [static_dir](const HttpRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") {
      return HttpResponse{405, "text/plain; charset=utf-8", "method not allowed"};
    }
    const std::string relative = request.Path().substr(p::kStaticPrefix.size());
    if (!IsSafeRelativePath(relative)) return NotFoundResponse();
    const std::filesystem::path path = static_dir / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path)) return NotFoundResponse();
    std::ostringstream body;
    body << in.rdbuf();
    return HttpResponse{200, ContentType(path), request.method == "HEAD" ? std::string() : body.str()};
  });
}

}  // namespace talvo::service
