/*
 * Feeds ImageView::SetImagePath different kinds of path and reads the outcome back through
 * IsCircle, the image size, the border rounding and GetBkImage. The fixture writes real PNG and
 * GIF files into its own folder, so still, animated and missing images are told apart by loading
 * them from disk. A bare file name takes another road and is resolved against the program's
 * resource folder. One test goes further: it opens a window from a skin, paints it and samples
 * pixels, because the size and the circle flag alone do not show what is drawn.
 */
#include "ui/image_view/image_view.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"
#include "scoped_temp_dir.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

// A 2x2 GIF with two frames.
const unsigned char kTwoFrameGif[] = {
    'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,  // screen, 2-colour table
    0, 0, 0, 255, 255, 255,                                  // black, white
    0x21, 0xF9, 4, 0, 10, 0, 0, 0,                           // frame 1: 100 ms
    0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3, 0x04, 0x00, 0x05, 0,
    0x21, 0xF9, 4, 0, 10, 0, 0, 0,                           // frame 2
    0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3, 0x04, 0x00, 0x05, 0,
    0x3B};

class ImageViewTest : public ::testing::Test {
 protected:
  std::wstring WritePng(const std::string& name, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // The pixel test takes a point as red when its red is above 150 and its green below 100. This
    // fill has 200 and 30, so a change here has to keep to those limits.
    image.fill(QColor(200, 30, 30));
    // The name is joined on without a separator, so the file lands inside the folder only if
    // path() ends with one.
    const std::string path = dir_.path() + name;
    image.save(QString::fromStdString(path), "PNG");
    return nbase::UTF8ToWide(path);
  }
  // The two-frame GIF, or only its first frame (the trailer byte follows it).
  std::wstring WriteGif(bool animated = true, const std::string& name = "anim.gif") {
    const std::string path = dir_.path() + name;
    // Binary mode matters: the frame delays are bytes of value 10, which a text stream may rewrite
    // as a line end on some platforms.
    std::ofstream out(path, std::ios::binary);
    const auto* bytes = reinterpret_cast<const char*>(kTwoFrameGif);
    if (animated) {
      out.write(bytes, sizeof(kTwoFrameGif));
    } else {
      // Header and screen 13, colour table 6, frame control 8 and image block 16 make 43 bytes,
      // which stops just before the second frame. The trailer is then put back so that the shorter
      // file still ends properly.
      constexpr size_t kFirstFrameEnd = 13 + 6 + 8 + 16;
      out.write(bytes, kFirstFrameEnd);
      out.put(0x3B);
    }
    // The stream is closed on leaving the function, so the bytes are in the file before the caller
    // loads it.
    return nbase::UTF8ToWide(path);
  }

  ScopedTempDir dir_;
};

TEST_F(ImageViewTest, AStillImageIsDrawnAsACircleOfItsLargerSide) {
  ImageView view;
  const std::wstring path = WritePng("avatar.png", 40, 24);
  view.SetImagePath(path);
  EXPECT_TRUE(view.IsCircle());
  // The larger of 40 and 24 sets both sides, so the height reads 40 and not the file's 24.
  EXPECT_EQ(view.image_width(), 40);
  EXPECT_EQ(view.image_height(), 40);
  EXPECT_EQ(view.GetBkImage(), path);
}

