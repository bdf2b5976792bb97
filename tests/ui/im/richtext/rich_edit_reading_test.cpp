// Reading boxes with faces, images and files, and the insertions with their limits.
#include "im/richtext/rich_edit_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/app_dirs.h"
#include "im/richtext/image_object.h"
#include "tests/ui/im/richtext/richtext_test_support.h"

namespace {

using nim_comp::RichEditItem;
using richtext_test::Picture;
using richtext_test::U8;

// Writes the file anew and returns its path in the wide form the insertions take. The stream is a
// temporary, closed and flushed at the end of its statement, so the file is complete when the path
// is returned.
std::wstring TempFile(const std::string& name, const std::string& content = "data") {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << content;
  return nbase::UTF8ToWide(path);
}

class ReadingTest : public richtext_test::BoxesTest {};

// Compares kind and text in order and leaves the ids out, since an inserted image gets a fresh
// one. In the expected pairs kind 0 is text and kind 2 an image, whose text is its path.
bool SameItems(const std::vector<RichEditItem>& items,
               const std::vector<std::pair<int, std::wstring>>& expected) {
  if (items.size() != expected.size()) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != expected[i].first || items[i].text != expected[i].second) return false;
  }
  return true;
}

TEST_F(ReadingTest, FacesStayInTheirTextImagesSplitIt) {
  // ab, face T, c
  a_->ReplaceSel(L"ab");
  ASSERT_TRUE(nim_comp::InsertFace(a_, Picture(), L"[T]"));
  a_->ReplaceSel(L"c");
  std::vector<RichEditItem> items;
  EXPECT_EQ(U8(nim_comp::GetRichText(a_)), U8(L"ab[T]c"));
  nim_comp::GetRichContent(a_, items);
  EXPECT_TRUE(SameItems(items, {{0, L"ab[T]c"}}));

  // a, image, b
  b_->ReplaceSel(L"a");
  ASSERT_TRUE(nim_comp::InsertImage(b_, Picture(), nullptr));
  b_->ReplaceSel(L"b");
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L"ab"));
  nim_comp::GetRichContent(b_, items);
  ASSERT_TRUE(SameItems(items, {{0, L"a"}, {2, Picture()}, {0, L"b"}}));
  EXPECT_FALSE(items[1].id.empty());  // a fresh id read back
  // "a" is at 0, so the image is the object at 1, and the id read must be that object's.
  auto object = b_->GetObjectAt(1);
  ASSERT_TRUE(object);
  EXPECT_EQ(items[1].id, object->id);

  // Only an image; an empty box; two lines; a face with no tag.
  b_->SetText(L"");
  ASSERT_TRUE(nim_comp::InsertImage(b_, Picture(), nullptr));
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L""));
  nim_comp::GetRichContent(b_, items);
  EXPECT_TRUE(SameItems(items, {{2, Picture()}}));
  b_->SetText(L"");
  nim_comp::GetRichContent(b_, items);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L""));
  b_->SetFocus();
  ui::testing::TypeText(b_, L"one");
  ui::testing::SendKey(window_, ui::VK_RETURN);
  ui::testing::TypeText(b_, L"two");
  // With an empty tag the face adds nothing to the text and makes no item of its own.
  ASSERT_TRUE(nim_comp::InsertFace(b_, Picture(), L""));
  EXPECT_EQ(U8(nim_comp::GetRichText(b_)), U8(L"one\r\ntwo"));
  nim_comp::GetRichContent(b_, items);
  EXPECT_TRUE(SameItems(items, {{0, L"one\r\ntwo"}}));
}

