/*
 * Writes RGBA pictures as PNG files, reads such files back, scales pictures and draws round
 * badges. Encoding puts a filter byte before each row, wraps the rows in stored zlib blocks and
 * frames them as chunks with a CRC; decoding undoes these steps in reverse and accepts only that
 * narrow form. RgbaImage is the common currency: badge drawing and decoding produce it, scaling
 * maps one to another, and encoding consumes it. The functions share no changing state; the CRC
 * table is filled once and then only read.
 */
#include "service/png_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace talvo::service {
namespace {

// Checksums data from index `from` to its end, one byte at a time through a table of the 256
// possible byte remainders. The table is built on the first call, and the language makes that
// initialisation happen once even if threads race to it.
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

// Most significant byte first, as PNG and the zlib checksum need: 258 becomes 00 00 01 02.
void PutU32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// Appends length, type, data and CRC. The type must point to at least four characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because a chunk's CRC covers its type and data but not its
  // length.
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
  // Runs at least once, so empty input still yields the final block a deflate stream must have.
  // 70000 bytes make two blocks: 65535 bytes with the last flag 0, then 4465 with flag 1.
  do {
    const std::size_t len = std::min(kMaxBlock, raw.size() - pos);
    const bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its bitwise complement, unlike the big-endian
    // numbers elsewhere in the file.
    out.push_back(static_cast<char>(len & 0xff));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(~len & 0xff));
    out.push_back(static_cast<char>((~len >> 8) & 0xff));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  // Adler-32 of the raw bytes, not of the blocks: a is one plus the sum of the bytes, b the sum of
  // the successive values of a, both modulo 65521.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutU32(out, (b << 16) | a);
  return out;
}

// Inverse of PutU32. The caller must make sure that four bytes exist at `at`. Each byte goes
// through uint8_t first, since a negative char would otherwise spread its sign over the higher
// bits.
std::uint32_t GetU32(const std::string& data, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 2])) << 8 |
         static_cast<std::uint8_t>(data[at + 3]);
}

// The data of a zlib stream of stored deflate blocks; nullopt for anything else.
std::optional<std::string> UnzlibStored(const std::string& stream) {
  // Two header bytes and four checksum bytes are the least a zlib stream holds.
  if (stream.size() < 2 + 4) return std::nullopt;
  std::string raw;
  std::size_t pos = 2;
  for (;;) {
    // Each block starts with five bytes: flags, length and the length's complement. A stream that
    // runs out before a block marked last ends here with nullopt.
    if (pos + 5 > stream.size()) return std::nullopt;
    const auto header = static_cast<std::uint8_t>(stream[pos]);
    if ((header & 0x06) != 0) return std::nullopt;  // compressed blocks are not ours
    const std::size_t len = static_cast<std::uint8_t>(stream[pos + 1]) |
                            static_cast<std::size_t>(static_cast<std::uint8_t>(stream[pos + 2])) << 8;
    pos += 5;
    if (pos + len > stream.size()) return std::nullopt;
    raw.append(stream, pos, len);
    pos += len;
    if (header & 1) return raw;
  }
}

}  // namespace

