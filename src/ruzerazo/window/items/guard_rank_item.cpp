/*
 * Displays one guard ranking entry and replaces its avatar when the file arrives. InitControl
 * registers for downloads and looks up the controls, and SetGuardRank needs those pointers,
 * skipping the ones that are null. The entry is kept because OnHttpDownload compares each notice's
 * id with its user token.
 */
#include "ruzerazo/window/items/guard_rank_item.h"

#include "app/text_util.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "ui/http/http_service.h"

namespace {
constexpr int kGuardRankAvatarResource = 2;
constexpr wchar_t kGuardRankNumber[] = L"number";
constexpr wchar_t kGuardRankHeadImage[] = L"head_image";
constexpr wchar_t kGuardRankName[] = L"name";
constexpr wchar_t kGuardRankGuardDetail[] = L"guardDeltail";
constexpr wchar_t kGuardRankGuardGold[] = L"guard_gold";
constexpr wchar_t kGuardRankGuardSilver[] = L"guard_silver";
constexpr wchar_t kGuardRankGuardBronze[] = L"guard_bronze";
}  // namespace

GuardRankItem::~GuardRankItem() {
  // Empty if InitControl was never called, so there is nothing to undo.
  if (unregister_download_) unregister_download_();
}

void GuardRankItem::InitControl() {
  // No id is given here, so notices for other users' pictures can reach this row; the id test in
  // OnHttpDownload drops them.
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType, const std::string& id, const std::wstring& path) {
        // Any thread: the row is read and changed on the UI thread.
        PostTask(kThreadUI, ToWeakCallback([this, id, path] { OnHttpDownload(id, path); }));
      }));
  number_ = dynamic_cast<ui::Label*>(FindSubControl(kGuardRankNumber));
  head_image_ = FindSubControl(kGuardRankHeadImage);
  name_ = dynamic_cast<ui::Label*>(FindSubControl(kGuardRankName));
  guard_detail_ = dynamic_cast<ui::Label*>(FindSubControl(kGuardRankGuardDetail));
  guard_gold_ = FindSubControl(kGuardRankGuardGold);
  guard_silver_ = FindSubControl(kGuardRankGuardSilver);
  guard_bronze_ = FindSubControl(kGuardRankGuardBronze);
}

void GuardRankItem::SetGuardRank(const GuardRankModel& entry, int rank) {
  entry_ = entry;
  // The rank comes from the caller, not from the entry, and is shown unchanged.
  if (number_) number_->SetText(std::to_wstring(rank));
  if (head_image_) {
    const std::wstring path =
        GetHttpResourcePath(HttpResourceType(kGuardRankAvatarResource), entry.user_token, ThumbUrl40(entry.avatar));
    // Set even when the path is empty, so a reused row does not keep the former entry's path.
    head_image_->SetBkImage(path);
  }
  if (name_) name_->SetUTF8Text(entry.nickname);
  if (guard_detail_) guard_detail_->SetUTF8Text(entry.time_diff);
  // The three levels are tested independently, so a user holding bronze and gold shows both
  // badges.
  if (guard_bronze_) guard_bronze_->SetVisible(GuardLevels::Held(entry.seat_type.bronze));
  if (guard_silver_) guard_silver_->SetVisible(GuardLevels::Held(entry.seat_type.silver));
  if (guard_gold_) guard_gold_->SetVisible(GuardLevels::Held(entry.seat_type.gold));
}

void GuardRankItem::OnHttpDownload(const std::string& id, const std::wstring& path) {
  // Without the empty test, an entry that has no token would match a notice with an empty id.
  if (id == entry_.user_token && !id.empty() && head_image_) head_image_->SetBkImage(path);
}
