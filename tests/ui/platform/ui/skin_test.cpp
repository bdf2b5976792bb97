// Skin files: the global skin, the string table, window skins, attributes, the factory.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

#include <filesystem>
#include <regex>

#include "platform/base/path_util.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/skin/skin_xml.h"
#include "platform/ui/testing/ui_test_input.h"
#include "scoped_temp_dir.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui_test::OpenBasicWindow;
using ui_test::TestWindow;

TEST(GlobalSkinTest, ProgramThemeProvidesColoursFontsClassesAndStrings) {
  // Names and literals go through the same lookup. Eight hex digits are taken as alpha, red,
  // green, blue; six get full alpha, so #112233 becomes 0xFF112233. An unknown name gives 0, which
  // a caller can't tell from fully transparent black.
  EXPECT_EQ(ui::GlobalManager::GetTextColor(L"white"), 0xFFFFFFFFu);
  EXPECT_EQ(ui::GlobalManager::GetTextColor(L"#80112233"), 0x80112233u);
  EXPECT_EQ(ui::GlobalManager::GetTextColor(L"#112233"), 0xFF112233u);
  EXPECT_EQ(ui::GlobalManager::GetTextColor(L"no_such_colour"), 0u);
  EXPECT_FALSE(ui::GlobalManager::GetClassAttributes(L"btn_wnd_close").empty());
  // Fonts by id and by their index in the global skin.
  EXPECT_EQ(ui::GlobalManager::GetFont(L"2").id, L"system_16");
  EXPECT_EQ(ui::GlobalManager::GetFont(L"system_14").size, 14);
  // An id the skin lacks still yields a font, system_12, so a mistyped id shows as the wrong size
  // and not as an error.
  EXPECT_EQ(ui::GlobalManager::GetFont(L"nonsense").id, L"system_12");
  EXPECT_EQ(ui::MutiLanSupport::GetInstance()->GetStringViaID(L"STRID_PRODUCT_TITLE"), L"Talvo聊天室");
  EXPECT_EQ(ui::MutiLanSupport::GetInstance()->GetStringViaID(L"STRID_NOT_THERE"), L"");
}

TEST(GlobalSkinTest, StringTableHoldsEveryIdTheProgramLooksUp) {
  // The list is kept by hand: nothing gathers the ids from the program, so an id left out here
  // goes unchecked.
  const wchar_t* const ids[] = {
      L"STRID_LINK_FORM_CHECK_NETWORK", L"STRID_LINK_FORM_ERROR_CODE",
      L"STRID_RUZERAZO_TIP_BLACKLISTED", L"STRID_RUZERAZO_TIP_MULTIPOT_LOGIN",
      L"STRID_SESSION_ALL_MSGS_SHOWN", L"STRID_SESSION_CHARLET",
      L"STRID_SESSION_CLOSING_MULTI_SESSION", L"STRID_SESSION_CONTENT_NOT_SENT",
      L"STRID_SESSION_EDIT_EMPTY", L"STRID_SESSION_ITEM_DAY_MONDAY",
      L"STRID_SESSION_ITEM_DAY_TUESDAY", L"STRID_SESSION_ITEM_DAY_WEDNESDAY",
      L"STRID_SESSION_ITEM_DAY_THURSDAY", L"STRID_SESSION_ITEM_DAY_FRIDAY",
      L"STRID_SESSION_ITEM_DAY_SATURDAY", L"STRID_SESSION_ITEM_DAY_SUNDAY",
      L"STRID_SESSION_ITEM_DAY_TODAY", L"STRID_SESSION_ITEM_DAY_YESTERDAY",
      L"STRID_SESSION_MSG_SENT_BUT_REJECTED", L"STRID_SESSION_PLAY_AUDIO_ERROR",
      L"STRID_SESSION_UNKNOWN_MSG"};
  for (const wchar_t* id : ids) {
    // A missing id reads as an empty string, so this fails for an id that is absent and for one
    // whose text is blank.
    EXPECT_FALSE(ui::MutiLanSupport::GetInstance()->GetStringViaID(id).empty()) << id;
  }
  // The error-code text is a format with one integer placeholder.
  EXPECT_NE(ui::MutiLanSupport::GetInstance()->GetStringViaID(L"STRID_LINK_FORM_ERROR_CODE").find(L"%d"),
            std::wstring::npos);
}

