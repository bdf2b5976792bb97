/*
 * Reads the lobby's tabs through a static table of keys and members; numbers such as orderNo stay
 * text and are not used to sort.
 */
#include "login/records/room_tab.h"

#include "common/json/json_fields.h"

RoomTab::RoomTab(const Json::Value& object) {
  static const JsonTextField<RoomTab> kFields[] = {
      {"id", &RoomTab::id},
      {"templateId", &RoomTab::templateId},
      {"templateName", &RoomTab::templateName},
      {"orderNo", &RoomTab::orderNo},
  };
  ReadJsonTextFields(object, kFields, *this);
}

std::vector<RoomTab> ParseRoomTabList(const Json::Value& list) {
  return ReadJsonRecordList<RoomTab>(list);
}
