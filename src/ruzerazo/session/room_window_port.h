// What the room session asks of the room window above it. The window implements it and
// attaches it with its callbacks (room_window_link.h); the session never includes the window.
#pragma once

#include <string>

class RoomWindowPort {
 public:
  // ---- Any thread, under the link's lock: read plain values only, never block on the UI.
  // The token on the host seat, "" when the seat is free.
  virtual std::string GetHostToken() = 0;
  // A guest seat holds the token.
  virtual bool IsOnSeat(const std::string& token) = 0;

  // ---- UI thread.
  // The speaking mark of the seat of this Agora user number (the own number for the local
  // user), shown for 2 s.
  virtual void ShowSpeakingByUid(unsigned uid) = 0;
  virtual void ShowSpeakingByToken(const std::string& token) = 0;
  // The admin list changed: owner-only controls and admin marks of the member rows.
  virtual void RefreshAdminMarks() = 0;
  // Requests the room state; true also queries the seated members the cache lacks.
  virtual void FetchRoomInfo(bool fetch_missing_members) = 0;
  // Queues a tip row (UTF-8) in the room's message lists.
  virtual void QueueTip(const std::string& text) = 0;

 protected:
  ~RoomWindowPort() = default;
};
