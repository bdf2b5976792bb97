// Painting through the render context: antialiased shapes kept as pictures and copied, tall
// fills in bands, look as Qt paints them directly; and no painting of the toolkit's (nor a
// list's scroll bar) waits for Qt's global thread pool; a painter begun at the first thing
// painted paints as one begun before.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/image.h"
#include "platform/ui/internal/banded_scroll_bar.h"
#include "platform/ui/internal/painted_shapes.h"
#include "platform/ui/internal/qt_render_context.h"
#include "scoped_temp_dir.h"

namespace {

using ui::UiRect;
using ui::UiSize;
using ui::internal::QtRenderContext;

constexpr int kCanvas = 220;
constexpr QRgb kCanvasColour = 0xff336699;

QImage BlankCanvas() {
  QImage image(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(kCanvasColour);
  return image;
}

// The largest difference of one channel between two pictures of the same size.
int LargestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

QRectF Rect(const UiRect& rc) { return QRectF(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()); }

// A picture with something to see in it: a gradient in both directions.
QImage Picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 90, 220));
  }
  return image;
}

class PaintingTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::internal::PaintedShapes::Instance().Clear(); }

  std::wstring WritePicture(const QImage& image) {
    const std::string path = dir_.path() + "picture.png";
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return nbase::UTF8ToWide(path);
  }

  ScopedTempDir dir_;
};

struct ShapeCase {
  const char* name;
  // Through the render context, and as Qt paints it directly.
  std::function<void(QtRenderContext&)> through_context;
  std::function<void(QPainter&)> direct;
};

TEST_F(PaintingTest, ShapesLookAsQtPaintsThemDirectly) {
  const QImage picture = Picture(60, 60);
  ui::Image avatar;
  ASSERT_TRUE(avatar.Load(WritePicture(picture)));
  const QImage loaded = avatar.data()->image;
  const UiRect small{13, 17, 53, 45};
  const UiRect tall{20, 10, 190, 200};
  const UiSize round{14, 10};
  const UiRect huge{-500, 10, 210, 210};
  static_assert(710 * 200 * 4 > ui::internal::PaintedShapes::kMaxShapeBytes);
  auto antialiased = [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
  };
  const std::vector<ShapeCase> cases = {
      {"round box", [&](QtRenderContext& c) { c.FillRoundRect(small, round, 0xc0ff8800); },
       [&](QPainter& p) {
         antialiased(p);
         p.setBrush(QColor(0xff, 0x88, 0x00, 0xc0));
         p.drawRoundedRect(Rect(small), round.cx / 2.0, round.cy / 2.0);
       }},
      {"tall round box", [&](QtRenderContext& c) { c.FillRoundRect(tall, round, 0xff20c040); },
       [&](QPainter& p) {
         antialiased(p);
         p.setBrush(QColor(0x20, 0xc0, 0x40));
         p.drawRoundedRect(Rect(tall), round.cx / 2.0, round.cy / 2.0);
       }},
      // Reaching out of the canvas on the left: too large to keep, painted where it goes.
      {"round box too large to keep", [&](QtRenderContext& c) { c.FillRoundRect(huge, round, 0xc020c040); },
       [&](QPainter& p) {
         antialiased(p);
         p.setBrush(QColor(0x20, 0xc0, 0x40, 0xc0));
         p.drawRoundedRect(Rect(huge), round.cx / 2.0, round.cy / 2.0);
       }},
      {"circle", [&](QtRenderContext& c) { c.FillEllipse(small, 0xffeeeeee); },
       [&](QPainter& p) {
         antialiased(p);
         p.setBrush(QColor(0xee, 0xee, 0xee));
         p.drawEllipse(Rect(small));
       }},
      {"round frame", [&](QtRenderContext& c) { c.DrawRoundRect(tall, round, 3, 0xff000000); },
       [&](QPainter& p) {
         p.setRenderHint(QPainter::Antialiasing);
         QPen pen(QColor(0, 0, 0));
         pen.setWidth(3);
         p.setPen(pen);
         p.drawRoundedRect(QRectF(tall.left + 1.5, tall.top + 1.5, tall.GetWidth() - 3, tall.GetHeight() - 3),
                           round.cx / 2.0, round.cy / 2.0);
       }},
      {"picture in a circle", [&](QtRenderContext& c) { c.FillEllipseWithImage(avatar, small); },
       [&](QPainter& p) {
         antialiased(p);
         p.setRenderHint(QPainter::SmoothPixmapTransform);
         QBrush brush(loaded);
         brush.setTransform(QTransform::fromTranslate(small.left, small.top));
         p.setBrush(brush);
         p.drawEllipse(Rect(small));
       }},
      {"tall see-through box", [&](QtRenderContext& c) { c.FillRect(tall, 0x80ffffff); },
       [&](QPainter& p) { p.fillRect(Rect(tall), QColor(255, 255, 255, 0x80)); }},
      {"tall stretched picture", [&](QtRenderContext& c) { c.DrawQImage(picture, tall, nullptr, 255); },
       [&](QPainter& p) {
         p.setRenderHint(QPainter::SmoothPixmapTransform);
         p.drawImage(Rect(tall), picture, QRectF(picture.rect()));
       }},
      {"tall frame", [&](QtRenderContext& c) { c.DrawRect(tall, 2, 0xc0102030); },
       [&](QPainter& p) {
         QPen pen(QColor(0x10, 0x20, 0x30, 0xc0));
         pen.setWidth(2);
         pen.setJoinStyle(Qt::MiterJoin);
         p.setPen(pen);
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(tall.left + 1, tall.top + 1, tall.GetWidth() - 2, tall.GetHeight() - 2));
       }},
  };
  // Where the painter stands: as it comes, and moved with a clip to a strip across the middle
  // (what a repaint of one row behind a tall panel leaves reachable; the bands outside are
  // skipped, and the strip starts inside one of them).
  struct Placement {
    const char* name;
    std::function<void(QPainter&)> set;
  };
  const Placement placements[] = {
      {"whole canvas", [](QPainter&) {}},
      {"moved, clipped to a strip",
       [](QPainter& p) {
         p.translate(-3, 5);
         p.setClipRect(QRect(0, 77, kCanvas, 41));
       }},
  };
  for (const ShapeCase& shape : cases) {
    for (const Placement& placement : placements) {
      for (double opacity : {1.0, 0.5}) {
        // Twice through the context: painted into its kept picture, then copied from it.
        for (int time = 0; time < 2; ++time) {
          QImage ours = BlankCanvas(), theirs = BlankCanvas();
          {
            QPainter painter(&ours);
            placement.set(painter);
            painter.setOpacity(opacity);
            QtRenderContext context(&painter);
            shape.through_context(context);
          }
          {
            QPainter painter(&theirs);
            placement.set(painter);
            painter.setOpacity(opacity);
            shape.direct(painter);
          }
          EXPECT_LE(LargestChannelDifference(ours, theirs), 2)
              << shape.name << ", " << placement.name << ", opacity " << opacity << ", time " << time + 1;
        }
      }
    }
  }
}

