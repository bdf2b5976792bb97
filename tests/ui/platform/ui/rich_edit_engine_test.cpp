// The rich edit's engine: embedded objects read back as set, ranges, breaks, the limit, and the
// program's callback on copy, cut, paste and drop, with Qt's clipboard as the other side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QMimeData>

#include <vector>

#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

ui::RichEditObject Object(int kind, const std::wstring& descriptor, const std::wstring& id) {
  ui::RichEditObject object;
  object.kind = kind;
  object.descriptor = descriptor;
  object.id = id;
  object.extra_text = L"x-" + id;
  object.extra_number = kind * 10;
  object.picture = ui_test::SkinsDir() + L"/basic/dot.png";
  object.width = 24;
  object.fixed_width = true;
  return object;
}

// Records what the edit asks and answers as told.
class RecordingCallback : public ui::RichEditOleCallback {
 public:
  ui::HRESULT GetClipboardData(ui::CharRange range, std::uint32_t operation,
                               std::shared_ptr<ui::DataObject>* data) override {
    asked.push_back({"get", range.cpMin, range.cpMax, operation});
    if (!offer) return ui::E_NOTIMPL;
    *data = offer;
    return ui::S_OK;
  }
  ui::HRESULT QueryAcceptData(ui::DataObject* data, ui::ClipFormat*, std::uint32_t operation,
                              bool really) override {
    asked.push_back({"accept", 0, 0, operation});
    EXPECT_TRUE(really);
    ui::FormatEtc format{ui::RegisterClipboardFormat(L"Test_Rich_Format")};
    ui::StgMedium medium;
    if (data->GetData(&format, &medium) == ui::S_OK) received = *medium.block;
    return take ? ui::S_FALSE : ui::S_OK;
  }

  struct Ask {
    std::string what;
    long from, to;
    std::uint32_t operation;
  };
  std::vector<Ask> asked;
  std::shared_ptr<ui::DataObject> offer;
  std::string received;
  bool take = false;
};

// A data object holding what it is given, for the edit to hand to Qt.
class PlainDataObject : public ui::DataObject {
 public:
  ui::HRESULT GetData(const ui::FormatEtc* format, ui::StgMedium* medium) override {
    for (auto& [f, m] : held_) {
      if (f.format == format->format) return ui::CopyStgMedium(&m, medium);
    }
    return ui::DV_E_FORMATETC;
  }
  ui::HRESULT QueryGetData(const ui::FormatEtc*) override { return ui::S_OK; }
  ui::HRESULT SetData(const ui::FormatEtc* format, ui::StgMedium* medium, bool) override {
    held_.emplace_back(*format, *medium);
    return ui::S_OK;
  }
  ui::HRESULT EnumFormatEtc(std::uint32_t, std::vector<ui::FormatEtc>* formats) override {
    for (auto& pair : held_) formats->push_back(pair.first);
    return ui::S_OK;
  }
  void Put(ui::ClipFormat format, std::string bytes) {
    ui::FormatEtc f{format};
    ui::StgMedium m{ui::TYMED_HGLOBAL, std::make_shared<std::string>(std::move(bytes)), nullptr};
    SetData(&f, &m, false);
  }

 private:
  std::vector<std::pair<ui::FormatEtc, ui::StgMedium>> held_;
};

class RichEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"basic_window.xml", &record_);
    ASSERT_NE(window_, nullptr);
    edit_ = dynamic_cast<ui::RichEdit*>(window_->FindControl(L"edit"));
    ASSERT_NE(edit_, nullptr);
    edit_->SetLimitText(0);
    edit_->SetMultiLine(true);
  }
  void TearDown() override {
    if (window_ && !record_.deleted) window_->DestroyWindow();
  }
  // The links the edit says were clicked, from now on.
  void RecordLinkClicks() {
    edit_->AttachEvent(ui::kEventCustomLinkClick, [this](ui::EventArgs* args) {
      clicked_.push_back(static_cast<ui::RichEdit*>(args->pSender)->GetClickedLink());
      return true;
    });
  }
  // Clicks the edit's character `wanted` on its middle line; false when no point shows it.
  bool ClickChar(long wanted) {
    const ui::UiRect& rc = edit_->GetPos();
    for (int x = rc.left + 1; x < rc.right; ++x) {
      const ui::UiPoint pt{x, (rc.top + rc.bottom) / 2};
      if (edit_->CharFromPos(pt) == wanted) {
        ui::testing::ClickAt(window_, pt);
        return true;
      }
    }
    return false;
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  ui::RichEdit* edit_ = nullptr;
  std::vector<std::wstring> clicked_;
};

