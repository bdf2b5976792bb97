// Demo pictures must decode: the client's download cache keeps only images that do.
#include <QImage>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace talvo::service
