#include "ruzerazo/session/room_window_link.h"

#include <atomic>
#include <mutex>

#include "app/threads.h"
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

// Only the UI thread attaches and detaches, so a call made there needs the lock only to read
// the pointer; holding it through the call would make a window that closes from inside the
// call wait (through its timers' flags) on another thread that waits for this lock.
template <typename T>
bool WithPart(T* RoomWindowParts::*member, const std::function<void(T&)>& fn) {
  if (nbase::ThreadManager::QueryThreadId() == kThreadUI) {
    T* part = nullptr;
    {
      std::lock_guard guard(LinkLock());
      part = Attached().*member;
    }
    if (!part) return false;
    fn(*part);
    return true;
  }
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