TEST_F(ReadingTest, NineImagesAndFilesFillABoxFacesNever) {
  int refused = 0;
  const auto on_full = [&] { ++refused; };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(nim_comp::InsertImage(a_, Picture(), on_full));
  for (int i = 0; i < 4; ++i) {
    // Each file needs its own name, because a file already in the box is refused whatever room is
    // left.
    ASSERT_TRUE(nim_comp::InsertFile(a_, TempFile("nine_" + std::to_string(i) + ".txt"), on_full));
  }
  EXPECT_EQ(nim_comp::CountImageObjects(a_), 9);
  EXPECT_FALSE(nim_comp::InsertImage(a_, Picture(), on_full));
  // A file new to the box, so only the limit of nine can refuse it; images and files share that
  // limit, here five and four.
  EXPECT_FALSE(nim_comp::InsertFile(a_, TempFile("tenth.doc"), on_full));
  EXPECT_EQ(refused, 2);
  EXPECT_TRUE(nim_comp::InsertFace(a_, Picture(), L"[f]"));
  EXPECT_EQ(nim_comp::CountImageObjects(a_), 9);
}

TEST_F(ReadingTest, AFileStandsOnceOutsideTheSelection) {
  const std::wstring file = TempFile("once.pdf");
  ASSERT_TRUE(nim_comp::InsertFile(a_, file, nullptr));
  EXPECT_TRUE(nim_comp::IsFileInserted(a_, file));
  EXPECT_FALSE(nim_comp::InsertFile(a_, file, nullptr));
  auto object = a_->GetObjectAt(0);
  ASSERT_TRUE(object);
  EXPECT_EQ(U8(object->picture), U8(GetModuleDir() + L"res/icons/file_pdf.png"));
  EXPECT_TRUE(object->has_caption && object->has_background);
  EXPECT_EQ(object->background, 0xFFFFFFu);
  // Selected, it is about to be replaced: the same file goes in.
  a_->SetSel(0, 1);
  EXPECT_FALSE(nim_comp::IsFileInserted(a_, file));
  EXPECT_TRUE(nim_comp::InsertFile(a_, file, nullptr));
  // The second insertion replaced the selected one, so the count stays at one.
  EXPECT_EQ(nim_comp::CountImageObjects(a_), 1);
}

TEST_F(ReadingTest, PathsThatAreNoReadablePictureOrFileInsertNothing) {
  const std::string fifo = ::testing::TempDir() + "richtext_fifo";
  ::unlink(fifo.c_str());
  // mkfifo fails if the path exists, hence the unlink before it for a fifo left by a broken-off
  // run.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::wstring not_image = TempFile("not_image.png", "no picture here");
  const std::wstring folder = nbase::UTF8ToWide(::testing::TempDir());
  // Opening a fifo for reading blocks while it has no writer, and /dev/zero has no end, so an
  // insertion that simply read its path would hang here.
  for (const std::wstring& path : {folder, nbase::UTF8ToWide(fifo), std::wstring(L"/dev/zero"),
                                   std::wstring(L"/no/such/file.png"), std::wstring()}) {
    EXPECT_FALSE(nim_comp::InsertImage(a_, path, nullptr)) << path;
    EXPECT_FALSE(nim_comp::InsertFile(a_, path, nullptr)) << path;
  }
  // The content decides for InsertImage, not the .png name.
  EXPECT_FALSE(nim_comp::InsertImage(a_, not_image, nullptr));
  EXPECT_TRUE(nim_comp::InsertFile(a_, not_image, nullptr));  // any readable file is a file
  // One position in all: only the last InsertFile put anything in.
  EXPECT_EQ(a_->GetTextLength(), 1);
  ::unlink(fifo.c_str());
}

TEST(FileIconPathTest, ByTheExtensionAfterTheLastDotCaseSensitive) {
  const std::wstring dir = GetModuleDir() + L"res/icons/";
  // The files need not exist, as the icon follows from the name alone. "a.tar.gz" is judged by
  // "gz" and "dot." has an empty extension; both get the default icon, as does "DOC" in capitals.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"a.doc", L"file_doc.png"},      {L"a.docx", L"file_doc.png"},   {L"a.DOC", L"file_default.png"},
      {L"a.tar.gz", L"file_default.png"}, {L"a.txt", L"file_txt.png"},  {L"a.text", L"file_txt.png"},
      {L"b.pptx", L"file_ppt.png"},     {L"b.xls", L"file_excel.png"},  {L"b.mp3", L"file_mp3.png"},
      {L"b.htm", L"file_html.png"},     {L"b.pdf", L"file_pdf.png"},    {L"b.zip", L"file_zip.png"},
      {L"b.rar", L"file_rar.png"},      {L"noext", L"file_default.png"}, {L"dot.", L"file_default.png"},
  };
  for (const auto& [path, icon] : cases) EXPECT_EQ(nim_comp::GetFileIconPath(path), dir + icon) << path;
}