TEST_F(RichEngineTest, ObjectsReadBackAsSetAndCountOneCharacter) {
  edit_->SetText(L"ab");
  edit_->SetSel(2, 2);
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[smile]", L"id-1")));
  edit_->ReplaceSel(L"c\r\nd");
  ASSERT_TRUE(edit_->InsertObject(Object(4, L"/tmp/a.txt", L"id-2")));
  EXPECT_EQ(edit_->GetTextLength(), 7);
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"ab\uFFFCc\rd\uFFFC");
  EXPECT_EQ(edit_->GetTextRange(3, 5), L"c\r");
  EXPECT_EQ(edit_->GetObjectPositions(0, -1), (std::vector<long>{2, 6}));
  EXPECT_EQ(edit_->GetObjectPositions(3, 6), (std::vector<long>{}));
  auto face = edit_->GetObjectAt(2);
  ASSERT_TRUE(face.has_value());
  EXPECT_EQ(face->kind, 1);
  EXPECT_EQ(face->descriptor, L"[smile]");
  EXPECT_EQ(face->id, L"id-1");
  EXPECT_EQ(face->extra_text, L"x-id-1");
  EXPECT_EQ(face->extra_number, 10);
  EXPECT_TRUE(face->fixed_width);
  EXPECT_EQ(face->width, 24);
  EXPECT_FALSE(edit_->GetObjectAt(0).has_value());
  EXPECT_FALSE(edit_->GetObjectAt(7).has_value());
  EXPECT_EQ(edit_->GetObjectAt(6)->descriptor, L"/tmp/a.txt");

  // Equal objects side by side stay two.
  edit_->SetSel(-1, 0);
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[smile]", L"id-1")));
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[smile]", L"id-1")));
  EXPECT_EQ(edit_->GetObjectPositions(0, -1), (std::vector<long>{2, 6, 7, 8}));

  // A switch that would make a plain line of it keeps the rich text with its objects.
  edit_->SetMultiLine(false);
  edit_->SetReadOnly(true);
  EXPECT_EQ(edit_->GetObjectAt(8)->id, L"id-1");
}

// An object's picture comes from the process's image cache: shown in many edits it is decoded
// and kept once, held while an edit shows it and let go with the edits.
TEST_F(RichEngineTest, AnObjectsPictureIsDecodedOnceForAllEditsAndHeldWhileShown) {
  auto& cache = ui::internal::ImageCache::Instance();
  const std::wstring picture = Object(1, L"[smile]", L"id-1").picture;
  cache.Clear();
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[smile]", L"id-1")));
  window_->ArrangeNow();
  ASSERT_TRUE(cache.Contains(picture));
  const size_t once = cache.CachedBytes();
  EXPECT_GT(once, 0u);
  EXPECT_EQ(cache.UnheldBytes(), 0u) << "held by the edit showing it";
  for (int i = 0; i < 3; ++i) {
    auto* other = new ui::RichEdit;
    window_->GetRoot()->Add(other);
    other->SetMultiLine(true);
    ASSERT_TRUE(other->InsertObject(Object(1, L"[smile]", L"id-" + std::to_wstring(i))));
  }
  window_->ArrangeNow();
  EXPECT_EQ(cache.CachedBytes(), once) << "one decoded picture for every edit";
  window_->DestroyWindow();
  EXPECT_EQ(cache.UnheldBytes(), cache.CachedBytes()) << "no edit holds it any more";
  EXPECT_TRUE(cache.Contains(picture));
}

