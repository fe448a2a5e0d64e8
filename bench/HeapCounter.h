#pragma once
// Counts every heap allocation made through operator new in the benchmark
// program that includes it, so a benchmark can report allocations per frame
// or per step. Include it in exactly one source file of a program: it
// replaces the global operator new and delete.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qm::bench {

inline std::atomic<int64_t> heapAllocations{0};

// Allocations so far; subtract two readings for the count between them.
inline int64_t HeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }

inline void* CountedAlloc(std::size_t n) noexcept {
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}

// Out of line, so that the compiler never sees free() of a pointer that came
// from operator new (GCC's mismatched-new-delete check, at -O2 and above).
[[gnu::noinline]] inline void CountedFree(void* p) noexcept { std::free(p); }

}  // namespace qm::bench

void* operator new(std::size_t n) {
  if (void* p = qm::bench::CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = qm::bench::CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return qm::bench::CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return qm::bench::CountedAlloc(n); }
void operator delete(void* p) noexcept { qm::bench::CountedFree(p); }
void operator delete[](void* p) noexcept { qm::bench::CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { qm::bench::CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { qm::bench::CountedFree(p); }
