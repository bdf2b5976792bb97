// A process-wide object that is built on first use and never destroyed, for objects that other
// threads may still use while static objects are torn down at exit (the thread registry, the
// log writer):
//   static nbase::NoDestructor<Registry> registry;
#pragma once

#include <new>
#include <utility>

namespace nbase {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  ~NoDestructor() = default;  // the object inside is left alone on purpose
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  T& operator*() { return *get(); }
  T* operator->() { return get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace nbase
