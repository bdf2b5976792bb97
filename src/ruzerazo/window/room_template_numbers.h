// The numbers of the room templates and of the blind-date room's sections, as the service sends
// them in "template" and "section".
#pragma once

namespace room_template {
constexpr int kDispatchOrder = 1;
constexpr int kBlindDate = 2;
constexpr int kPlain = 3;
constexpr int kRadio = 4;
}  // namespace room_template

namespace blind_date_section {
constexpr int kPrepare = 0;
constexpr int kSelect = 1;
constexpr int kPublish = 2;
}  // namespace blind_date_section