TEST_F(RichEngineTest, ReplaceSelMakesOneBreakOfEachFormAndKeepsTheLimit) {
  edit_->ReplaceSel(L"a\r\nb\rc\nd");
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"a\rb\rc\rd");
  EXPECT_EQ(edit_->GetTextLength(), 7);

  EXPECT_EQ(edit_->GetLimitText(), 32767);  // none set
  edit_->SetLimitText(10);
  edit_->SetSel(0, 2);  // "a\r" replaced: room for 5
  edit_->ReplaceSel(L"0123456789");
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"01234b\rc\rd");
  // Full: an object is refused, as a character would be.
  edit_->SetSel(-1, 0);
  EXPECT_FALSE(edit_->InsertObject(Object(2, L"p", L"i")));
  edit_->SetSel(0, 1);
  EXPECT_TRUE(edit_->InsertObject(Object(2, L"p", L"i")));
  EXPECT_EQ(edit_->GetTextLength(), 10);
}

TEST_F(RichEngineTest, CopyAndCutAskTheCallbackAndPutItsFormatsOnTheClipboard) {
  auto callback = std::make_shared<RecordingCallback>();
  edit_->SetOleCallback(callback);
  edit_->SetText(L"hello");
  auto data = std::make_shared<PlainDataObject>();
  const ui::ClipFormat format = ui::RegisterClipboardFormat(L"Test_Rich_Format");
  data->Put(ui::CF_UNICODETEXT, std::string("he", 2) + '\0');
  data->Put(format, std::string("<x/>") + '\0');
  callback->offer = data;
  edit_->SetSel(0, 2);
  edit_->Copy();
  ASSERT_EQ(callback->asked.size(), 1u);
  EXPECT_EQ(callback->asked[0].from, 0);
  EXPECT_EQ(callback->asked[0].to, 2);
  EXPECT_EQ(callback->asked[0].operation, ui::RECO_COPY);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QStringLiteral("he"));
  EXPECT_EQ(mime->data(QStringLiteral("Test_Rich_Format")), QByteArray("<x/>", 5));

  edit_->SetSel(1, 3);
  edit_->Cut();
  EXPECT_EQ(callback->asked.back().operation, ui::RECO_CUT);
  EXPECT_EQ(edit_->GetText(), L"hlo");

  // "use your own": the edit copies the text without its objects.
  callback->offer.reset();
  edit_->SetSel(0, -1);
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[t]", L"i")));
  edit_->ReplaceSel(L"z");
  edit_->SetSel(0, -1);
  edit_->Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("z"));
}

TEST_F(RichEngineTest, PasteAsksTheCallbackWhichTakesItOrLetsTheTextIn) {
  auto callback = std::make_shared<RecordingCallback>();
  edit_->SetOleCallback(callback);
  auto* mime = new QMimeData;
  mime->setText(QStringLiteral("one\r\ntwo"));
  mime->setData(QStringLiteral("Test_Rich_Format"), QByteArray("<rich/>"));
  QApplication::clipboard()->setMimeData(mime);
  EXPECT_TRUE(edit_->CanPaste());

  callback->take = true;
  edit_->Paste();
  ASSERT_EQ(callback->asked.size(), 1u);
  EXPECT_EQ(callback->asked[0].operation, ui::RECO_PASTE);
  EXPECT_EQ(callback->received, std::string("<rich/>") + '\0');  // read with a zero byte added
  EXPECT_EQ(edit_->GetText(), L"");

  callback->take = false;
  edit_->PasteSpecial(ui::CF_TEXT);
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"one\rtwo");

  // A picture alone is nothing to paste.
  auto* picture = new QMimeData;
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  picture->setImageData(image);
  QApplication::clipboard()->setMimeData(picture);
  EXPECT_FALSE(edit_->CanPaste());
  edit_->SetText(L"");
  edit_->Paste();
  EXPECT_EQ(edit_->GetTextLength(), 0);
}