// Walks the chunks to collect the size and the joined IDAT data, then unpacks the rows. Chunk
// types other than IHDR and IDAT are stepped over.
std::optional<RgbaImage> DecodeOwnPng(const std::string& png) {
  if (png.size() < 8 || png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return std::nullopt;
  int width = 0, height = 0;
  std::string idat;
  // Twelve is a chunk's fixed cost: length, type and CRC, four bytes each.
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint32_t len = GetU32(png, pos);
    if (pos + 12 + len > png.size()) return std::nullopt;
    const std::string type = png.substr(pos + 4, 4);
    const std::string data = png.substr(pos + 8, len);
    if (type == "IHDR") {
      // The length test must come first: compare throws when its start lies beyond the end of the
      // data. The explicit 5 keeps the zero bytes in the literal.
      if (len != 13 || data.compare(8, 5, std::string("\x08\x06\x00\x00\x00", 5)) != 0) return std::nullopt;
      width = static_cast<int>(GetU32(data, 0));
      height = static_cast<int>(GetU32(data, 4));
    } else if (type == "IDAT") {
      idat += data;
    }
    pos += 12 + len;
  }
  constexpr int kMaxSide = 4096;
  // Also catches a file without IHDR, whose sides are still 0, and sizes that turned negative in
  // the cast to int. The limit keeps the pixel buffer to 64 MiB.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  const std::optional<std::string> raw = UnzlibStored(idat);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // One filter byte and four bytes per pixel in each row: a 2 x 2 picture needs exactly 18 bytes.
  // The copy below relies on this and checks no bounds.
  if (!raw || raw->size() != (row + 1) * height) return std::nullopt;
  RgbaImage image(width, height);
  for (int y = 0; y < height; ++y) {
    const std::size_t at = y * (row + 1);
    // A filter byte other than 0 means the row holds differences rather than plain pixels.
    if ((*raw)[at] != 0) return std::nullopt;
    std::copy(raw->begin() + at + 1, raw->begin() + at + 1 + row, image.pixels.begin() + y * row);
  }
  return image;
}

namespace {

// The source pixels one output pixel takes along one axis, and their weights: the average of
// those it covers when shrinking, a blend of the two nearest when growing (repeating pixels
// would draw a small avatar as blocks on a large homepage picture).
struct Tap {
  int from;
  int to;             // exclusive
  double first = 1.0; // weight of `from` when growing (the other goes to `from` + 1)
};
// Computes the taps once per axis, so that ScaleImage can reuse them for every row and column.
std::vector<Tap> AxisTaps(int source, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    if (target <= source) {
      // Shrinking 10 pixels to 4 gives the ranges 0-2, 2-5, 5-7 and 7-10 (end exclusive): no gaps
      // and no overlaps, though widths differ by one.
      const int from = i * source / target;
      taps[i] = Tap{from, std::max(from + 1, (i + 1) * source / target)};
      continue;
    }
    // Maps the centre of the output pixel into source coordinates. Growing 2 to 4 gives -0.25,
    // 0.25, 0.75 and 1.25, clamped to 0 and 1 at the ends, so the first weights are 1, 0.75, 0.25
    // and 1.
    const double at = std::clamp((i + 0.5) * source / target - 0.5, 0.0, source - 1.0);
    const int from = static_cast<int>(at);
    // At the last source pixel the range shrinks to that pixel alone, whose weight is then 1.
    taps[i] = Tap{from, std::min(from + 2, source), 1.0 - (at - from)};
  }
  return taps;
}
// The weights of one tap add up to 1, so scaling keeps the brightness of an even area.
double Weight(const Tap& tap, int index, bool growing) {
  if (!growing) return 1.0 / (tap.to - tap.from);
  return index == tap.from ? tap.first : 1.0 - tap.first;
}

}  // namespace

RgbaImage ScaleImage(const RgbaImage& image, int w, int h) {
  RgbaImage scaled(w, h);
  const std::vector<Tap> xs = AxisTaps(image.width, w);
  const std::vector<Tap> ys = AxisTaps(image.height, h);
  // Must split the cases as AxisTaps does, where equal sizes count as shrinking and give one-pixel
  // taps. Each axis is decided separately, so a picture may grow in width while it shrinks in
  // height.
  const bool grow_x = w > image.width;
  const bool grow_y = h > image.height;
  for (int y = 0; y < h; ++y) {
    const Tap& ty = ys[y];
    for (int x = 0; x < w; ++x) {
      const Tap& tx = xs[x];
      double sum[4] = {0, 0, 0, 0};
      for (int sy = ty.from; sy < ty.to; ++sy) {
        const double wy = Weight(ty, sy, grow_y);
        for (int sx = tx.from; sx < tx.to; ++sx) {
          const double weight = wy * Weight(tx, sx, grow_x);
          const auto* p = &image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += weight * p[c];
        }
      }
      auto* out = &scaled.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      // Rounded down as whole-number averages are; the small margin keeps 255 from becoming 254.
      for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(std::min(255.0, sum[c] + 1e-6));
    }
  }
  return scaled;
}