// TinyXML steps over a UTF-8 sequence's whole length on its lead byte: a skin file that ends
// inside one is read within its own text (the sanitizer build sees any read past it).
TEST(SkinXmlTest, AFileEndingInsideAUtf8SequenceIsRefusedWithinItsText) {
  // The tails are lead bytes with too little after them: one byte of two, one and two of four, two
  // of three. In the last, a step of two from the first 0xdb lands on the third, whose second byte
  // would lie past the end.
  for (const std::string tail : {"\xdb", "\xf0", "\xf0\x9f", "\xe4\xbd", "\xdb\xdb\xdb"}) {
    TiXmlDocument doc;
    // Here the text stops within an attribute's value, below within an element's content; each
    // gets a fresh document so that the first failure leaves nothing behind for the second.
    EXPECT_FALSE(ui::skin::ParseSkinText(doc, "<a b=\"" + tail)) << tail.size();
    TiXmlDocument text_doc;
    EXPECT_FALSE(ui::skin::ParseSkinText(text_doc, "<a>" + tail)) << tail.size();
  }
  TiXmlDocument doc;
  // The same three-byte lead with its sequence complete must parse, line end after the root
  // included; otherwise refusing all non-ASCII text would pass the loop above.
  ASSERT_TRUE(ui::skin::ParseSkinText(doc, "<a b=\"\xe4\xbd\xa0\"/>\r\n"));
  EXPECT_STREQ(doc.RootElement()->Attribute("b"), "\xe4\xbd\xa0");
}

TEST(GlobalSkinTest, ThemesAreLaidNextToTheProgram) {
  // The build links the themes into the program's folder, whatever the current folder is.
  const std::filesystem::path themes =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "themes";
  EXPECT_TRUE(std::filesystem::exists(themes / "default/global.xml"));
  EXPECT_TRUE(std::filesystem::exists(themes / "default/lang/zh_CN/gdstrings.ini"));
}

TEST(GlobalSkinTest, RelativePathsResolveInTheSkinFolderFirstThenTheTheme) {
  // The root has to end in a separator, since the expected paths append to it directly.
  const std::wstring root = ui::GlobalManager::GetResourcePath();
  // A file found in the skin's folder wins, and one that is not there is taken from the theme's
  // root, as public/app_icon.png is. An absolute folder is joined as it stands, and an absolute
  // path ignores the folder.
  struct Case {
    std::wstring folder;
    std::wstring path;
    std::wstring expected;
  } const cases[] = {
      {L"msgbox", L"msgbox.xml", root + L"msgbox/msgbox.xml"},
      {L"msgbox", L"public/app_icon.png", root + L"public/app_icon.png"},
      {L"", L"global.xml", root + L"global.xml"},
      {L"/abs/skins", L"a.png", L"/abs/skins/a.png"},
      {L"msgbox", L"/abs/a.png", L"/abs/a.png"},
  };
  for (int round = 0; round < 2; ++round) {  // the second answer comes from what the first found
    for (const Case& c : cases) {
      EXPECT_EQ(ui::GlobalManager::GetResFullPath(c.folder, c.path), c.expected)
          << nbase::WideToUTF8(c.folder) << " " << nbase::WideToUTF8(c.path);
    }
  }
}

