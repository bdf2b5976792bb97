// Texts with emoji tags into real rich edits (offscreen): known tags become faces carrying
// their tags, everything else stays as typed, a tag whose picture is missing stays as text, and
// the edit reads back as it was written; also into a read-only edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_util.h"
#include "im/richtext/emoji_insert.h"
#include "im/richtext/emoji_table.h"
#include "log_capture.h"
#include "platform/ui/controls/rich_edit.h"
#include "scoped_temp_dir.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

// Runs InsertTextWithEmoji on a real RichEdit and checks the result from three sides: the number
// of faces returned, the faces and their positions in the edit, and the text GetRichEditText gives
// back. The fixture first loads a small emoji table of its own, then opens a window with a
// multi-line edit; the lookup table is shared by the process, so it is reloaded with the defaults
// at the end. Positions count a face as one character, however long its tag is, whereas the text
// read back has the full tag again.
std::string U8(const std::wstring& text) { return nbase::WideToUTF8(text); }

// The edit's faces as (position, tag).
std::vector<std::pair<long, std::wstring>> Faces(ui::RichEdit* edit) {
  std::vector<std::pair<long, std::wstring>> faces;
  // Objects of another kind are skipped. A face's descriptor holds its tag, which is what lets the
  // expected lists name tags.
  for (long at : edit->GetObjectPositions(0, edit->GetTextLength())) {
    auto object = edit->GetObjectAt(at);
    if (object && object->kind == 1) faces.emplace_back(at, object->descriptor);
  }
  return faces;
}

class EmojiInsertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tags with the program's pictures, and one whose picture is missing.
    talvo_test::WriteFile(dir_.path() + "emoji.xml", R"(<r>
      <c><e Tag="[b]" File="chat_1f642.png"/><e Tag="[q]" File="chat_1f600.png"/></c>
      <c><e Tag="[gone]" File="no_such_picture.png"/></c></r>)");
    // Has to come after the file is written and before any insertion, as tags are looked up in the
    // table loaded here.
    nim_comp::LoadEmojiTable(nbase::UTF8ToWide(dir_.path() + "emoji.xml"), L"");
    window_ = shell_ui_test::OpenTestWindow(L"EmojiInsertTest", L"EmojiInsertTest");
    ASSERT_NE(window_, nullptr);
    edit_ = new ui::RichEdit();
    edit_->SetMultiLine(true);
    window_->GetRoot()->Add(edit_);
    window_->ArrangeNow();
  }
  void TearDown() override {
    window_->DestroyWindow();
    // Puts the default table back, so that tests running later in this process don't see these
    // three tags.
    nim_comp::LoadEmojiTable();
  }

  // Declared before log_, whose initialiser needs its path. Members are destroyed in reverse
  // order, so the log capture also ends before its folder goes.
  ScopedTempDir dir_;
  talvo_test::LogCapture log_{dir_.path() + "log.txt"};
  shell_ui_test::TestWindowEx* window_ = nullptr;
  ui::RichEdit* edit_ = nullptr;
};

TEST_F(EmojiInsertTest, KnownTagsBecomeFacesAndEverythingElseStaysAsTyped) {
  // The length is in edit positions: a[b]c is 3, not 5. In [p[q] the second bracket starts the tag
  // afresh, so [p stays as text and the face stands at 2. A line break, though typed as two
  // characters, takes one position: two characters, face at 2, break at 3, face at 4, length 5.
  struct Case {
    const wchar_t* text;
    int faces;
    std::vector<std::pair<long, std::wstring>> at;
    long length;
  } cases[] = {
      {L"a[b]c", 1, {{1, L"[b]"}}, 3},
      {L"a[x]c", 0, {}, 5},
      {L"x[y", 0, {}, 3},
      {L"[p[q]", 1, {{2, L"[q]"}}, 3},
      {L"[b][q]", 2, {{0, L"[b]"}, {1, L"[q]"}}, 2},
      {L"]a[b", 0, {}, 4},
      {L"[B]", 0, {}, 3},  // case-sensitive
      {L"", 0, {}, 0},
      {L"你好[b]\r\n[b]", 2, {{2, L"[b]"}, {4, L"[b]"}}, 5},
  };
  for (const Case& c : cases) {
    // Clears the previous case's content, since an insertion goes in at the selection and keeps
    // the rest.
    edit_->SetText(L"");
    EXPECT_EQ(nim_comp::InsertTextWithEmoji(edit_, c.text), c.faces) << U8(c.text);
    EXPECT_EQ(Faces(edit_), c.at) << U8(c.text);
    EXPECT_EQ(edit_->GetTextLength(), c.length) << U8(c.text);
    std::wstring expected = c.text;
    EXPECT_EQ(U8(nim_comp::GetRichEditText(edit_)), U8(expected)) << U8(c.text);
  }
}