// Starts fully transparent. The cast comes before the multiplication so that the byte count is
// computed in size_t rather than int.
RgbaImage::RgbaImage(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

void RgbaImage::Set(int x, int y, std::uint32_t rgba) {
  // Points outside the picture are ignored.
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
  // Builds the layout DecodeOwnPng checks: a zero byte, then the row's pixels unchanged.
  for (int y = 0; y < image.height; ++y) {
    raw.push_back('\0');  // filter type none
    raw.append(reinterpret_cast<const char*>(&image.pixels[y * row]), row);
  }
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", "");
  return png;
}

// Colours each pixel by its distance and offset from the centre. Only the low 24 bits of rgb reach
// the picture.
RgbaImage MakeBadgeImage(int size, std::uint32_t rgb, int variant) {
  RgbaImage image(size, size);
  const double c = size / 2.0;
  const double radius = size / 2.0;
  auto lighter = [](std::uint32_t v) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t ch = (v >> shift) & 0xff;
      // Moves each channel halfway to white: 64 becomes 159.
      out |= ((ch + 255) / 2) << shift;
    }
    return out;
  };
  const std::uint32_t body = rgb;
  const std::uint32_t ring = lighter(rgb);
  constexpr std::uint32_t kMark = 0xffffff;
  // The colour at a point of the picture, nullopt outside the badge.
  auto colour_at = [&](double px, double py) -> std::optional<std::uint32_t> {
    const double dx = px - c, dy = py - c;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > radius) return std::nullopt;
    const double r = radius * 0.35;
    bool in_mark = false;
    switch (variant % 4) {
      case 0: in_mark = d < r; break;                                        // dot
      case 1: in_mark = std::abs(dx) < r && std::abs(dy) < r; break;         // square
      case 2: in_mark = std::abs(dx) < r / 3 || std::abs(dy) < r / 3; break;  // cross
      // Half as wide as r - dy on each side: r at the top edge, shrinking to nothing at the
      // bottom, so the wedge points down.
      default: in_mark = dy > -r && dy < r && std::abs(dx) < (r - dy) / 2; break;  // wedge
    }
    // Cuts the mark off short of the ring at 0.82; the arms of the cross have no end of their own.
    if (in_mark && d < radius * 0.8) return kMark;
    return d > radius * 0.82 ? ring : body;
  };
  // Each pixel averages a grid of samples, so edges are smooth at any size the picture is
  // shown at (a large homepage picture grows it further).
  constexpr int kSamples = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Inside one shape (the pixel's corners agree): one colour, no grid.
      const auto corner = colour_at(x, y);
      if (corner == colour_at(x + 1, y) && corner == colour_at(x, y + 1) &&
          corner == colour_at(x + 1, y + 1)) {
        // Corners that all lie outside also agree; such a pixel keeps its transparent start value.
        if (corner) image.Set(x, y, (*corner << 8) | 0xff);
        continue;
      }
      int covered = 0;
      std::uint32_t sums[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const auto colour = colour_at(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          if (!colour) continue;
          ++covered;
          for (int ch = 0; ch < 3; ++ch) sums[ch] += (*colour >> (16 - 8 * ch)) & 0xff;
        }
      }
      // Leaves the pixel transparent and keeps the division below from dividing by zero.
      if (covered == 0) continue;
      // Alpha is the share of samples inside the badge: 8 of 16 gives 127. The colour is averaged
      // over those samples alone, rounded to nearest, so the edge fades out without darkening.
      std::uint32_t rgba = static_cast<std::uint32_t>(covered * 255 / (kSamples * kSamples));
      for (int ch = 0; ch < 3; ++ch) rgba |= ((sums[ch] + covered / 2) / covered) << (24 - 8 * ch);
      image.Set(x, y, rgba);
    }
  }
  return image;
}

}  // namespace talvo::service
