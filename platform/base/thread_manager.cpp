#include <map>
#include <mutex>

#include "platform/base/framework_thread.h"
#include "platform/base/no_destructor.h"

namespace nbase {
namespace {

thread_local int g_thread_id = -1;

struct Registry {
  std::mutex mutex;
  std::map<int, MessageLoop*> loops;
};

Registry& GetRegistry() {
  // Never destroyed: threads may still post while static objects are torn down at exit.
  static NoDestructor<Registry> registry;
  return *registry;
}

// Posts under the registry lock so a loop cannot be unregistered and destroyed meanwhile.
// A closure that cannot be posted is destroyed after the lock is left.
template <typename PostFn>
bool PostToRegistered(int id, StdClosure& task, PostFn post) {
  Registry& registry = GetRegistry();
  std::unique_lock<std::mutex> lock(registry.mutex);
  auto it = registry.loops.find(id);
  if (it == registry.loops.end()) {
    lock.unlock();
    StdClosure dropped = std::move(task);
    return false;
  }
  post(it->second);
  return true;
}

}  // namespace

bool ThreadManager::RegisterThread(int id) {
  MessageLoop* loop = MessageLoop::current();
  if (!loop || id < 0) return false;
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto [it, inserted] = registry.loops.emplace(id, loop);
  if (!inserted && it->second != loop) return false;
  // A thread holds one id: registering under another moves it, so no entry outlives it.
  if (g_thread_id >= 0 && g_thread_id != id) registry.loops.erase(g_thread_id);
  g_thread_id = id;
  return true;
}

bool ThreadManager::UnregisterThread() {
  if (g_thread_id < 0) return false;
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.loops.erase(g_thread_id);
  g_thread_id = -1;
  return true;
}

int ThreadManager::QueryThreadId() { return g_thread_id; }

bool ThreadManager::IsThreadRegistered(int id) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.loops.count(id) > 0;
}

bool ThreadManager::PostTask(int id, StdClosure task) {
  return PostToRegistered(id, task, [&](MessageLoop* loop) { loop->PostTask(std::move(task)); });
}

bool ThreadManager::PostDelayedTask(int id, StdClosure task, int64_t delay_us) {
  return PostToRegistered(id, task, [&](MessageLoop* loop) {
    loop->PostDelayedTask(std::move(task), std::chrono::microseconds(delay_us));
  });
}

bool ThreadManager::PostRepeatedTask(int id, StdClosure task, int64_t delay_us, int times) {
  return PostRepeatedTaskImpl(id, std::move(task), delay_us, times, {});
}

bool ThreadManager::PostRepeatedTaskImpl(int id, StdClosure task, int64_t delay_us, int times,
                                         std::function<bool()> expired) {
  return PostToRegistered(id, task, [&](MessageLoop* loop) {
    loop->PostRepeatedTask(std::move(task), std::chrono::microseconds(delay_us), times,
                           std::move(expired));
  });
}

}  // namespace nbase
