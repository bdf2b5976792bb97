// What controls look like on screen (round clipping, alpha, colours, fonts, animated images)
// and the attributes that shape their behaviour (clickable boxes, mouse pass-through, option
// groups across control kinds, tooltips, user data).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "scoped_temp_dir.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

// Opens one window from a skin for each test and checks what the skin's controls draw and how they
// behave. The drawing tests take a control's rectangle from GetPos, render the window into an
// image and compare single pixels at places worked out from that rectangle, so layout has to be
// done before the picture is taken. The behaviour tests click or call controls found by name and
// read their state back. The image and user data tests at the end need no window and stand outside
// the fixture.
class LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"look.xml", &record_);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // A window that is already gone leaves window_ dangling, so the record, which outlives it as a
    // member of the fixture, is asked first.
    if (!record_.deleted) window_->DestroyWindow();
  }
  ui::Control* Find(const wchar_t* name) { return window_->FindControl(name); }
  // Every call renders the widget anew, so a picture taken earlier doesn't show later changes.
  QImage Snapshot() {
    return ui::internal::WindowClientWidget(window_)->grab().toImage();
  }
  // Rectangles from GetPos are used as image coordinates unchanged, which relies on one image
  // pixel per layout unit.
  QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
};

TEST_F(LookTest, RoundCornersClipTheBoxAndItsChildren) {
  const ui::UiRect rc = Find(L"round")->GetPos();
  QImage image = Snapshot();
  // The child fills the whole box, but the corners stay the window's white.
  EXPECT_EQ(PixelAt(image, rc.left + 1, rc.top + 1), QColor(Qt::white));
  // Right and bottom are exclusive, so minus 2 is the last pixel but one, the mirror of left + 1
  // at the other corner.
  EXPECT_EQ(PixelAt(image, rc.right - 2, rc.bottom - 2), QColor(Qt::white));
  // The red centre proves the child was drawn at all; without it, white corners could just mean an
  // empty box.
  EXPECT_EQ(PixelAt(image, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2), QColor(255, 0, 0));
}

// Rows are built out of any window and joined after, many with the same shape: each still
// gets the shape of its own size.
TEST_F(LookTest, RoundBoxesBuiltOutsideTheWindowAreClippedToTheirOwnSize) {
  struct Case {
    int left, size;
  };
  // Two boxes share a size and the third differs, so both a shape reused at another place and a
  // shape of the wrong size would show. The lefts keep them apart: 150 to 180, 200 to 230, 240 to
  // 290.
  const std::vector<Case> cases = {{150, 30}, {200, 30}, {240, 50}};
  std::vector<ui::Box*> boxes;
  for (const Case& c : cases) {
    auto* box = new ui::Box;
    box->SetFloat(true);
    box->SetMargin(ui::UiRect{c.left, 40, 0, 0});
    box->SetFixedWidth(c.size);
    box->SetFixedHeight(c.size);
    box->SetBorderRound(ui::UiSize{c.size, c.size});
    auto* child = new ui::Control;
    child->SetBkColor(L"#FFFF0000");
    box->Add(child);
    boxes.push_back(box);
  }
  // Joining waits for a second loop, so each box has its size, rounding and child set while it
  // belongs to no window.
  for (ui::Box* box : boxes) dynamic_cast<ui::Box*>(Find(L"root"))->Add(box);
  // The boxes have no place until a layout pass runs; the rectangles and the picture below both
  // need it.
  window_->ArrangeNow();
  const QImage image = Snapshot();
  for (ui::Box* box : boxes) {
    const ui::UiRect rc = box->GetPos();
    ASSERT_EQ(rc.GetWidth(), rc.GetHeight());
    EXPECT_EQ(PixelAt(image, rc.left + 1, rc.top + 1), QColor(Qt::white)) << rc.left;
    EXPECT_EQ(PixelAt(image, rc.right - 2, rc.bottom - 2), QColor(Qt::white)) << rc.left;
    // The top middle tells a wrong size from the right one. A 30 px circle laid on the 50 px box
    // from its top left corner has its centre at (15, 15); the pixel at (25, 1) is about 17 px
    // away, past the radius of 15, and would not be red.
    EXPECT_EQ(PixelAt(image, (rc.left + rc.right) / 2, rc.top + 1), QColor(255, 0, 0)) << rc.left;
    EXPECT_EQ(PixelAt(image, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2), QColor(255, 0, 0));
  }
}

