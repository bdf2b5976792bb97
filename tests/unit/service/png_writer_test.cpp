// Demo pictures must decode: the client's download cache keeps only images that do.
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "service/png_writer.h"

namespace talvo::service {
namespace {

TEST(PngWriter, WritesImagesThatDecodeWithTheirPixels) {
  // 300 x 300 RGBA is larger than one stored deflate block.
  for (int size : {1, 48, 300}) {
    RgbaImage image = MakeBadgeImage(size, 0x336699, size);
    const std::string png = EncodePng(image);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                     static_cast<int>(png.size()), "PNG"))
        << size;
    EXPECT_EQ(decoded.width(), size);
    EXPECT_EQ(decoded.height(), size);
  }
  RgbaImage image(2, 1);
  image.Set(0, 0, 0x11223344);
  image.Set(5, 5, 0xffffffff);  // outside: ignored
  const std::string png = EncodePng(image);
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"));
  EXPECT_EQ(decoded.pixelColor(0, 0), QColor(0x11, 0x22, 0x33, 0x44));
  EXPECT_EQ(decoded.pixelColor(1, 0).alpha(), 0);
}

TEST(PngWriter, BadgesHaveSmoothEdges) {
  // A homepage grows a 96 px avatar to 260 px: a stair-stepped rim would show as blocks.
  const RgbaImage badge = MakeBadgeImage(96, 0x336699, 0);
  auto alpha = [&](int x, int y) { return badge.pixels[(y * 96 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0) << "outside the disc";
  EXPECT_EQ(alpha(48, 48), 255) << "inside";
  int partial = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) partial += alpha(x, y) > 0 && alpha(x, y) < 255;
  }
  EXPECT_GT(partial, 96) << "the rim's pixels are partly covered";
  EXPECT_EQ(badge.pixels[(48 * 96 + 48) * 4], 0xff) << "the dot in the middle is white";
  EXPECT_EQ(badge.pixels[(48 * 96 + 4) * 4], (0x33 + 255) / 2) << "the ring is lighter";
}

TEST(PngWriter, ItsOwnPicturesReadBackAndScaleToThumbnails) {
  const RgbaImage badge = MakeBadgeImage(300, 0x336699, 2);  // more than one deflate block
  const auto read = DecodeOwnPng(EncodePng(badge));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 300);
  EXPECT_EQ(read->pixels, badge.pixels);

  RgbaImage quad(2, 2);
  quad.Set(0, 0, 0xff0000ff);
  quad.Set(1, 0, 0x00ff00ff);
  quad.Set(0, 1, 0x0000ffff);
  quad.Set(1, 1, 0xffffff00);
  const RgbaImage one = ScaleImage(quad, 1, 1);
  EXPECT_EQ(std::vector<int>(one.pixels.begin(), one.pixels.end()),
            (std::vector<int>{0x7f, 0x7f, 0x7f, 0xbf})) << "the average of the four";
  const RgbaImage thumb = ScaleImage(MakeBadgeImage(96, 0x336699, 0), 64, 64);
  const std::string png = EncodePng(thumb);
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"));
  EXPECT_EQ(decoded.width(), 64);
  EXPECT_EQ(decoded.height(), 64);
  // Growing blends neighbours (a 96 px avatar on a 340 px homepage picture is no mosaic): the
  // ends keep their pixels, the two between step evenly from black to white.
  RgbaImage pair(2, 1);
  pair.Set(0, 0, 0x000000ff);
  pair.Set(1, 0, 0xffffffff);
  const RgbaImage grown = ScaleImage(pair, 4, 1);
  std::vector<int> reds;
  for (int x = 0; x < 4; ++x) reds.push_back(grown.pixels[x * 4]);
  EXPECT_EQ(reds, (std::vector<int>{0, 0x3f, 0xbf, 0xff}));
  EXPECT_EQ(grown.pixels[4 * 1 + 3], 0xff) << "an opaque picture stays opaque";
  const RgbaImage wide = ScaleImage(quad, 4, 1);  // grows across, shrinks down
  EXPECT_EQ(wide.pixels.size(), 4u * 4);
  EXPECT_EQ(wide.pixels[0], 0x7f) << "the left column's red averaged down";

  std::string truncated = EncodePng(badge);
  truncated.resize(truncated.size() / 2);
  for (const std::string& other : {std::string(), std::string("not a png"), truncated}) {
    EXPECT_FALSE(DecodeOwnPng(other)) << other.size();
  }
}

}  // namespace
}  // namespace talvo::service
