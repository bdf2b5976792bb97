// The take-away row: what it shows of a member, its token, and the avatar it asks the download
// cache for (the 40 px thumbnail of the member's avatar, under the member's token).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "app/text_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/take_away_item.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

class TakeAwayItemTest : public testing::Test {
 protected:
  void SetUp() override {
    nim_comp::HttpService::GetInstance()->SetAccountSource([] { return std::string("takeaway"); });
    row_ = new TakeAwayItem();
    list_.Add(row_);
    ASSERT_TRUE(ui::GlobalManager::FillBox(row_, TakeAwayItem::kSkin));
    row_->InitControls();
  }
  void TearDown() override { nim_comp::HttpService::GetInstance()->SetAccountSource(nullptr); }

  template <typename T = ui::Control>
  T* Sub(const wchar_t* name) {
    return dynamic_cast<T*>(row_->FindSubControl(name));
  }
  // Puts a picture into the cache as the download of `url`.
  static void CachePicture(const std::string& url) {
    const std::wstring dir = nim_comp::HttpService::GetInstance()->GetCacheDir();
    ASSERT_FALSE(dir.empty());
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdWString(nim_comp::HttpCacheFilePath(dir, url)), "PNG"));
  }
  static RoomMember Member(const std::string& token, const std::string& avatar,
                           const std::string& nickname, const std::string& wek_no) {
    RoomMember member;
    member.token = token;
    member.avatar = avatar;
    member.nickname = nickname;
    member.wek_no = wek_no;
    return member;
  }

  ui::ListBox list_;
  TakeAwayItem* row_ = nullptr;
};

TEST_F(TakeAwayItemTest, ShowsTheMembersNicknameNumberAndCachedThumbnailAndEnablesItsControls) {
  auto* nickname = Sub<ui::Label>(L"nickname_label");
  auto* wek_no = Sub<ui::Label>(L"wek_no_label");
  auto* avatar = Sub<ImageView>(L"avatar_image");
  auto* check = Sub<ui::CheckBox>(L"take_away_cb");
  ASSERT_TRUE(nickname && wek_no && avatar && check);
  nickname->SetEnabled(false);
  wek_no->SetEnabled(false);
  check->SetEnabled(false);

  const std::string url = "http://img.talvo.example/avatar/7.png";
  CachePicture(ThumbUrl40(url));
  row_->SetMemberInfo(Member("tok-7", url, "小鹿主持", "100234"));
  EXPECT_EQ(nickname->GetText(), L"小鹿主持");
  EXPECT_EQ(wek_no->GetText(), L"ID: 100234");
  EXPECT_EQ(row_->token(), "tok-7");
  EXPECT_TRUE(nickname->IsEnabled());
  EXPECT_TRUE(wek_no->IsEnabled());
  EXPECT_TRUE(check->IsEnabled());
  EXPECT_EQ(avatar->image_width(), 40) << "the thumbnail of the avatar was asked for";
  EXPECT_FALSE(row_->IsChecked());
  check->Selected(true, false);
  EXPECT_TRUE(row_->IsChecked());
}

TEST_F(TakeAwayItemTest, AMemberWithoutAvatarOrNumberAsksForTheBareThumbnailSuffix) {
  auto* avatar = Sub<ImageView>(L"avatar_image");
  ASSERT_TRUE(avatar);
  // The cache is asked for the suffix alone; nothing is downloaded for it.
  CachePicture("?imageView2/0/w/40/h/40");
  row_->SetMemberInfo(Member("tok-8", "", "", ""));
  EXPECT_EQ(Sub<ui::Label>(L"wek_no_label")->GetText(), L"ID: ");
  EXPECT_EQ(Sub<ui::Label>(L"nickname_label")->GetText(), L"");
  EXPECT_EQ(avatar->image_width(), 40);
  EXPECT_TRUE(avatar->IsCircle());

  // Not cached yet: the avatar is cleared until the download arrives.
  row_->SetMemberInfo(Member("tok-9", "http://img.talvo.example/none.png", "丘比特", "9"));
  EXPECT_FALSE(avatar->IsCircle());
  EXPECT_EQ(row_->token(), "tok-9");
}

}  // namespace