TEST_F(PaintingTest, ShapesKeptAreBoundedAndTellTheirColoursApart) {
  auto& shapes = ui::internal::PaintedShapes::Instance();
  QImage canvas = BlankCanvas();
  QPainter painter(&canvas);
  QtRenderContext context(&painter);
  context.FillRoundRect({0, 0, 40, 30}, {8, 8}, 0xffff0000);
  context.FillRoundRect({50, 0, 90, 30}, {8, 8}, 0xff0000ff);  // same shape elsewhere, another colour
  context.FillRoundRect({100, 0, 140, 30}, {8, 8}, 0xffff0000);  // the first again, elsewhere
  EXPECT_EQ(shapes.size(), 2u);
  EXPECT_EQ(QColor(canvas.pixel(70, 15)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(canvas.pixel(120, 15)), QColor(255, 0, 0));
  // Many sizes: what is kept stays within its bound.
  for (int width = 20; width < 220; ++width) context.FillRoundRect({0, 0, width, 200}, {8, 8}, 0xff00ff00);
  EXPECT_LE(shapes.bytes(), ui::internal::PaintedShapes::kMaxBytes);
  // A shape too large to keep is painted all the same.
  QImage large(1200, 1200, QImage::Format_ARGB32_Premultiplied);
  large.fill(kCanvasColour);
  {
    QPainter large_painter(&large);
    QtRenderContext large_context(&large_painter);
    large_context.FillRoundRect({0, 0, 1200, 1200}, {8, 8}, 0xffffff00);
  }
  EXPECT_EQ(QColor(large.pixel(600, 600)), QColor(255, 255, 0));
}

// Holds the only thread of Qt's global pool until released (or until a bound passes): painting
// that handed a piece of a fill to the pool could only finish after that.
class HeldThreadPool {
 public:
  HeldThreadPool() : pool_(QThreadPool::globalInstance()), threads_(pool_->maxThreadCount()) {
    pool_->setMaxThreadCount(1);
    pool_->start([this] {
      started_.release();
      timed_out_ = !release_.tryAcquire(1, 20'000);
    });
    started_.acquire();
  }
  // True when the holder was released by the test before its bound: nothing queued behind it
  // was waited for.
  bool ReleaseInTime() {
    release_.release();
    pool_->waitForDone();
    pool_->setMaxThreadCount(threads_);
    return !timed_out_;
  }

 private:
  QThreadPool* pool_;
  int threads_;
  QSemaphore started_;
  QSemaphore release_;
  std::atomic<bool> timed_out_{false};
};

// Antialiased shapes are kept once painted; what is painted afresh every time is banded.
TEST_F(PaintingTest, NothingPaintedAgainWaitsForQtsThreadPool) {
  const QImage picture = Picture(60, 60);
  ui::Image avatar;
  ASSERT_TRUE(avatar.Load(WritePicture(picture)));
  const UiRect tall{10, 5, 200, 215};
  auto paint_shapes = [&](QtRenderContext& context) {
    context.FillRoundRect(tall, {20, 20}, 0xc0ff8800);
    context.FillRoundRect({10, 10, 50, 50}, {10, 10}, 0xc0ff8800);
    context.FillEllipse(tall, 0xffeeeeee);
    context.FillEllipseWithImage(avatar, {20, 20, 60, 60});
    context.DrawRoundRect(tall, {20, 20}, 2, 0xff000000);
  };
  QImage canvas = BlankCanvas();
  {
    QPainter painter(&canvas);
    QtRenderContext context(&painter);
    paint_shapes(context);
  }
  HeldThreadPool held;
  const auto start = std::chrono::steady_clock::now();
  {
    QPainter painter(&canvas);
    QtRenderContext context(&painter);
    paint_shapes(context);
    context.FillRect(tall, 0x80ffffff);
    context.DrawRect(tall, 2, 0x80000000);
    context.DrawQImage(picture, tall, nullptr, 200);
  }
  {
    ui::internal::BandedScrollBar bar(nullptr);
    bar.resize(8, 400);
    bar.setRange(0, 1000);
    bar.setValue(400);
    QImage bar_canvas(bar.size(), QImage::Format_ARGB32_Premultiplied);
    bar_canvas.fill(Qt::transparent);
    bar.render(&bar_canvas);
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(held.ReleaseInTime()) << "painting waited for the pool ("
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms)";
}

// A widget's paint event hands its context a way to begin the painter: begun once, at the
// first thing painted (never when nothing is), it paints as a painter begun up front.
TEST_F(PaintingTest, APainterBegunAtTheFirstPaintPaintsAsOneBegunBefore) {
  const auto paint = [](QtRenderContext& context) {
    context.FillRect({4, 4, 120, 90}, 0x80ffffff);
    context.FillRoundRect({10, 20, 200, 210}, {14, 10}, 0xc020c040);
    context.PushAlpha(128);
    context.DrawRect({30, 30, 150, 160}, 3, 0xff102030);
    context.PopAlpha();
  };
  QImage ours = BlankCanvas(), theirs = BlankCanvas();
  int begun = 0;
  {
    QPainter painter;
    QtRenderContext context(&painter, [&](QPainter& p) {
      ++begun;
      p.begin(&ours);
      p.translate(-3, 5);
    });
    EXPECT_EQ(begun, 0);
    paint(context);
    EXPECT_EQ(begun, 1);
  }
  {
    QPainter painter(&theirs);
    painter.translate(-3, 5);
    QtRenderContext context(&painter);
    paint(context);
  }
  EXPECT_EQ(LargestChannelDifference(ours, theirs), 0);
}

// Each cut is worked out once and kept: one that is kept must still be the one for its text,
// width and font, painted as Qt paints the text cut afresh.
TEST_F(PaintingTest, TextsCutWithAnEllipsisLookAsQtCutsThemAfresh) {
  ui::GlobalManager::AddFont({L"cut_test_plain", L"system", 13, false, false, false});
  ui::GlobalManager::AddFont({L"cut_test_bold", L"system", 15, true, false, false});
  const std::wstring long_text = L"The quick brown fox jumps over the lazy dog";
  const std::wstring other_text = L"Grey cats sleep the whole day long";
  struct Cut {
    const wchar_t* font;
    std::wstring text;
    int width;
  };
  // In this order: a width, text or font that changes after a cut is kept.
  const std::vector<Cut> cuts = {
      {L"cut_test_plain", long_text, 150},   {L"cut_test_plain", long_text, 70},
      {L"cut_test_plain", other_text, 70},   {L"cut_test_plain", long_text, 150},
      {L"cut_test_plain", long_text, kCanvas}, {L"cut_test_bold", long_text, 150},
      {L"cut_test_bold", long_text, 70},     {L"cut_test_plain", long_text, 70},
  };
  constexpr ui::DWORD kInk = 0xff101010;
  constexpr ui::UINT kStyle = ui::kTextSingleLine | ui::kTextVCenter | ui::kTextEndEllipsis;
  QImage previous;
  for (size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE(i);
    const Cut& cut = cuts[i];
    const UiRect rect{6, 40, 6 + cut.width - 12, 70};
    QImage ours = BlankCanvas(), theirs = BlankCanvas();
    {
      QPainter painter(&ours);
      QtRenderContext context(&painter);
      context.DrawText(rect, cut.text, kInk, cut.font, kStyle);
    }
    {
      QPainter painter(&theirs);
      painter.setFont(ui::internal::MakeFont(cut.font));
      painter.setPen(QColor::fromRgba(kInk));
      const QString text = QFontMetrics(painter.font())
                               .elidedText(QString::fromStdWString(cut.text), Qt::ElideRight, rect.GetWidth());
      painter.drawText(Rect(rect), ui::internal::ToQtTextFlags(kStyle), text);
    }
    EXPECT_EQ(LargestChannelDifference(ours, theirs), 0);
    // Every step shows something else than the one before.
    EXPECT_NE(ours, previous);
    previous = ours;
  }
}

}  // namespace
