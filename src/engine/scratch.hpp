#pragma once

// Working lists a thread keeps from one call to the next. A solve that grew
// fresh lists every time would hand their memory back to the system when
// they are freed, and the next solve would fault the same pages in again;
// reused lists keep their storage instead.

#include <cstddef>
#include <vector>

namespace marvane::scratch {

/// The most a thread keeps of one working list after a call (bytes): a list
/// grown beyond it by one very long run is released rather than held for
/// the thread's life.
inline constexpr std::size_t kKeptBytes = std::size_t{1} << 20;

/// Empties a working list for the next call, keeping its storage unless it
/// has grown beyond kKeptBytes.
template <class T>
void recycle(std::vector<T>& list) {
  if (list.capacity() * sizeof(T) > kKeptBytes) {
    std::vector<T>().swap(list);
  } else {
    list.clear();
  }
}

}  // namespace marvane::scratch
