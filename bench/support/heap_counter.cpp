// Global allocation functions that count allocations, bytes held and the peak of bytes held. Each
// block carries its size in a 16-byte header, which keeps the memory aligned as malloc's is.
#include "bench/support/heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<size_t> gHeapNow{0}, gHeapPeak{0};

}  // namespace

namespace zentu::bench {

uint64_t HeapAllocations() {
  return gAllocations.load();
}
size_t HeapBytesNow() {
  return gHeapNow.load();
}
size_t HeapMarkPeak() {
  const size_t now = gHeapNow.load();
  gHeapPeak = now;
  return now;
}
size_t HeapPeak() {
  return gHeapPeak.load();
}

}  // namespace zentu::bench

void* operator new(size_t size) {
  size_t* p = static_cast<size_t*>(std::malloc(size + 16));
  if (!p) throw std::bad_alloc();
  *p = size;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const size_t now = gHeapNow += size;
  size_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<char*>(p) + 16;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new[](size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  size_t* base = reinterpret_cast<size_t*>(static_cast<char*>(p) - 16);
  gHeapNow -= *base;
  std::free(base);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}