TEST_F(EmojiInsertTest, ATagWhosePictureIsMissingIsLoggedAndKeptAsText) {
  EXPECT_EQ(nim_comp::InsertTextWithEmoji(edit_, L"a[gone]b[b]"), 1);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(edit_)), "a[gone]b[b]");
  // The kept tag counts letter by letter: a at 0, [gone] at 1 to 6, b at 7, hence the face at 8.
  EXPECT_EQ(Faces(edit_), (std::vector<std::pair<long, std::wstring>>{{8, L"[b]"}}));
  EXPECT_EQ(log_.Count("emoj [gone] "), 1);
  EXPECT_EQ(log_.Count("no_such_picture.png miss"), 1);
  EXPECT_FALSE(nim_comp::InsertEmojiImage(edit_, L"no_such_picture.png", L"[gone]"));
  // A folder is no picture.
  EXPECT_FALSE(nim_comp::InsertEmojiImage(edit_, L"", L"[b]"));
}

TEST_F(EmojiInsertTest, TheTextReplacesTheSelectionAndAReadOnlyEditShowsFacesToo) {
  edit_->SetText(L"hello world");
  // Selects "world", positions 6 to 11, so the new face takes over position 6.
  edit_->SetSel(6, 11);
  EXPECT_EQ(nim_comp::InsertTextWithEmoji(edit_, L"[b]!"), 1);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(edit_)), "hello [b]!");
  EXPECT_EQ(Faces(edit_), (std::vector<std::pair<long, std::wstring>>{{6, L"[b]"}}));

  edit_->SetText(L"");
  edit_->SetReadOnly(true);
  EXPECT_EQ(nim_comp::InsertTextWithEmoji(edit_, L"[q] 好[b]"), 2);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(edit_)), "[q] 好[b]");
  EXPECT_EQ(Faces(edit_).size(), 2u);
}

TEST_F(EmojiInsertTest, AfterAnInsertionTheCaretStandsAfterItAlsoInAnEditThatWasOneLine) {
  std::wstring text;
  for (int i = 0; i < 300; ++i) text += L"[b]ab";
  // 300 repeats of a face and two letters make 900 positions, though the string has 1500
  // characters; the caret is expected at 900.
  EXPECT_EQ(nim_comp::InsertTextWithEmoji(edit_, text), 300);
  long start = 0, end = 0;
  edit_->GetSel(start, end);
  EXPECT_EQ(start, 900);
  EXPECT_EQ(end, 900);
  // Typing at the caret shows where it really stands: the z must land at the very end.
  edit_->ReplaceSel(L"z", false);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(edit_)), U8(text + L"z"));

  // A single line is a plain line edit until its first face.
  auto* line = new ui::RichEdit();
  window_->GetRoot()->Add(line);
  window_->ArrangeNow();
  line->SetText(L"start ");
  line->SetSel(6, 6);
  EXPECT_EQ(nim_comp::InsertTextWithEmoji(line, L"a[b]c[q]"), 2);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(line)), "start a[b]c[q]");
  line->GetSel(start, end);
  // The caret began at 6 and the insertion adds four positions, a, face, c, face, which gives 10.
  EXPECT_EQ(start, 10);
  line->ReplaceSel(L"!", false);
  EXPECT_EQ(U8(nim_comp::GetRichEditText(line)), "start a[b]c[q]!");
}

}  // namespace