TEST(GlobalSkinTest, EveryImageTheThemeNamesIsThere) {
  // A missing image draws nothing: a check box without its box, a button without its face.
  namespace fs = std::filesystem;
  const fs::path theme(nbase::WideToUTF8(ui_test::ThemeDir()));
  // Matches attributes whose name ends in "image", such as bkimage, and captures up to the closing
  // double quote. Single quotes within the value stay in the capture, so file='a.png'
  // dest='0,0,9,9' arrives whole.
  const std::wregex image_attribute(LR"re(\b\w*image="([^"]+)")re");
  int images = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(theme)) {
    if (entry.path().extension() != ".xml") continue;
    // An unreadable file counts as empty text and adds no images; it is not reported by itself.
    const std::wstring text = nbase::UTF8ToWide(nbase::ReadFileToString(entry.path().string()).value_or(""));
    std::wstring folder = fs::relative(entry.path().parent_path(), theme).wstring();
    // For files directly in the theme the relative path is ".", while the resolver takes an empty
    // folder for the root.
    if (folder == L".") folder.clear();
    for (std::wsregex_iterator it(text.begin(), text.end(), image_attribute), end; it != end; ++it) {
      // The value may be a bare name or a description with further fields; only the file part is a
      // path to look for.
      const std::wstring file = ui::skin::ParseImageDescription((*it)[1].str()).file;
      EXPECT_TRUE(fs::exists(nbase::WideToUTF8(ui::GlobalManager::GetResFullPath(folder, file))))
          << entry.path() << " names " << nbase::WideToUTF8(file);
      ++images;
    }
  }
  // Keeps the test from passing on nothing, should the folder hold no skins or the pattern stop
  // matching.
  EXPECT_GT(images, 0);
}

TEST(GlobalSkinTest, CjkFontIsInstalled) {
  QFont font(QString::fromStdWString(ui::GlobalManager::GetSystemFontFamily()));
  QFontMetrics metrics(font);
  EXPECT_TRUE(metrics.inFontUcs4(0x4E2D)) << "no font covers U+4E2D; install fonts-wqy-microhei";
}

TEST(StringTableTest, ReadsIdsSkipsCommentsAndKeepsEqualsInText) {
  // A folder of its own: suites of other checkouts run on the same machine at the same time.
  ScopedTempDir dir;
  // Joined without a separator, so the folder's path must end in one for the file to lie inside
  // it.
  const std::filesystem::path path = dir.path() + "strings.ini";
  {
    // Binary mode keeps the \r\n line ends and the byte order mark exactly as written.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The doubled backslash puts a backslash and an n into the file, not a line break; the table
    // turns them into one on loading.
    std::fputs("\xEF\xBB\xBF; comment\r\n[General]\r\nA=一\r\n// other\r\nB = x=y\r\nC=two\\nlines\r\n\r\n", file);
    // Closing flushes the text to disk, so it has to come before the load.
    std::fclose(file);
  }
  ui::MutiLanSupport table;
  ASSERT_TRUE(table.LoadStringTable(path.wstring()));
  EXPECT_EQ(table.GetStringViaID(L"A"), L"一");
  // The line "B = x=y" splits at its first equals sign, and the blanks around that sign belong to
  // neither side.
  EXPECT_EQ(table.GetStringViaID(L"B"), L"x=y");
  EXPECT_EQ(table.GetStringViaID(L"C"), L"two\nlines");
  EXPECT_EQ(table.GetCount(), 3u);
  EXPECT_FALSE(table.LoadStringTable(L"/no/such/file.ini"));
  // A failed load also drops what was loaded before: the count goes from 3 to 0.
  EXPECT_EQ(table.GetCount(), 0u);
}

TEST(AttributeParsingTest, Values) {
  using namespace ui::skin;
  struct LengthCase {
    const wchar_t* text;
    int value;
  };
  // The words are stored as negative numbers, stretch as -1 and auto as -2, and the numbers
  // themselves are accepted too. Empty text is 0.
  for (const LengthCase& c : {LengthCase{L"stretch", -1}, LengthCase{L"auto", -2}, LengthCase{L"-1", -1},
                              LengthCase{L"-2", -2}, LengthCase{L"40", 40}, LengthCase{L"", 0}}) {
    EXPECT_EQ(ParseLength(c.text), c.value) << c.text;
  }
  EXPECT_EQ(ParseRect(L"1,2,3,4"), (ui::UiRect{1, 2, 3, 4}));
  // Fields that are not given are 0.
  EXPECT_EQ(ParseRect(L"5"), (ui::UiRect{5, 0, 0, 0}));
  EXPECT_EQ(ParseSize(L" 7 , 8 "), (ui::UiSize{7, 8}));
  ui::DWORD color = 0;
  // Five digits fit neither form of a literal, and a colour's name is no literal: names are
  // resolved by GetTextColor, not here.
  EXPECT_FALSE(ParseColorValue(L"#12345", &color));
  EXPECT_FALSE(ParseColorValue(L"white", &color));
  // Either quote may enclose a value and the other may then appear inside it; the two blanks
  // before name add no empty pair.
  auto pairs = ParseAttributeList(L"width=\"10\" text='a \"b\"'  name=\"x\"");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].second, L"a \"b\"");
  ImageDescription desc = ParseImageDescription(L"file='a.png' dest='1,2,3,4' fade='100'");
  EXPECT_EQ(desc.file, L"a.png");
  EXPECT_TRUE(desc.has_dest);
  EXPECT_EQ(desc.fade, 100);
  EXPECT_EQ(ParseImageDescription(L"b.png").file, L"b.png");
  // A trailing blank is no part of the file's name, bare or quoted.
  EXPECT_EQ(ParseImageDescription(L"btn_master.png ").file, L"btn_master.png");
  EXPECT_EQ(ParseImageDescription(L"file='btn_master.png ' dest='0,0,16,16'").file, L"btn_master.png");
}

