#include "app/StackRoom.h"

#include <pthread.h>

#include <cstdint>

namespace {

// The lowest address of the thread's stack (it grows down), found once per
// thread; 1 where it cannot be told.
uintptr_t StackLimit() {
  thread_local uintptr_t limit = 0;
  if (limit != 0) return limit;
  limit = 1;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return limit;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &base, &size) == 0 && base) limit = reinterpret_cast<uintptr_t>(base);
  pthread_attr_destroy(&attr);
  return limit;
}

}  // namespace

size_t StackRoomLeft() {
  const uintptr_t limit = StackLimit();
  // The frame itself, not a local: a sanitizer may keep locals elsewhere.
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (limit == 1) return SIZE_MAX;
  return here > limit ? here - limit : 0;
}
