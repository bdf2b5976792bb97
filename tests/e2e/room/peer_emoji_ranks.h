// room_peer's emoji and rank side: the window's emoji choice and its panel, the rank page, and
// what "state" reports of them.
#pragma once

#include <json/value.h>

#include <sstream>
#include <string>

class RuzeRazoForm;

namespace room_peer {

// Runs one of the commands below; false when `command` is none of them.
//   emoji ID           the window's choice of the room emoji ID, as its panel hands it on
//                      (the unlock toast, the purchase box, or a request)      -> emoji_chosen
//   emoji_panel show|escape   the face button selected (the panel shows), or Escape in the
//                      panel (it is destroyed)                                 -> emoji_panel
//   ranks              the rank page selected (each list asked for, at most every 10 s)
bool HandleEmojiRankCommand(const std::string& command, std::istringstream& in);

// Adds "ranks" {"richer": [rows], "charm": [rows]}, each row {"token", "money"} as drawn, the
// own user's top marks "charm_top" and "richer_top", "emoji_panel" {"open", "visible", "tiles"}
// and "emoji_bought" (the allowance's bought emoji ids) to the state fields.
void AddEmojiRankState(RuzeRazoForm& form, Json::Value& fields);

}  // namespace room_peer
