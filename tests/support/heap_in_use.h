// Bytes glibc's heap has handed out and not had back, mapped blocks included. Meaningless under the
// sanitizers, whose allocator keeps its own books: tests that weigh memory skip there.
#pragma once

#include <malloc.h>

#include <cstddef>

inline std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
