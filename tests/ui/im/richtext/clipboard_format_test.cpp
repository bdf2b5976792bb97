// The private clipboard format: built from a range, inserted back, through the callback and
// Qt's clipboard between two boxes, and bad XML.
#include "im/richtext/clipboard_format.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <fstream>

#include "im/richtext/emoji_table.h"
#include "im/richtext/rich_edit_ole_callback.h"
#include "im/richtext/rich_edit_reading.h"
#include "im/richtext/sdk_data_object.h"
#include "tests/ui/im/richtext/richtext_test_support.h"

namespace {

using richtext_test::Picture;
using richtext_test::U8;

// An emoji table of two faces.
void LoadFixtureEmoji() {
  const std::string path = ::testing::TempDir() + "richtext_emoji.xml";
  // The stream is a temporary that closes at the end of the statement, so the XML is on disk
  // before LoadEmojiTable opens the same path.
  std::ofstream(path) << "<emoji><category><item Tag=\"[微笑]\" File=\"smile.png\"/>"
                         "<item Tag=\"[大哭]\" File=\"cry.png\"/></category></emoji>";
  nim_comp::LoadEmojiTable(nbase::UTF8ToWide(path), nbase::UTF8ToWide(::testing::TempDir()));
}

std::string Xml(const std::string& body) { return "<RichEditFormat>" + body + "</RichEditFormat>"; }

class ClipboardTest : public richtext_test::BoxesTest {
 protected:
  void SetUp() override {
    richtext_test::BoxesTest::SetUp();
    LoadFixtureEmoji();
  }
  // Builds from a_ only. has_objects takes the function's own result, which is false for a range
  // of text alone.
  std::wstring Plain(const ui::CharRange& range, std::wstring* xml, bool* has_objects) {
    std::wstring plain;
    *has_objects = nim_comp::BuildClipboardXml(a_, range, &plain, xml);
    return plain;
  }
};

TEST_F(ClipboardTest, BuiltFromARangeTextFacesImagesFiles) {
  std::wstring xml;
  bool objects = true;
  a_->ReplaceSel(L"plain\r\ntext");
  // A line break is one position in the box but two characters in the text: "plain" 5, the break 1
  // and "text" 4 make the range end at 10, though the string has 11.
  EXPECT_EQ(U8(Plain({0, 10}, &xml, &objects)), U8(L"plain\r\ntext"));
  EXPECT_FALSE(objects);

  a_->SetText(L"");
  ASSERT_TRUE(nim_comp::InsertFace(a_, Picture(), L"[微笑]"));
  // The face fills a single position, so {0, 1} covers it, while the plain text spells out its
  // four-character tag.
  EXPECT_EQ(U8(Plain({0, 1}, &xml, &objects)), U8(L"[微笑]"));
  EXPECT_TRUE(objects);
  EXPECT_EQ(U8(xml), U8(L"<RichEditFormat>\n    <EditElement type=\"1\" facetag=\"[微笑]\" />\n</RichEditFormat>\n"));

  // With the image and the y below, the box holds face 0, x 1, image 2, y 3, which is the range
  // {0, 4}. The plain text has a space for the image; only the XML keeps its path.
  a_->ReplaceSel(L"x");
  ASSERT_TRUE(nim_comp::InsertImage(a_, Picture(), nullptr));
  a_->ReplaceSel(L"y");
  // From the face: no empty text element before it.
  EXPECT_EQ(U8(Plain({0, 4}, &xml, &objects)), U8(L"[微笑]x y"));
  EXPECT_EQ(U8(xml), U8(L"<RichEditFormat>\n    <EditElement type=\"1\" facetag=\"[微笑]\" />\n"
                 L"    <EditElement type=\"0\">x</EditElement>\n"
                 L"    <EditElement type=\"2\" filepath=\"" + Picture() + L"\" />\n"
                 L"    <EditElement type=\"0\">y</EditElement>\n</RichEditFormat>\n"));
}

TEST_F(ClipboardTest, TextRunsComeBackAsCopiedSpacesAndBreaksIncluded) {
  a_->ReplaceSel(L"  lead\r\n  two  spaces ");
  // Needed for the return value too: BuildClipboardXml answers false for a range of text alone.
  ASSERT_TRUE(nim_comp::InsertFace(a_, Picture(), L"[大哭]"));
  a_->ReplaceSel(L"\ttab");
  std::wstring plain, xml;
  ASSERT_TRUE(nim_comp::BuildClipboardXml(a_, {0, a_->GetTextLength()}, &plain, &xml));
  ASSERT_TRUE(nim_comp::InsertFromClipboardXml(b_, nbase::WideToUTF8(xml), true, nullptr));
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(nim_comp::GetRichText(a_)));
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L"  lead\r\n  two  spaces [大哭]\ttab"));
  // "\ttab" is four characters after the face, so the face stands five before the end.
  auto face = b_->GetObjectAt(b_->GetTextLength() - 5);
  ASSERT_TRUE(face);
  // Only the tag travels in the XML. The picture is looked up again in the emoji table, so it is
  // cry.png and not the Picture() that a_ was given.
  EXPECT_EQ(U8(face->picture), U8(GetModuleDir() + L"res/emoji/cry.png"));
}