TEST(SkinWindowTest, BuildsControlsFindsThemByNameAndAppliesAttributes) {
  // The record outlives the window, so it can still be read once the window has deleted itself.
  TestWindow::Record record;
  TestWindow* window = OpenBasicWindow(L"basic_window.xml", &record);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(record.init_calls, 1);
  EXPECT_EQ(window->GetWindowText(), L"基本窗口");
  EXPECT_EQ(window->GetClientRect(), (ui::UiRect{0, 0, 400, 300}));

  auto* title = dynamic_cast<ui::Label*>(window->FindControl(L"title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), L"Talvo聊天室");  // textid resolved through the string table
  EXPECT_EQ(title->GetFont(), L"system_14");     // from the class

  auto* close = dynamic_cast<ui::Button*>(window->FindControl(L"closebtn"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetFixedWidth(), 30);  // own attribute beats the class's 36
  EXPECT_EQ(close->GetCursorType(), ui::CursorType::kHand);

  auto* edit = dynamic_cast<ui::RichEdit*>(window->FindControl(L"edit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetLimitText(), 5);
  EXPECT_EQ(edit->GetDataID(), L"edit_key");
  EXPECT_EQ(ui::GlobalManager::GetTextColor(L"test_local_color"), 0xFF102030u);

  // The factory made the custom tag; an unknown tag is left out with its children.
  ui::Control* custom = window->FindControl(L"custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->GetType(), L"MyCustom");
  EXPECT_EQ(window->FindControl(L"unknown"), nullptr);
  EXPECT_EQ(window->FindControl(L"inside_unknown"), nullptr);
  EXPECT_EQ(window->FindControl(L"no_such_name"), nullptr);
  window->DestroyWindow();
  // The window is gone by the time DestroyWindow returns; its pointer must not be used from here
  // on.
  EXPECT_TRUE(record.deleted);
}

TEST(SkinWindowTest, MissingSkinFailsCreationAndReleasesTheWindow) {
  TestWindow::Record record;
  // No delete follows: a Create that fails returns 0 and deletes the window, without having called
  // its init.
  auto* window = new TestWindow(ui_test::SkinsDir() + L"/basic", L"missing.xml", &record);
  EXPECT_EQ(window->Create(0, L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  EXPECT_EQ(record.init_calls, 0);
  EXPECT_TRUE(record.deleted);
}

TEST(ItemSkinTest, FillBoxBuildsRowsAndCreateBoxMakesATree) {
  // FillBox builds into a row the caller already made and still owns, hence the delete below.
  auto* row = new ui::ListContainerElement;
  ASSERT_TRUE(ui::GlobalManager::FillBox(row, ui_test::SkinsDir() + L"/basic/list_item.xml"));
  EXPECT_EQ(row->GetFixedHeight(), 30);
  EXPECT_NE(row->FindSubControl(L"item_title"), nullptr);
  EXPECT_NE(row->FindSubControl(L"item_button"), nullptr);
  delete row;

  // From the same file CreateBox makes the outer element itself, its type taken from the root tag,
  // and hands it to the caller to delete. A file that can't be found gives null.
  ui::Box* box = ui::GlobalManager::CreateBox(ui_test::SkinsDir() + L"/basic/list_item.xml");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetType(), L"ListContainerElement");
  delete box;
  EXPECT_EQ(ui::GlobalManager::CreateBox(L"no/such.xml"), nullptr);
}

TEST(ItemSkinTest, SkinIncludingItselfStopsAtABoundedDepth) {
  ui::Box* box = ui::GlobalManager::CreateBox(ui_test::SkinsDir() + L"/basic/self_include.xml");
  ASSERT_NE(box, nullptr);
  int depth = 0;
  // Follows the first child down, counting each box that has children; it ends at an empty box or
  // at a first child that is no box. Three nested boxes, the innermost empty, give a depth of 2.
  for (ui::Box* level = box; level && level->GetCount() > 0; level = dynamic_cast<ui::Box*>(level->GetItemAt(0))) {
    ++depth;
  }
  EXPECT_GT(depth, 1);  // the include works
  // Only a ceiling: the exact depth at which including stops is not fixed by this test.
  EXPECT_LT(depth, 64);
  delete box;
}

}  // namespace
