#include "ruzerazo/session/room_window_link.h"

#include <atomic>
#include <mutex>

#include "ruzerazo/session/ruzerazo_callback.h"

namespace {

// One lock for the three parts: a delivery holds it while it calls the window, the window's
// detach takes it, so the detach waits for the delivery.
std::recursive_mutex& LinkLock() {
  static std::recursive_mutex lock;
  return lock;
}

RoomWindowParts& Attached() {
  static RoomWindowParts parts;
  return parts;
}

std::atomic<bool> g_in_room{false};

template <typename T>
bool WithPart(T* RoomWindowParts::*member, const std::function<void(T&)>& fn) {
  std::lock_guard guard(LinkLock());
  T* part = Attached().*member;
  if (!part) return false;
  fn(*part);
  return true;
}

}  // namespace

void AttachRoomWindow(const RoomWindowParts& parts) {
  std::lock_guard guard(LinkLock());
  Attached() = parts;
}

void DetachRoomWindow(const RoomWindowParts& parts) {
  std::lock_guard guard(LinkLock());
  RoomWindowParts& attached = Attached();
  if (parts.room && attached.room == parts.room) attached.room = nullptr;
  if (parts.open && attached.open == parts.open) attached.open = nullptr;
  if (parts.port && attached.port == parts.port) attached.port = nullptr;
}

bool HasRoomWindow() {
  std::lock_guard guard(LinkLock());
  return Attached().room != nullptr || Attached().open != nullptr || Attached().port != nullptr;
}

bool WithRoomCallback(const std::function<void(IRuzeRazoCallback&)>& fn) {
  return WithPart(&RoomWindowParts::room, fn);
}

bool WithOpenCallback(const std::function<void(IOpenRuzeRazoCallback&)>& fn) {
  return WithPart(&RoomWindowParts::open, fn);
}

bool WithRoomWindowPort(const std::function<void(RoomWindowPort&)>& fn) {
  return WithPart(&RoomWindowParts::port, fn);
}

bool InRoomFlag() { return g_in_room.load(); }
void SetInRoomFlag(bool in_room) { g_in_room.store(in_room); }

IRuzeRazoCallback::~IRuzeRazoCallback() { DetachRoomWindow({.room = this}); }
IOpenRuzeRazoCallback::~IOpenRuzeRazoCallback() { DetachRoomWindow({.open = this}); }