TEST_F(ClipboardTest, InsertionKeepsTheLimitSkipsOtherKindsAndUnknownFaces) {
  a_->SetLimitText(10);
  a_->SetText(L"12345678");
  a_->SetSel(-1, 0);
  // Eight of ten characters are used, so "abcde" is cut to "ab" and "z" finds no room. A cut text
  // still counts as success.
  ASSERT_TRUE(nim_comp::InsertFromClipboardXml(
      a_, Xml("<EditElement type=\"0\">abcde</EditElement><EditElement type=\"0\">z</EditElement>"), true, nullptr));
  EXPECT_EQ(U8(a_->GetText()), U8(L"12345678ab"));

  // Kinds 3, -1 and 5 are skipped, as are a face with a missing or unknown tag, an image without a
  // path and an element of another name. An element with no type is read as text. The valid face
  // at the end shows that a skip does not stop the walk.
  const std::string pieces = Xml(
      "<EditElement type=\"3\">skip</EditElement><EditElement type=\"-1\" facetag=\"[微笑]\"/>"
      "<EditElement type=\"5\"/><EditElement type=\"1\"/><EditElement type=\"1\" facetag=\"[none]\"/>"
      "<EditElement type=\"2\"/><Other type=\"0\">no</Other><EditElement>no type: text</EditElement>"
      "<EditElement type=\"1\" facetag=\"[微笑]\"/>");
  ASSERT_TRUE(nim_comp::InsertFromClipboardXml(b_, pieces, true, nullptr));
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L"no type: text[微笑]"));
}

TEST_F(ClipboardTest, AFullBoxTakesTextAndFacesButNoPictures) {
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(nim_comp::InsertImage(a_, Picture(), nullptr));
  int refused = 0;
  const std::string xml = nbase::WideToUTF8(
      L"<RichEditFormat><EditElement type=\"0\">t</EditElement><EditElement type=\"2\" filepath=\"" + Picture() +
      L"\"/><EditElement type=\"1\" facetag=\"[微笑]\"/></RichEditFormat>");
  // Nine images fill the box, so the tenth is refused and the callback runs once, yet the walk
  // goes on to the face behind it and the result is still true.
  ASSERT_TRUE(nim_comp::InsertFromClipboardXml(a_, xml, true, [&] { ++refused; }));
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(nim_comp::CountImageObjects(a_), 9);
  EXPECT_EQ(U8(nim_comp::GetRichText(a_)), U8(L"t[微笑]"));
  // Not accepting pictures: they are skipped without a word.
  ASSERT_TRUE(nim_comp::InsertFromClipboardXml(b_, xml, false, [&] { ++refused; }));
  // b_ has room, so it is the false argument that drops the picture, and the callback is not run
  // for it.
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(nim_comp::CountImageObjects(b_), 0);
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L"t[微笑]"));
}

TEST_F(ClipboardTest, BadXmlInsertsNothingAndNeverHangs) {
  std::string nested;
  // Opens 100000 elements and closes none; a parser that recursed per level would need as many
  // stack frames.
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  std::string big = "<RichEditFormat>";
  while (big.size() < 10u * 1024 * 1024) big += "<EditElement type=\"7\" filepath=\"x\"/>";
  big += "</RichEditFormat>";
  // The explicit length 18 is the 16 bytes of the tag plus two bytes that begin a four-byte UTF-8
  // sequence and never finish it.
  const std::string cases[] = {
      "",
      "not xml at all",
      "<RichEditFormat><EditElement type=\"0\">open",
      "<Other><EditElement type=\"0\">wrong root</EditElement></Other>",
      "<RichEditFormat" + nested,
      nested,
      std::string("<RichEditFormat>\xF0\x9F", 18),
      big,
  };
  for (const std::string& xml : cases) {
    EXPECT_FALSE(nim_comp::InsertFromClipboardXml(a_, xml, true, nullptr)) << xml.substr(0, 40);
  }
  // a_ is not cleared between the cases, so one check here catches anything a refused document
  // inserted before its error.
  EXPECT_EQ(a_->GetTextLength(), 0);
  // Within bounds, unknown kinds by the thousand are skipped.
  std::string many = "<RichEditFormat>";
  for (int i = 0; i < 5000; ++i) many += "<EditElement type=\"7\" filepath=\"x\"/>";
  many += "<EditElement type=\"0\">last</EditElement></RichEditFormat>";
  EXPECT_TRUE(nim_comp::InsertFromClipboardXml(a_, many, true, nullptr));
  EXPECT_EQ(U8(a_->GetText()), "last");
}