TEST_F(LookTest, AlphaBlendsTheControlWithWhatIsBehind) {
  const ui::UiRect rc = Find(L"faded")->GetPos();
  QColor centre = PixelAt(Snapshot(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // Pure blue at half strength over white gives 255 / 2, about 127, in red and green, while blue
  // stays 255 on both layers. The margin of 3 takes up rounding.
  EXPECT_NEAR(centre.red(), 127, 3);
  EXPECT_NEAR(centre.green(), 127, 3);
  EXPECT_EQ(centre.blue(), 255);
}

TEST_F(LookTest, TextUsesItsColourAndFont) {
  auto* text = dynamic_cast<ui::Label*>(Find(L"text"));
  ASSERT_NE(text, nullptr);
  const ui::UiRect rc = text->GetPos();
  QImage image = Snapshot();
  int green = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      QColor c = image.pixelColor(x, y);
      // Only nearly pure green counts; the blended edge pixels of smoothed glyphs fall out.
      if (c.green() > 200 && c.red() < 60 && c.blue() < 60) ++green;
    }
  }
  EXPECT_GT(green, 10) << "no text drawn in the skin's colour";
  // A label outside any window, given the same text and no font, supplies the height to beat, so
  // only the font can make the difference.
  ui::Label small;
  small.SetText(text->GetText());
  EXPECT_GT(rc.GetHeight(), small.EstimateSize(ui::UiSize{300, 100}).cy);  // 20 px against 12 px
}

TEST_F(LookTest, AnimatedBackgroundPlaysWhileVisible) {
  ui::Control* picture = Find(L"picture");
  const ui::UiRect rc = picture->GetPos();
  auto colour = [&] { return PixelAt(Snapshot(), rc.left + 4, rc.top + 4); };
  // The two frames (red, blue) follow each other.
  EXPECT_TRUE(ui::testing::WaitFor([&] { return colour() == QColor(255, 0, 0); }));
  // This wait begins once red has been seen, so blue here means the animation moved on.
  EXPECT_TRUE(ui::testing::WaitFor([&] { return colour() == QColor(0, 0, 255); }));
  EXPECT_TRUE(picture->IsGifPlaying());
  picture->StopGifPlay();
  EXPECT_FALSE(picture->IsGifPlaying());
  // Playing has to run again before the control is hidden, or the last check would pass without
  // hiding having done anything.
  picture->StartGifPlay();
  EXPECT_TRUE(picture->IsGifPlaying());
  picture->SetVisible(false);
  EXPECT_FALSE(picture->IsGifPlaying());
}

TEST_F(LookTest, ClickableBoxTakesClicksOnItsChildrenAndMousePassesThroughGhosts) {
  std::vector<std::wstring> clicked;
  // The root hears clicks bubbling up from the controls below it, and pSender still names the
  // control that sent them.
  window_->GetRoot()->AttachBubbledEvent(ui::kEventClick, [&](ui::EventArgs* e) {
    clicked.push_back(e->pSender->GetName());
    return true;
  });
  ui::testing::ClickControl(Find(L"inside"));
  // A mouse-transparent button is no button: the box under it takes the click.
  ui::testing::ClickControl(Find(L"ghost"));
  // The exact list also rules out a click reported twice or under the name of the child that was
  // hit.
  EXPECT_EQ(clicked, (std::vector<std::wstring>{L"clickable_box", L"clickable_box"}));
}

TEST_F(LookTest, OptionGroupsSpanOptionsAndOptionBoxes) {
  auto* plain = dynamic_cast<ui::Option*>(Find(L"plain_option"));
  auto* box = dynamic_cast<ui::OptionBox*>(Find(L"box_option"));
  ASSERT_TRUE(plain && box);
  ui::testing::ClickControl(box);
  EXPECT_TRUE(box->IsSelected());
  EXPECT_FALSE(plain->IsSelected());
  // The way back goes through a call instead of a click, so the group must hold for both.
  plain->Selected(true);
  EXPECT_FALSE(box->IsSelected());
}

