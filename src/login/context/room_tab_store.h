// The lobby's list of room tabs (the room templates as tabs), in the order the service gave
// them. The tab reply replaces the list on the HTTP transport's thread while the lobby reads
// it on the UI thread, so the list sits behind a lock and readers get a copy.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "login/records/room_tab.h"

class RoomTabStore {
 public:
  static RoomTabStore* GetInstance();

  RoomTabStore(const RoomTabStore&) = delete;
  RoomTabStore& operator=(const RoomTabStore&) = delete;

  void SetRoomTabs(std::vector<RoomTab> tabs);
  std::vector<RoomTab> GetRoomTabs() const;

 private:
  RoomTabStore() = default;

  mutable std::mutex lock_;
  std::vector<RoomTab> tabs_;
};

// Turns a tab title into the room-list query. For the first stored tab whose name equals
// `title`: "热门" gives type "hot", "收藏" gives type "collect", any other gives the empty type
// and the tab's template id. `templet_id` is always emptied first; with no matching tab
// `type` keeps what the caller put there.
void LookupRoomTab(const std::wstring& title, std::string& type, std::string& templet_id);
