// A read-only rich text (a message row's) painted without a native edit: it reads back and
// paints its text and objects, is laid out once per width, and becomes a QTextEdit when the
// user presses in it, which then selects, copies and clicks links as before.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <string>
#include <vector>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/introspection.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

constexpr int kTextWidth = 200;

// Offers one registered format and the text on copy, and records the ranges asked for.
class OfferingCallback : public ui::RichEditOleCallback {
 public:
  ui::HRESULT GetClipboardData(ui::CharRange range, std::uint32_t, std::shared_ptr<ui::DataObject>* data) override {
    ranges.push_back({range.cpMin, range.cpMax});
    auto offer = std::make_shared<Offer>();
    *data = offer;
    return ui::S_OK;
  }
  ui::HRESULT QueryAcceptData(ui::DataObject*, ui::ClipFormat*, std::uint32_t, bool) override { return ui::S_OK; }

  std::vector<std::pair<long, long>> ranges;

 private:
  class Offer : public ui::DataObject {
   public:
    ui::HRESULT GetData(const ui::FormatEtc* format, ui::StgMedium* medium) override {
      medium->tymed = ui::TYMED_HGLOBAL;
      medium->block = std::make_shared<std::string>(format->format == ui::CF_UNICODETEXT ? std::string("copied") + '\0'
                                                                                          : std::string("<rich/>") + '\0');
      return ui::S_OK;
    }
    ui::HRESULT QueryGetData(const ui::FormatEtc*) override { return ui::S_OK; }
    ui::HRESULT SetData(const ui::FormatEtc*, ui::StgMedium*, bool) override { return ui::E_NOTIMPL; }
    ui::HRESULT EnumFormatEtc(std::uint32_t, std::vector<ui::FormatEtc>* formats) override {
      formats->push_back({ui::CF_UNICODETEXT});
      formats->push_back({ui::RegisterClipboardFormat(L"Painted_Rich_Format")});
      return ui::S_OK;
    }
  };
};

ui::RichEditObject Face(const std::wstring& id) {
  ui::RichEditObject object;
  object.kind = 1;
  object.descriptor = L"[smile]";
  object.id = id;
  object.picture = ui_test::SkinsDir() + L"/basic/dot.png";
  object.width = 24;
  object.fixed_width = true;
  return object;
}

class PaintedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"basic_window.xml", &record_);
    ASSERT_NE(window_, nullptr);
    window_->ShowWindow(true, true);
    // Made as a row's text is: read-only from its skin attributes, before it joins the window.
    text_ = new ui::RichEdit();
    for (auto [name, value] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"name", L"painted"}, {L"readonly", L"true"}, {L"multiline", L"true"}, {L"wordwrap", L"true"},
             {L"vscrollbar", L"false"}, {L"width", std::to_wstring(kTextWidth)}, {L"height", L"auto"},
             {L"normaltextcolor", L"#FF000000"}}) {
      text_->SetAttribute(name, value);
    }
    auto* root = dynamic_cast<ui::Box*>(window_->FindControl(L"root"));
    ASSERT_NE(root, nullptr);
    root->AddAt(text_, 0);
    text_->SetText(L"hello painted www.talvo.example/a words");
    ASSERT_TRUE(text_->InsertObject(Face(L"f1"), 6));
    window_->ArrangeNow();
  }
  void TearDown() override {
    if (window_ && !record_.deleted) window_->DestroyWindow();
  }

  QWidget* Client() const { return ui::internal::WindowClientWidget(window_); }
  // What tools see the edit as: its widget, else its stand-in.
  QObject* Described() const { return Client()->findChild<QObject*>(QStringLiteral("painted")); }
  bool HasNativeEdit() const {
    for (const QTextEdit* edit : Client()->findChildren<QTextEdit*>()) {
      if (edit->document() == Document()) return true;
    }
    return false;
  }
  QTextDocument* Document() const {
    QObject* described = Described();
    if (!described) return nullptr;
    return qobject_cast<QTextDocument*>(described->property(ui::introspection::kRichEditDocumentProperty).value<QObject*>());
  }
  // The widget a press at `at` goes to (and that keeps the mouse until the release).
  QWidget* UnderMouse(const ui::UiPoint& at) const {
    QWidget* under = Client()->childAt(QPoint(at.x, at.y));
    return under ? under : Client();
  }
  // The window as painted now, the edit's rectangle only.
  QImage Shot() const {
    QWidget* client = ui::internal::WindowClientWidget(window_);
    return client->grab(ui::internal::ToQRect(text_->GetPos())).toImage();
  }
  // The point of a character, on the text's middle line of its first row.
  ui::UiPoint PointOf(long wanted) const {
    const ui::UiRect& rc = text_->GetPos();
    for (int y = rc.top + 2; y < rc.bottom; y += 2) {
      for (int x = rc.left + 1; x < rc.right; ++x) {
        if (text_->CharFromPos({x, y}) == wanted) return {x, y};
      }
    }
    ADD_FAILURE() << "no point for character " << wanted;
    return {rc.left, rc.top};
  }
  // A mouse event delivered as Qt does to the widget under the press (it keeps the mouse until
  // the release).
  void SendMouse(QWidget* to, QEvent::Type type, const ui::UiPoint& at, Qt::MouseButtons buttons) {
    QWidget* client = ui::internal::WindowClientWidget(window_);
    const QPoint local = to->mapFrom(client, QPoint(at.x, at.y));
    QMouseEvent event(type, QPointF(local), QPointF(client->mapToGlobal(QPoint(at.x, at.y))),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  ui::RichEdit* text_ = nullptr;
};

TEST_F(PaintedTextTest, AReadOnlyTextIsPaintedWithoutANativeEditAndReadsBack) {
  EXPECT_FALSE(HasNativeEdit());
  EXPECT_EQ(text_->priv()->host, nullptr) << "a painted text owns no widget";
  EXPECT_GT(text_->GetPos().GetHeight(), 10);
  EXPECT_EQ(text_->GetText(), L"hello \uFFFCpainted www.talvo.example/a words");
  EXPECT_EQ(text_->GetTextRange(0, 8), L"hello \uFFFCp");
  EXPECT_EQ(text_->GetObjectPositions(0, -1), std::vector<long>{6});
  ASSERT_TRUE(text_->GetObjectAt(6).has_value());
  EXPECT_EQ(text_->GetObjectAt(6)->id, L"f1");
  // What tools outside read: the document and the accessible name.
  ASSERT_NE(Document(), nullptr);
  EXPECT_EQ(Document()->toPlainText(), QString::fromStdWString(text_->GetText()));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Described());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name).toStdWString(), text_->GetText());

  // Painted: the text's dark pixels, and the face's picture, are in the edit's rectangle.
  const QImage shot = Shot();
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
  }
  EXPECT_GT(dark, 50);
  const QImage face(QString::fromStdWString(ui_test::SkinsDir() + L"/basic/dot.png"));
  ASSERT_FALSE(face.isNull());
  const QColor face_colour = face.pixelColor(face.width() / 2, face.height() / 2);
  const ui::UiPoint face_at = PointOf(6);
  const ui::UiRect& rc = text_->GetPos();
  bool face_seen = false;
  for (int dx = 0; dx < 24 && !face_seen; ++dx) {
    for (int y = 0; y < shot.height() && !face_seen; ++y) {
      const int x = face_at.x - rc.left + dx;
      if (x < shot.width() && shot.pixelColor(x, y) == face_colour) face_seen = true;
    }
  }
  EXPECT_TRUE(face_seen);
  EXPECT_FALSE(HasNativeEdit());
  EXPECT_EQ(text_->priv()->host, nullptr);
}

