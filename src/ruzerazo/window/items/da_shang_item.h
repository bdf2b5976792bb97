// DaShangItem: one row of the room's rank lists: avatar, name, gender and age, VIP level and
// what the user gave (kind 0, "贡献N钻石") or received (kind 1, "N魅力值").
//
// Creation: construct; fill from "ruzerazo/dashang_list_item.xml"; add to the list; InitControls;
// SetItem. UI thread; the avatar's download notice is brought to the UI thread, bound weakly.
#pragma once

#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/da_shang_member_item.h"

class ImageView;

namespace da_shang_item_names {
inline constexpr wchar_t kSkin[] = L"ruzerazo/dashang_list_item.xml";
inline constexpr wchar_t kMoney[] = L"money";
inline constexpr int kKindContribution = 0;
inline constexpr int kKindCharm = 1;
}  // namespace da_shang_item_names

// The row's amount text: kind 0 "贡献" + money + "钻石", kind 1 money + "魅力值".
std::wstring DaShangMoneyText(const std::string& money, int kind);

class DaShangItem : public ui::ListContainerElement {
 public:
  DaShangItem() = default;
  ~DaShangItem() override;

  virtual void InitControls();
  virtual void SetItem(const DaShangMemberItem& item, int kind);

  const DaShangMemberItem& item() const { return item_; }

 private:
  void OnAvatarReady(const std::string& id, const std::wstring& path);

  DaShangMemberItem item_;
  std::vector<nbase::StdClosure> download_unregisters_;
  ImageView* iv_avatar_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Box* hbox_age_gender_ = nullptr;
  ui::Control* gender_ = nullptr;
  ui::Label* age_ = nullptr;
  ui::Control* vip_ = nullptr;
  ui::Label* money_ = nullptr;
};
