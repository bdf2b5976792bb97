#include "service/png_writer.h"

#include <array>
#include <cmath>

namespace talvo::service {
namespace {

std::uint32_t Crc32(const std::string& data, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = from; i < data.size(); ++i) {
    crc = table[(crc ^ static_cast<std::uint8_t>(data[i])) & 0xff] ^ (crc >> 8);
  }
  return crc ^ 0xffffffffu;
}

void PutU32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  PutU32(out, Crc32(out, start));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string ZlibStored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  constexpr std::size_t kMaxBlock = 65535;
  std::size_t pos = 0;
  do {
    const std::size_t len = std::min(kMaxBlock, raw.size() - pos);
    const bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<char>(len & 0xff));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(~len & 0xff));
    out.push_back(static_cast<char>((~len >> 8) & 0xff));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutU32(out, (b << 16) | a);
  return out;
}

}  // namespace

RgbaImage::RgbaImage(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

void RgbaImage::Set(int x, int y, std::uint32_t rgba) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = static_cast<std::uint8_t>(rgba >> 24);
  p[1] = static_cast<std::uint8_t>(rgba >> 16);
  p[2] = static_cast<std::uint8_t>(rgba >> 8);
  p[3] = static_cast<std::uint8_t>(rgba);
}

std::string EncodePng(const RgbaImage& image) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(image.width));
  PutU32(header, static_cast<std::uint32_t>(image.height));
  header.append("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  std::string raw;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back('\0');  // filter type none
    raw.append(reinterpret_cast<const char*>(&image.pixels[y * row]), row);
  }
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", "");
  return png;
}

RgbaImage MakeBadgeImage(int size, std::uint32_t rgb, int variant) {
  RgbaImage image(size, size);
  const double c = (size - 1) / 2.0;
  const double radius = size / 2.0;
  auto lighter = [](std::uint32_t v) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t ch = (v >> shift) & 0xff;
      out |= ((ch + 255) / 2) << shift;
    }
    return out;
  };
  const std::uint32_t body = (rgb << 8) | 0xff;
  const std::uint32_t ring = (lighter(rgb) << 8) | 0xff;
  const std::uint32_t mark = 0xffffffffu;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > radius) continue;
      std::uint32_t colour = d > radius * 0.82 ? ring : body;
      const double r = radius * 0.35;
      bool in_mark = false;
      switch (variant % 4) {
        case 0: in_mark = d < r; break;                                        // dot
        case 1: in_mark = std::abs(dx) < r && std::abs(dy) < r; break;         // square
        case 2: in_mark = std::abs(dx) < r / 3 || std::abs(dy) < r / 3; break;  // cross
        default: in_mark = dy > -r && dy < r && std::abs(dx) < (r - dy) / 2; break;  // wedge
      }
      if (in_mark && d < radius * 0.8) colour = mark;
      image.Set(x, y, colour);
    }
  }
  return image;
}

}  // namespace talvo::service