TEST_F(RichEngineTest, AReadOnlyTextsWebAddressesAreLinksThatRaiseAnEvent) {
  RecordLinkClicks();
  edit_->SetReadOnly(true);
  edit_->SetText(L"www.talvo.example/a, then text");
  // The first characters are the link; what follows the comma is plain text.
  ASSERT_TRUE(ClickChar(3));
  ASSERT_TRUE(ClickChar(25));
  EXPECT_EQ(clicked_, (std::vector<std::wstring>{L"http://www.talvo.example/a"}));
  // Text added later by the program is looked at too; an editable edit has no links.
  edit_->SetSel(-1, 0);
  edit_->ReplaceSel(L" https://x.example/b");
  ASSERT_TRUE(ClickChar(35));
  ASSERT_EQ(clicked_.size(), 2u);
  EXPECT_TRUE(clicked_[1] == L"https://x.example/b");
  edit_->SetReadOnly(false);
  edit_->SetText(L"https://x.example/c");
  ASSERT_TRUE(ClickChar(4));
  EXPECT_EQ(clicked_.size(), 2u);
}

TEST_F(RichEngineTest, AnAddressInCapitalsIsALinkToo) {
  RecordLinkClicks();
  edit_->SetReadOnly(true);
  edit_->SetText(L"WWW.TALVO.EXAMPLE/d, then text");
  ASSERT_TRUE(ClickChar(4));
  EXPECT_EQ(clicked_, std::vector<std::wstring>{L"http://WWW.TALVO.EXAMPLE/d"});
}

TEST_F(RichEngineTest, RegisteredFormatsKeepTheirNumberAndName) {
  const ui::ClipFormat a = ui::RegisterClipboardFormat(L"Nim_RichEdit_Format");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(ui::RegisterClipboardFormat(L"Nim_RichEdit_Format"), a);
  EXPECT_NE(ui::RegisterClipboardFormat(L"Another_Format"), a);
  EXPECT_EQ(ui::GetClipboardFormatName(a), L"Nim_RichEdit_Format");
  EXPECT_EQ(ui::GetClipboardFormatName(ui::CF_TEXT), L"");
  EXPECT_EQ(ui::RegisterClipboardFormat(L""), 0u);
}

}  // namespace

namespace {

// The edit's native widget of type T in the test window, null when it has none.
template <typename T>
T* NativeEdit(ui::Window* window) {
  const auto found = ui::internal::WindowClientWidget(window)->findChildren<T*>();
  return found.isEmpty() ? nullptr : found.front();
}

void PressCtrl(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QApplication::sendEvent(widget, &press);
}

// A single line moves to a rich text widget when an object comes in; undo then takes back
// the object and never the text that moved over.
TEST_F(RichEngineTest, UndoAfterTheNativeEditWasMadeAgainTakesBackTheObjectOnly) {
  edit_->SetMultiLine(false);
  ui::testing::TypeText(edit_, L"abc");
  ASSERT_NE(NativeEdit<QLineEdit>(window_), nullptr);
  ASSERT_EQ(edit_->GetText(), L"abc");
  ASSERT_TRUE(edit_->InsertObject(Object(1, L"[smile]", L"id-1")));
  ui::testing::ProcessEvents();
  QTextEdit* rich = NativeEdit<QTextEdit>(window_);
  ASSERT_NE(rich, nullptr);
  ASSERT_EQ(edit_->GetTextRange(0, -1), L"abc\uFFFC");

  PressCtrl(rich, Qt::Key_Z);
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"abc");
  PressCtrl(rich, Qt::Key_Z);
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"abc");
  rich->redo();
  EXPECT_EQ(edit_->GetTextRange(0, -1), L"abc\uFFFC");
  EXPECT_EQ(edit_->GetObjectAt(3)->id, L"id-1");
}

}  // namespace