// A text of characters that look the same unshaped is laid out without OpenType shaping (most
// of what laying a row's text out costs); one that needs shaping (combining marks, joined or
// variant emoji, joining scripts, objects) keeps it, also when such characters come later.
TEST_F(PaintedTextTest, OnlyTextThatNeedsShapingIsShaped) {
  auto shaped = [this] { return !(Document()->defaultFont().styleStrategy() & QFont::PreferNoShaping); };
  EXPECT_TRUE(shaped()) << "an object was inserted after the text";
  struct Case {
    const char16_t* text;
    bool shaped;
  };
  for (const Case& c : {Case{u"你好，房间 hello 123!", false}, Case{u"café – «ok» …", false},
                        Case{u"カタカナ ひらがな 한국어", false}, Case{u"e\u0301", true},
                        Case{u"\U0001F468\u200D\U0001F469", true}, Case{u"か\u3099", true},
                        Case{u"مرحبا", true}, Case{u"\u2764\uFE0F", true}}) {
    const QString text = QString::fromUtf16(c.text);
    text_->SetText(text.toStdWString());
    EXPECT_EQ(shaped(), c.shaped) << text.toStdString();
    EXPECT_EQ(Document()->toPlainText(), text);
  }
  // An object put into a plain text shapes it again.
  text_->SetText(L"plain 文字");
  ASSERT_FALSE(shaped());
  ASSERT_TRUE(text_->InsertObject(Face(L"f2"), 2));
  EXPECT_TRUE(shaped());
}

TEST_F(PaintedTextTest, TheLayoutIsNotMeasuredAgainForTheSameWidth) {
  QTextDocument* doc = Document();
  ASSERT_NE(doc, nullptr);
  (void)Shot();
  int layouts = 0;
  QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, doc, [&] { ++layouts; });
  const int height = text_->GetNaturalHeight(kTextWidth);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text_->GetNaturalHeight(kTextWidth), height);
    (void)text_->GetNaturalSize(kTextWidth);
    text_->Arrange();
    window_->ArrangeNow();
    (void)Shot();
  }
  EXPECT_EQ(layouts, 0);
  // Another width lays it out again: narrower, it wraps into more lines.
  text_->SetFixedWidth(80, true, false);
  window_->ArrangeNow();
  (void)Shot();
  EXPECT_GT(layouts, 0);
  EXPECT_GT(text_->GetPos().GetHeight(), height);
  EXPECT_FALSE(HasNativeEdit());
}

// A text set whole, one paragraph of plain characters, is laid out and painted without its
// document (the document's per-run format look-ups were a third of a row's layout): the same
// height, pixels and character positions as once anything else comes into the document, which
// lays it out from then on. A text of two paragraphs is the document's from the start.
TEST_F(PaintedTextTest, APlainParagraphIsLaidOutWithoutItsDocumentAsTheDocumentWould) {
  auto document_laid_out = [this] { return Document()->begin().layout()->lineCount() > 0; };
  struct Case {
    std::wstring text;
    bool without_document;
  };
  for (const Case& c : {Case{L"一段没有格式的文字, plain words that wrap over a few lines of this text, 还有中文。", true},
                        Case{L"first paragraph\nsecond paragraph, 第二段", false}}) {
    SCOPED_TRACE(::testing::Message() << "without the document: " << c.without_document);
    text_->SetText(c.text);
    window_->ArrangeNow();
    const int height = text_->GetPos().GetHeight();
    const QImage shot = Shot();
    EXPECT_EQ(document_laid_out(), !c.without_document);
    // Asking for a character's place lays the document out (its layout answers).
    const ui::UiPoint second_line = PointOf(30);
    EXPECT_GT(second_line.y, PointOf(0).y + 8) << "character 30 is on a later line";

    // The same text, changed through the document (a character added and taken away): the
    // document lays it out now.
    QTextCursor cursor(Document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    cursor.deletePreviousChar();
    window_->ArrangeNow();
    EXPECT_TRUE(document_laid_out());
    EXPECT_EQ(text_->GetPos().GetHeight(), height);
    EXPECT_TRUE(Shot() == shot);
    EXPECT_EQ(text_->CharFromPos(second_line), 30);
  }
  EXPECT_FALSE(HasNativeEdit());
}

TEST_F(PaintedTextTest, PressingAndDraggingSelectsAndCtrlCCopiesThenTheFocusLeavingPaintsAgain) {
  auto callback = std::make_shared<OfferingCallback>();
  text_->SetOleCallback(callback);
  const ui::UiPoint from = PointOf(0), to = PointOf(12);
  QWidget* host = UnderMouse(from);
  SendMouse(host, QEvent::MouseButtonPress, from, Qt::LeftButton);
  ASSERT_TRUE(HasNativeEdit());
  SendMouse(host, QEvent::MouseMove, to, Qt::LeftButton);
  SendMouse(host, QEvent::MouseButtonRelease, to, Qt::NoButton);
  long start = -1, end = -1;
  text_->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_GE(end, 11);
  EXPECT_TRUE(text_->IsFocused());

  ASSERT_NE(text_->priv()->host, nullptr);
  QTextEdit* native = text_->priv()->host->findChildren<QTextEdit*>().front();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(native, &copy);
  ASSERT_EQ(callback->ranges.size(), 1u);
  EXPECT_EQ(callback->ranges[0], std::make_pair(start, end));
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QStringLiteral("copied"));
  EXPECT_EQ(mime->data(QStringLiteral("Painted_Rich_Format")), QByteArray("<rich/>", 8));

  // The focus goes elsewhere: the selection is cleared and the text is painted again, as it was.
  window_->SetFocus(window_->FindControl(L"edit"));
  EXPECT_TRUE(ui::testing::WaitFor([&] { return !HasNativeEdit(); }));
  EXPECT_EQ(text_->GetText(), L"hello \uFFFCpainted www.talvo.example/a words");
  ASSERT_TRUE(text_->GetObjectAt(6).has_value());
  // A second press makes it native again.
  host = UnderMouse(from);
  SendMouse(host, QEvent::MouseButtonPress, from, Qt::LeftButton);
  EXPECT_TRUE(HasNativeEdit());
  SendMouse(host, QEvent::MouseButtonRelease, from, Qt::NoButton);
}

