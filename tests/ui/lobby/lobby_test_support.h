// Shared pieces of the lobby's window tests: a logged-in account, a lobby window whose own
// requests fail at once (the service address refuses connections), the toasts it shows, and
// replies as the service would write them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "lobby/main_form.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/window/window.h"

namespace lobby_test {

// The account the lobby shows.
inline constexpr char kToken[] = "owner-token";

// Sets the logged-in account, points the transport at a closed port and records toasts.
void StartLobbyEnvironment();
void StopLobbyEnvironment();

// The toasts shown since the last call. Requests of earlier windows may still fail meanwhile
// and add "服务器连接失败"; check with Contains.
std::vector<std::wstring> TakeToasts();
// True when `toasts` holds `expected` one after the other (other toasts may stand around).
bool Contains(const std::vector<std::wstring>& toasts, const std::vector<std::wstring>& expected);

// Opens a new lobby window. Earlier ones stay (hidden): closing a lobby takes the logout road,
// which ends the window registry for the whole test program.
MainForm* OpenLobby();

template <typename T = ui::Control>
T* Find(MainForm* form, const wchar_t* name) {
  return dynamic_cast<T*>(form->FindControl(name));
}

// {"code":"8000","result":result}
std::string OkReply(const Json::Value& result);
// A room as the room-list reply carries it.
Json::Value RoomJson(const std::string& room_id, const std::string& title, int templet,
                     const std::string& chat_room_id, const std::string& password = "");
Json::Value TabJson(const std::string& name, const std::string& template_id);

// Gives the window a tab reply and waits for the tabs it builds (none when nothing is built).
void DeliverTabs(MainForm* form, const std::string& reply);
// Gives the window a list reply for the named tab's list and waits for it to be handled.
void DeliverList(MainForm* form, const std::wstring& tab, const std::string& reply);
// The room rows of a list box.
std::vector<class RuzeRazoListItem*> Rows(ui::ListBox* list);
// The number of tab items in "title_tag".
size_t TabCount(MainForm* form);

}  // namespace lobby_test
