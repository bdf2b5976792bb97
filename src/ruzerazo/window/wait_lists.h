// The room window's three wait lists as state: which list takes a member by the template,
// his requested seat type and gender; each token in at most one list; the tab heads with
// their counts. The list widgets show what this holds. UI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ruzerazo/session/records/room_member.h"

constexpr int kWaitListCount = 3;

class WaitLists {
 public:
  struct List {
    std::string title;      // the tab title
    std::string seat_type;  // decimal seat type whose requests it takes
    std::vector<RoomMember> members;
  };

  // Sets the tab titles and seat types of a template (a list the template does not name keeps
  // its own); the members stay.
  void ApplyTemplate(int room_template);
  // The list a member goes into in the current template, or nothing (radio room, a seat type
  // without a guard level).
  std::optional<int> ListFor(const RoomMember& member) const;

  // Appends the member to his list, replacing an older row of the same token anywhere; the
  // list index, or nothing when no list takes him or his token is empty.
  std::optional<int> Add(const RoomMember& member);
  // Removes the token from the first list that holds it; that list's index, or nothing.
  std::optional<int> Remove(const std::string& token);
  // Empties every list of that seat type (decimal text); the indexes of the lists emptied.
  std::vector<int> ClearSeatType(const std::string& seat_type);
  void ClearAll();

  bool Contains(const std::string& token) const;
  // The tab head: the title, then "(" count ")" while the list has rows.
  std::string Head(int list) const;
  const List& list(int index) const { return lists_.at(index); }
  int room_template() const { return template_; }

 private:
  int template_ = 0;
  std::array<List, kWaitListCount> lists_;
};
