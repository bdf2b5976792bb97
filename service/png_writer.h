// Minimal PNG encoder for the demo images the service makes on its first start, and the
// reading and scaling of those images for thumbnails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvo::service {

// RGBA pixels, row by row, 4 bytes each.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  RgbaImage(int w, int h);
  void Set(int x, int y, std::uint32_t rgba);  // 0xRRGGBBAA
};

// A valid PNG file (8-bit RGBA, stored deflate blocks).
std::string EncodePng(const RgbaImage& image);

// Reads back a PNG that EncodePng wrote (8-bit RGBA, stored deflate blocks, no filters);
// nullopt for any other file.
std::optional<RgbaImage> DecodeOwnPng(const std::string& png);

// The picture scaled to w x h: each new pixel is the average of the old pixels it covers.
RgbaImage ScaleImage(const RgbaImage& image, int w, int h);

// A round badge of the colour with a lighter ring and a mark chosen by the variant, on a
// transparent square: enough to tell demo pictures apart.
RgbaImage MakeBadgeImage(int size, std::uint32_t rgb, int variant);

}  // namespace talvo::service
