// The lobby's current-room box, as the room session drives it. The lobby implements it and
// registers itself (RuzeRazoManager::SetCurrentRoomBox); the session never includes the lobby.
// Called on the UI thread only.
#pragma once

#include <string>

class CurrentRoomBox {
 public:
  // Shows the box with the room's title.
  virtual void ShowCurrentRoom(const std::wstring& room_title) = 0;
  virtual void HideCurrentRoom() = 0;

 protected:
  ~CurrentRoomBox() = default;
};