TEST_F(PaintedTextTest, AClickOnALinkRaisesItsEventAndElsewhereNone) {
  std::vector<std::wstring> clicked;
  text_->AttachEvent(ui::kEventCustomLinkClick, [&](ui::EventArgs* args) {
    clicked.push_back(static_cast<ui::RichEdit*>(args->pSender)->GetClickedLink());
    return true;
  });
  // "hello " + face + "painted " = 15 characters: the address starts at 15.
  ui::testing::ClickAt(window_, PointOf(2));
  EXPECT_TRUE(clicked.empty());
  window_->SetFocus(window_->FindControl(L"edit"));

  ASSERT_TRUE(ui::testing::WaitFor([&] { return !HasNativeEdit(); }));
  ui::testing::ClickAt(window_, PointOf(18));
  EXPECT_EQ(clicked, std::vector<std::wstring>{L"http://www.talvo.example/a"});
}

}  // namespace

namespace {

// A text set after a link was clicked keeps nothing of that link: a click where the old address
// stood is on plain text, and one on the new address reports the new one. Natively (the click
// left the edit native and focused) and painted again, set whole or inserted after an empty
// text as a message row's is.
TEST_F(PaintedTextTest, TextSetAfterALinkClickKeepsNothingOfThatLink) {
  std::vector<std::wstring> clicked;
  text_->AttachEvent(ui::kEventCustomLinkClick, [&](ui::EventArgs* args) {
    clicked.push_back(static_cast<ui::RichEdit*>(args->pSender)->GetClickedLink());
    return true;
  });
  struct Case {
    bool painted_again;
    bool inserted;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "painted again " << c.painted_again << ", inserted " << c.inserted);
    text_->SetText(L"see www.talvo.example/a now");
    window_->ArrangeNow();
    clicked.clear();
    ui::testing::ClickAt(window_, PointOf(6));
    ASSERT_EQ(clicked, std::vector<std::wstring>{L"http://www.talvo.example/a"});
    ASSERT_TRUE(HasNativeEdit());
    if (c.painted_again) {
      window_->SetFocus(window_->FindControl(L"edit"));
      ASSERT_TRUE(ui::testing::WaitFor([&] { return !HasNativeEdit(); }));
    }
    // Plain words where the old address stood, another address after them (it starts at 22).
    const std::wstring next = L"plain words here, and https://next.example/b";
    if (c.inserted) {
      text_->SetText(L"");
      text_->ReplaceSel(next);
    } else {
      text_->SetText(next);
    }
    window_->ArrangeNow();
    clicked.clear();
    ui::testing::ClickAt(window_, PointOf(6));
    ui::testing::ClickAt(window_, PointOf(30));
    EXPECT_EQ(clicked, std::vector<std::wstring>{L"https://next.example/b"});
  }
}

}  // namespace
