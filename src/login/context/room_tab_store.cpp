/*
 * Keeps the lobby's tabs and turns a tab title into a room-list query. LookupRoomTab walks the
 * copy that GetRoomTabs returns, so the lock is free while names are converted and compared.
 */
#include "login/context/room_tab_store.h"

#include <utility>

#include "platform/base/string_util.h"

namespace {

// Tabs the service names this way stand for queries of their own, not for a template.
constexpr wchar_t kHotTabName[] = L"热门";
constexpr wchar_t kCollectTabName[] = L"收藏";
constexpr char kHotListType[] = "hot";
constexpr char kCollectListType[] = "collect";

}  // namespace

RoomTabStore* RoomTabStore::GetInstance() {
  static RoomTabStore instance;
  return &instance;
}

void RoomTabStore::SetRoomTabs(std::vector<RoomTab> tabs) {
  std::lock_guard<std::mutex> guard(lock_);
  tabs_.swap(tabs);
}

std::vector<RoomTab> RoomTabStore::GetRoomTabs() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tabs_;
}

void LookupRoomTab(const std::wstring& title, std::string& type, std::string& templet_id) {
  templet_id.clear();
  for (const RoomTab& tab : RoomTabStore::GetInstance()->GetRoomTabs()) {
    const std::wstring name = nbase::UTF8ToWide(tab.templateName);
    if (name != title) continue;
    // The special names count only when a stored tab carries them: with no such tab, even the
    // title "热门" leaves `type` untouched.
    if (name == kHotTabName) {
      type = kHotListType;
    } else if (name == kCollectTabName) {
      type = kCollectListType;
    } else {
      type.clear();
      templet_id = tab.templateId;
    }
    return;
  }
}
