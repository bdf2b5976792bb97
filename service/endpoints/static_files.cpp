// Pictures (avatars, gifts, emoji, room images) served over HTTPS GET without a signature,
// as the client's download cache fetches them. A thumbnail query ("?imageView2/0/w/64/h/64")
// scales one of the service's own PNG pictures to that size, as an image CDN does; any other
// query is ignored.
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/png_writer.h"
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
  if (ext == ".webp") return "image/webp";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

constexpr char kThumbnailQuery[] = "imageView2/0/w/";
constexpr int kMaxThumbnailSide = 1024;

// The size a thumbnail query asks for ("...imageView2/0/w/W/h/H..."), nullopt without one.
std::optional<std::pair<int, int>> ThumbnailSize(const std::string& target) {
  const std::size_t query = target.find('?');
  if (query == std::string::npos) return std::nullopt;
  const std::size_t at = target.find(kThumbnailQuery, query);
  if (at == std::string::npos) return std::nullopt;
  const char* text = target.c_str() + at + sizeof(kThumbnailQuery) - 1;
  int w = 0, h = 0;
  char tail = 0;
  const int read = std::sscanf(text, "%d/h/%d%c", &w, &h, &tail);
  if (read < 2 || (read == 3 && tail != '/' && tail != '&') || w < 1 || h < 1 ||
      w > kMaxThumbnailSide || h > kMaxThumbnailSide) {
    return std::nullopt;
  }
  return std::make_pair(w, h);
}

// The file's bytes, as a thumbnail when the request asks for one and the file is one of the
// service's own PNG pictures.
std::string Body(const std::string& file, const std::filesystem::path& path,
                 const std::string& target) {
  const auto size = ThumbnailSize(target);
  if (!size || path.extension() != ".png") return file;
  const std::optional<RgbaImage> image = DecodeOwnPng(file);
  if (!image) return file;
  return EncodePng(ScaleImage(*image, size->first, size->second));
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
    return HttpResponse{200, ContentType(path),
                        request.method == "HEAD" ? std::string() : Body(body.str(), path, request.target)};
  }, Router::Runs::kAnyThread);  // the pictures are all written before the service listens
}

}  // namespace talvo::service