TEST_F(ClipboardTest, TheCallbackCopiesBothFormatsAndPastesThePrivateOneOrTheText) {
  auto callback_a = std::make_shared<nim_comp::IRichEditOleCallbackEx>(a_, nullptr);
  auto callback_b = std::make_shared<nim_comp::IRichEditOleCallbackEx>(b_, nullptr);
  a_->SetOleCallback(callback_a);
  b_->SetOleCallback(callback_b);

  // Plain text only: no private format.
  a_->ReplaceSel(L"hi");
  a_->SetSel(0, -1);
  a_->Copy();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  EXPECT_EQ(mime->text(), QStringLiteral("hi"));
  EXPECT_FALSE(mime->hasFormat(QStringLiteral("Nim_RichEdit_Format")));

  // Drops the selection first; otherwise the face would replace "hi".
  a_->SetSel(-1, 0);
  ASSERT_TRUE(nim_comp::InsertFace(a_, Picture(), L"[微笑]"));
  ASSERT_TRUE(nim_comp::InsertImage(a_, Picture(), nullptr));
  a_->ReplaceSel(L"end");
  a_->SetSel(0, -1);
  a_->Copy();
  // Fetched anew because the second copy replaced the clipboard's data, and the earlier pointer
  // may no longer be valid.
  mime = QApplication::clipboard()->mimeData();
  EXPECT_EQ(mime->text(), QStringLiteral("hi[微笑] end"));
  const QByteArray xml = mime->data(QStringLiteral("Nim_RichEdit_Format"));
  EXPECT_TRUE(xml.startsWith("<RichEditFormat>"));
  EXPECT_TRUE(xml.endsWith(QByteArray("</RichEditFormat>\n", 18) + '\0'));

  b_->Paste();
  std::vector<nim_comp::RichEditItem> items_a, items_b;
  nim_comp::GetRichContent(a_, items_a);
  nim_comp::GetRichContent(b_, items_b);
  // The face stays inside its text, so the items are "hi[微笑]", the image and "end". Index 1 below
  // is therefore the image.
  ASSERT_EQ(items_b.size(), 3u);
  for (std::size_t i = 0; i < items_a.size(); ++i) {
    EXPECT_EQ(items_b[i].kind, items_a[i].kind);
    EXPECT_EQ(U8(items_b[i].text), U8(items_a[i].text));
  }
  EXPECT_NE(items_b[1].id, items_a[1].id);  // a new object, not the copied one

  // Private XML that yields nothing: the text beside it pastes.
  auto* broken = new QMimeData;
  broken->setText(QStringLiteral("plain wins"));
  broken->setData(QStringLiteral("Nim_RichEdit_Format"), QByteArray("<Other/>"));
  QApplication::clipboard()->setMimeData(broken);
  b_->SetText(L"");
  b_->Paste();
  EXPECT_EQ(U8(b_->GetText()), U8(L"plain wins"));

  // XML without its zero byte, as another program may put it.
  auto* bare = new QMimeData;
  bare->setText(QStringLiteral("ignored"));
  bare->setData(QStringLiteral("Nim_RichEdit_Format"),
                QByteArray("<RichEditFormat><EditElement type=\"0\">from xml</EditElement></RichEditFormat>"));
  QApplication::clipboard()->setMimeData(bare);
  b_->SetText(L"");
  b_->Paste();
  EXPECT_EQ(U8(b_->GetText()), U8(L"from xml"));

  // A cut leaves the range out and offers it as a copy does.
  a_->SetSel(0, 3);
  a_->Cut();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hi[微笑]"));
  // The image is still in the box, but GetRichText leaves images out.
  EXPECT_EQ(U8(nim_comp::GetRichText(a_)), U8(L"end"));
}

}  // namespace
