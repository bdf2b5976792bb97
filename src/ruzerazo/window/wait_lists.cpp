/*
 * Sorts waiting room members into three lists by rules that depend on the room template.
 * ApplyTemplate picks the rules and labels the tabs, and it has to run before members are added,
 * since Add asks ListFor under the current template. Add and Remove together keep a token in one
 * list at most, and they report the list index so the caller can redraw just that list.
 */
#include "ruzerazo/window/wait_lists.h"

#include <algorithm>
#include <string>


namespace {

struct Tab {
  const char* title;  // null: the list keeps its title and type
  const char* seat_type;
};

std::array<Tab, kWaitListCount> TabsOf(int room_template) {
  switch (room_template) {
    case 1:
      return {{{"老板列表", "4"}, {"大神列表", "5"}, {"试音记录", "5"}}};
    case 2:
      return {{{"男神列表", "6"}, {"女神列表", "7"}, {nullptr, nullptr}}};
    case 4:
      return {{{"黄金守护", "1"}, {"白银守护", "2"}, {"青铜守护", "3"}}};
    default:
      return {{{"用户列表", "0"}, {nullptr, nullptr}, {nullptr, nullptr}}};
  }
}

}  // namespace

void WaitLists::ApplyTemplate(int room_template) {
  template_ = room_template;
  const auto tabs = TabsOf(room_template);
  for (int i = 0; i < kWaitListCount; ++i) {
    if (!tabs[i].title) continue;
    lists_[i].title = tabs[i].title;
    lists_[i].seat_type = tabs[i].seat_type;
  }
}

std::optional<int> WaitLists::ListFor(const RoomMember& member) const {
  switch (template_) {
    case 1:
      // Every seat type but 4 lands in list 1, so no member is sent to list 2 under this template.
      return member.seat_type == 4 ? 0 : 1;
    case 2:
      return member.IsMale() ? 0 : 1;
    case 4:
      // Seat types 1 to 3 map to indexes 0 to 2: type 3 goes to list 2, type 4 to none.
      if (member.seat_type >= 1 && member.seat_type <= 3) return member.seat_type - 1;
      return std::nullopt;
    default:
      return 0;
  }
}

std::optional<int> WaitLists::Add(const RoomMember& member) {
  if (member.token.empty()) return std::nullopt;
  // Runs before the list is chosen, so a member whom no list takes now still loses his old row.
  Remove(member.token);
  const auto index = ListFor(member);
  if (index) lists_[*index].members.push_back(member);
  return index;
}

std::optional<int> WaitLists::Remove(const std::string& token) {
  if (token.empty()) return std::nullopt;
  for (int i = 0; i < kWaitListCount; ++i) {
    auto& members = lists_[i].members;
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&](const RoomMember& m) { return m.token == token; });
    if (it != members.end()) {
      members.erase(it);
      // Stopping at the first match is enough, because Add never leaves a second row of a token.
      return i;
    }
  }
  return std::nullopt;
}

std::vector<int> WaitLists::ClearSeatType(const std::string& seat_type) {
  std::vector<int> cleared;
  for (int i = 0; i < kWaitListCount; ++i) {
    auto& list = lists_[i];
    // Lists may share a seat type: in template 1, "5" empties lists 1 and 2 and returns {1, 2}.
    // Lists without a type never match.
    if (list.seat_type.empty() || list.seat_type != seat_type) continue;
    list.members.clear();
    cleared.push_back(i);
  }
  return cleared;
}

void WaitLists::ClearAll() {
  for (auto& list : lists_) list.members.clear();
}

bool WaitLists::Contains(const std::string& token) const {
  if (token.empty()) return false;
  return std::any_of(lists_.begin(), lists_.end(), [&](const List& list) {
    return std::any_of(list.members.begin(), list.members.end(),
                       [&](const RoomMember& m) { return m.token == token; });
  });
}

std::string WaitLists::Head(int list) const {
  const auto& l = lists_.at(list);
  if (l.members.empty()) return l.title;
  return l.title + "(" + std::to_string(l.members.size()) + ")";
}