TEST_F(ImageViewTest, PaintsTheCircleAtTheImagesOwnSizeTilingAShortSide) {
  // A skin's "ImageView" tag comes from the program's control factory.
  auto* window = new shell_ui_test::TestWindowEx(L"ImageViewWindow", L"ImageViewWindow");
  window->skin_file = L"image_view.xml";
  ASSERT_NE(window->Create(0, L"avatar", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  window->ShowWindow(true, false);
  // The layout has to run before GetPos is read below, since the sample points are counted from
  // the control's corner.
  window->ArrangeNow();
  auto* view = dynamic_cast<ImageView*>(window->FindControl(L"avatar"));
  ASSERT_NE(view, nullptr);
  view->SetImagePath(WritePng("wide.png", 40, 24));  // drawn as a 40 x 40 circle in 100 x 100

  const QImage shot = ui::internal::WindowClientWidget(window)->grab().toImage();
  const ui::UiRect& pos = view->GetPos();
  // The circle has its centre at (20, 20) and a radius of 20. The points lie 10, 14, about 25 and
  // 50 pixels from that centre, in the order checked below. Row 34 is past the image's 24 rows, so
  // it shows row 10 of the repeat.
  auto red = [&](int x, int y) { return shot.pixelColor(pos.left + x, pos.top + y).red() > 150 &&
                                        shot.pixelColor(pos.left + x, pos.top + y).green() < 100; };
  EXPECT_TRUE(red(20, 10));   // inside the circle, in the image
  EXPECT_TRUE(red(20, 34));   // inside the circle, below the image: its top repeats
  EXPECT_FALSE(red(2, 2));    // the square's corner lies outside the circle
  EXPECT_FALSE(red(70, 20));  // beyond the image's size, though inside the control
  ui::DestroyWindow(window->GetHWND());
}

TEST_F(ImageViewTest, ABareNameIsTheProgramsOwnPictureDrawnSquare) {
  ImageView view;
  view.SetImagePath(L"seat_empty.png");
  EXPECT_FALSE(view.IsCircle());
  EXPECT_EQ(view.GetBkImage(), ui::GlobalManager::GetResourcePath() + L"ruzerazo/seat_empty.png");
  // The blank at the end has to be dropped, or the path would name a different file.
  view.SetImagePath(L"btn_master.png ");
  EXPECT_EQ(view.GetBkImage(), ui::GlobalManager::GetResourcePath() + L"ruzerazo/btn_master.png");
}

TEST_F(ImageViewTest, AnAnimatedImageIsLeftToTheToolkitWithRoundedCorners) {
  ImageView view;
  const std::wstring path = WriteGif();
  view.SetImagePath(path);
  EXPECT_FALSE(view.IsCircle());
  // The rounding is compared with the image's own width, 2 here, and not with a fixed radius.
  EXPECT_EQ(view.GetBorderRound().cx, view.image_width());
  EXPECT_EQ(view.image_width(), 2);
  EXPECT_EQ(view.GetBkImage(), path);
}

TEST_F(ImageViewTest, OnlyAnImageOfSeveralFramesIsAnimated) {
  // All files are written before the loop starts, so the two GIFs need different names or the
  // second would overwrite the first.
  const struct {
    std::wstring path;
    bool animated;
  } cases[] = {
      {WriteGif(true), true},
      {WriteGif(false, "still.gif"), false},
      {WritePng("still.png", 4, 4), false},
      {nbase::UTF8ToWide(dir_.path() + "missing.gif"), false},
  };
  for (const auto& c : cases) {
    ui::Image image;
    image.Load(c.path);
    EXPECT_EQ(ImageView::IsAnimatedImage(image), c.animated) << nbase::WideToUTF8(c.path);
    ImageView view;
    view.SetImagePath(c.path);
    // A missing file does not count as animated, so the view is a circle even though nothing was
    // loaded.
    EXPECT_EQ(view.IsCircle(), !c.animated) << nbase::WideToUTF8(c.path);
  }
}

TEST_F(ImageViewTest, AnEmptyPathClearsThePictureAndAMissingFileDrawsNothing) {
  ImageView view;
  // A real picture comes first so that the checks after the empty path prove a reset: a still
  // image leaves both the circle flag and a background path behind.
  view.SetImagePath(WritePng("a.png", 8, 8));
  view.SetImagePath(L"");
  EXPECT_FALSE(view.IsCircle());
  EXPECT_TRUE(view.GetBkImage().empty());
  view.SetImagePath(nbase::UTF8ToWide(dir_.path() + "missing.png"));
  EXPECT_EQ(view.image_width(), 0);
}

}  // namespace
