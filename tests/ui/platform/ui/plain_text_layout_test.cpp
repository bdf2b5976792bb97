// A plain paragraph laid out and painted without its document: the same lines, height and
// pixels as the document a painted rich edit keeps, for texts that wrap at words, anywhere in a
// long word, at CJK punctuation, on tabs and spaces; and left to the document where it breaks
// lines its own way.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/internal/plain_text_layout.h"

namespace {

using ui::internal::PlainTextLayout;

// Given both to the document and to LayOut. The widths under test include it on both sides, so a
// width of 24 leaves 22 for the text.
constexpr qreal kMargin = 1;

// A document set up as a painted rich edit sets up its own.
std::unique_ptr<QTextDocument> Document(const QString& text, const QFont& font, bool wrap) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setPageSize(QSizeF(0, 0));
  doc->setDocumentMargin(kMargin);
  doc->setDefaultFont(font);
  // This is a copy, so the changed wrap mode has no effect until it is set back. The tests then
  // read the same option from the document for the plain layout.
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  doc->setDefaultTextOption(option);
  doc->setPlainText(text);
  return doc;
}

// Gives both painters an equal canvas: white, 8 pixels larger each way, with the origin at (3, 3).
// A border of 3 pixels stays at the left and top and 5 at the right and bottom.
QImage Painted(int width, int height, const std::function<void(QPainter&, const QRectF&)>& paint) {
  QImage image(width + 8, height + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(3, 3);
  const QRectF clip(0, 0, width, height);
  // Set after the translation, so the clip moves with the origin. Set before it, the clip would
  // cut 3 pixels off the right and bottom of the text area.
  painter.setClipRect(clip);
  paint(painter, clip);
  return image;
}

// Two families in three sizes, each with and without the no-shaping strategy, give 12 fonts. The
// font is made anew for each size, so the strategy does not carry over to the next plain one.
std::vector<QFont> Fonts() {
  std::vector<QFont> fonts;
  for (const QString& family : {QApplication::font().family(), QStringLiteral("WenQuanYi Micro Hei")}) {
    for (int pixels : {12, 14, 18}) {
      QFont font(family);
      font.setPixelSize(pixels);
      fonts.push_back(font);
      // As a text of characters that look the same unshaped is laid out.
      font.setStyleStrategy(QFont::PreferNoShaping);
      fonts.push_back(font);
    }
  }
  return fonts;
}

TEST(PlainTextLayoutTest, LaysOutAndPaintsAsTheDocument) {
  const QString texts[] = {
      QString(),
      QStringLiteral(" "),
      QStringLiteral("你好"),
      QStringLiteral("hello world, a few latin words that wrap at their spaces somewhere along the line"),
      QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa then words"),
      QStringLiteral("see https://talvo.example/a/long/path/without/any/space/in/it?x=1&y=2 then more"),
      QStringLiteral("你好，世界。这是一个很长的句子，「用来」测试换行（包括标点）！？是否一致、一致。。。。。。"),
      QStringLiteral("trailing spaces        "),
      QStringLiteral("    leading spaces"),
      QStringLiteral("tabs\there\tand\tthere\t\tend"),
      QStringLiteral("mixed 中文 and English 混合 text 1234567890 1234567890 1234567890 1234567890"),
      QStringLiteral("ＦＵＬＬ　ｗｉｄｔｈ　カタカナ　ひらがな　한국어 텍스트 입니다 한국어 텍스트"),
      QString::fromUtf16(u"a\u2028line separator inside one paragraph \u2028b"),
  };
  // Counts the cases LayOut accepted, since a refused one skips the comparisons below.
  int compared = 0;
  for (const QFont& font : Fonts()) {
    for (const QString& text : texts) {
      for (int width : {24, 57, 100, 203, 340, 1000}) {
        for (bool wrap : {true, false}) {
          SCOPED_TRACE(testing::Message() << font.family().toStdString() << " " << font.pixelSize() << "px, width "
                                          << width << (wrap ? ", wrapped: " : ", not wrapped: ") << text.toStdString());
          auto doc = Document(text, font, wrap);
          doc->setTextWidth(width);
          const qreal doc_height = doc->size().height();
          PlainTextLayout plain;
          if (!plain.LayOut(text, doc->defaultFont(), doc->defaultTextOption(), kMargin, width)) {
            // Only where a wrapped line is narrower than a glyph or a tab of it.
            EXPECT_TRUE(wrap);
            // The widest thing a line may have to hold: two of the font's widest glyphs, or one
            // tab stop if that is more. With Qt's default tab distance of 80, a text with tabs may
            // be refused at width 57.
            const qreal widest = std::max<qreal>(2 * QFontMetrics(font).maxWidth(),
                                                 text.contains(u'\t') ? doc->defaultTextOption().tabStopDistance() : 0);
            EXPECT_LT(width, widest + 2 * kMargin);
            continue;
          }
          ++compared;
          EXPECT_EQ(plain.height(), doc_height);
          // Rounded up so that a last, partly covered pixel row is still inside the picture and
          // its clip.
          const int height = static_cast<int>(std::ceil(doc_height));
          const QImage by_doc = Painted(width, height, [&](QPainter& painter, const QRectF& clip) {
            QAbstractTextDocumentLayout::PaintContext context;
            // The context's palette would otherwise bring its own text colour, while the plain
            // layout is told to paint in black.
            context.palette.setColor(QPalette::Text, Qt::black);
            context.clip = clip;
            doc->documentLayout()->draw(&painter, context);
          });
          const QImage by_plain = Painted(width, height, [&](QPainter& painter, const QRectF& clip) {
            plain.Paint(&painter, Qt::black, clip);
          });
          EXPECT_TRUE(by_doc == by_plain);
        }
      }
    }
  }
  // There are 12 fonts, 13 texts, 6 widths and 2 wrap modes, 1872 cases in all. The 936 unwrapped
  // ones cannot pass this floor alone, so a layout that refuses every wrapped text fails here.
  EXPECT_GT(compared, 1000);
}

TEST(PlainTextLayoutTest, LeavesToTheDocumentAWrappedLineNarrowerThanAGlyph) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(14);
  auto doc = Document(QStringLiteral("你好 hello"), font, true);
  PlainTextLayout plain;
  // The margins leave 4 of the 6 pixels, too few for a glyph of this 14 pixel font.
  EXPECT_FALSE(plain.LayOut(doc->toPlainText(), font, doc->defaultTextOption(), kMargin, 6));
  EXPECT_FALSE(plain.laid_out());
  // Unwrapped, a narrow width only cuts the line.
  QTextOption unwrapped = doc->defaultTextOption();
  unwrapped.setWrapMode(QTextOption::NoWrap);
  // The same object is used again, so an earlier refusal must not stop a later layout.
  EXPECT_TRUE(plain.LayOut(doc->toPlainText(), font, unwrapped, kMargin, 6));
  plain.Clear();
  EXPECT_FALSE(plain.laid_out());
}

// A tab or a line separator (U+2028) stays inside a paragraph. A line feed, a carriage return,
// U+2029 or U+FDD0 does not, even as the last character.
TEST(PlainTextLayoutTest, OneParagraphIsTextWithoutAParagraphEnd) {
  struct Case {
    const char16_t* text;
    bool one;
  };
  for (const Case& c : {Case{u"", true}, Case{u"one line, 一行", true}, Case{u"tab\tand\u2028line separator", true},
                        Case{u"two\nlines", false}, Case{u"carriage\rreturn", false}, Case{u"end\u2029", false},
                        Case{u"frame\uFDD0mark", false}}) {
    EXPECT_EQ(PlainTextLayout::IsOneParagraph(QString::fromUtf16(c.text)), c.one) << QString::fromUtf16(c.text).toStdString();
  }
}

}  // namespace