TEST_F(ReadingTest, CapacityIsTheLimitLessTheTextLessTheSelection) {
  a_->SetLimitText(100);
  a_->SetText(std::wstring(30, L'x'));
  a_->SetSel(5, 15);
  // 100 less 30 is 70 free, and the 10 selected characters would be replaced, which gives 80.
  EXPECT_EQ(nim_comp::GetInsertCapacity(a_), 80);
  a_->SetSel(5, 5);
  EXPECT_EQ(nim_comp::GetInsertCapacity(a_), 70);
  int count = -1;
  const ui::CharRange range{2, 2};
  EXPECT_EQ(U8(nim_comp::GetTextRange(a_, &range, &count)), U8(L""));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(U8(nim_comp::GetTextRange(a_, nullptr, &count)), U8(L""));
  // The end is exclusive: {1, 3} covers positions 1 and 2.
  const ui::CharRange two{1, 3};
  EXPECT_EQ(U8(nim_comp::GetTextRange(a_, &two, &count)), U8(L"xx"));
  EXPECT_EQ(count, 2);
}

}  // namespace

namespace {

// The common insertion step at a given character position, with the box's limit on images.
TEST_F(ReadingTest, InsertImageObjectHonoursItsPositionAndKeepsTheSelection) {
  // Every case starts from "abcd" with "bc" selected, 1 to 3. An object at 0 pushes the selection
  // to 2 to 4, one at the end leaves it as it was, and REO_CP_SELECTION replaces "bc" and leaves
  // the caret behind the object, at 2.
  struct Case {
    long position;
    std::wstring text;  // after, an object one U+FFFC
    long sel_start, sel_end;
  } cases[] = {
      {0, L"\uFFFCabcd", 2, 4},
      {4, L"abcd\uFFFC", 1, 3},
      {99, L"abcd\uFFFC", 1, 3},  // past the end: at the end
      {nim_comp::REO_CP_SELECTION, L"a\uFFFCd", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    a_->SetText(L"abcd");
    a_->SetSel(1, 3);
    ASSERT_TRUE(nim_comp::InsertImageObject(a_, true, Picture(), L"[T]", nim_comp::kImageObjectFace, 0, true, 24, 0,
                                            c.position, nullptr));
    EXPECT_EQ(U8(a_->GetTextRange(0, -1)), U8(c.text));
    long start = -1, end = -1;
    a_->GetSel(start, end);
    EXPECT_EQ(start, c.sel_start);
    EXPECT_EQ(end, c.sel_end);
    const long at = static_cast<long>(c.text.find(L'\uFFFC'));
    ASSERT_TRUE(a_->GetObjectAt(at).has_value());
    EXPECT_EQ(a_->GetObjectAt(at)->descriptor, L"[T]");
  }
  // At a position the selection is not replaced, so it frees no room under the limit.
  a_->SetLimitText(4);
  a_->SetText(L"abcd");
  a_->SetSel(0, 2);
  // The box is full at 4 of 4, so an object at position 0 is refused though "ab" is selected. The
  // refusal must leave that selection alone, as the next call relies on it.
  EXPECT_FALSE(nim_comp::InsertImageObject(a_, true, Picture(), L"[T]", nim_comp::kImageObjectFace, 0, true, 24, 0, 0,
                                           nullptr));
  // Replacing "ab" frees two positions and the object takes one, so three of four are used.
  EXPECT_TRUE(nim_comp::InsertImageObject(a_, true, Picture(), L"[T]", nim_comp::kImageObjectFace, 0, true, 24, 0,
                                          nim_comp::REO_CP_SELECTION, nullptr));
  EXPECT_EQ(U8(a_->GetTextRange(0, -1)), U8(L"\uFFFCcd"));
}

}  // namespace