TEST_F(LookTest, TooltipsComeFromTextOrStringTable) {
  EXPECT_EQ(Find(L"text")->GetToolTipText(), L"提示");
  EXPECT_EQ(Find(L"text_id")->GetToolTipText(), L"Talvo聊天室");
}

TEST(ImageTest, SizesAndFramesOfStillAnimatedAndMissingFiles) {
  struct Case {
    const wchar_t* file;
    bool valid;
    // One number serves for width and height, as the pictures are square; a failed load must
    // report 0 for both and no frames.
    int size;
    int frames;
  };
  for (const Case& c : {Case{L"dot.png", true, 4, 1}, Case{L"anim.gif", true, 8, 2},
                        Case{L"no_such.png", false, 0, 0}}) {
    ui::Image image;
    EXPECT_EQ(image.Load(ui_test::SkinsDir() + L"/basic/" + c.file), c.valid) << c.file;
    EXPECT_EQ(image.IsValid(), c.valid) << c.file;
    EXPECT_EQ(image.GetWidth(), c.size) << c.file;
    EXPECT_EQ(image.GetHeight(), c.size) << c.file;
    EXPECT_EQ(image.GetFrameCount(), c.frames) << c.file;
  }
}

// Qt tells a format by content by loading every image-format plugin; the toolkit reads a PNG
// (every skin picture) as a PNG, whatever its file is called, so no plugin is loaded for one.
// In a fresh process, where no picture has been read yet.
TEST(ImageTest, PngsAreReadWithoutLoadingImageFormatPlugins) {
  // This style starts the test program again for the child, which a plain fork would not do: it
  // would inherit any plugin already loaded by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent sees only how the child ended, so each failing step exits with its own number and 0
  // means all passed.
  EXPECT_EXIT(
      {
        const auto plugins_loaded = [] {
          // On Linux this lists the files mapped into the process, shared libraries included, so a
          // loaded plugin shows by its folder.
          std::ifstream maps("/proc/self/maps");
          const std::string text((std::istreambuf_iterator<char>(maps)), {});
          return text.find("/imageformats/") != std::string::npos;
        };
        const std::wstring dot = ui_test::SkinsDir() + L"/basic/dot.png";
        const std::string png = talvo_test::ReadFile(dot);
        ScopedTempDir dir;
        talvo_test::WriteFile(dir.path() + "named.gif", png);
        talvo_test::WriteFile(dir.path() + "cut.png", png.substr(0, png.size() / 2));
        ui::Image image;
        if (!image.Load(dot) || image.GetWidth() != 4) std::exit(1);
        if (!image.Load(nbase::UTF8ToWide(dir.path() + "named.gif")) || image.GetWidth() != 4) {
          std::exit(2);
        }
        if (image.Load(nbase::UTF8ToWide(dir.path() + "cut.png"))) std::exit(3);
        if (plugins_loaded()) std::exit(4);
        // Other formats still find their plugin.
        if (!image.Load(ui_test::SkinsDir() + L"/basic/anim.gif") || image.GetFrameCount() != 2) {
          // The GIF is read after the plugin check, since reading it may load a plugin and spoil
          // that check.
          std::exit(5);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(UserDataTest, ControlOwnsItsUserData) {
  struct Tracked : ui::UserDataBase {
    explicit Tracked(bool* gone) : gone(gone) {}
    // Writes through the pointer on destruction, so the flags are declared outside the block that
    // ends the control.
    ~Tracked() override { *gone = true; }
    bool* gone;
  };
  bool first_gone = false;
  bool second_gone = false;
  {
    ui::Control control;
    control.SetUserDataBase(new Tracked(&first_gone));
    EXPECT_NE(dynamic_cast<Tracked*>(control.GetUserDataBase()), nullptr);
    // Ownership is handed over as a unique_ptr here and as a raw pointer above; both forms must
    // free the data.
    control.SetUserDataBase(std::make_unique<Tracked>(&second_gone));
    EXPECT_TRUE(first_gone);  // replaced data is freed
    EXPECT_FALSE(second_gone);
  }
  EXPECT_TRUE(second_gone);
}

}  // namespace
