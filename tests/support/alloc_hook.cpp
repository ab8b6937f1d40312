// The allocation hook: malloc and its kin defined in the program itself take the place of the C
// library's for every library loaded (they forward to the C library's own entry points), so even
// allocations inside libpng, libjpeg and zlib are counted and can fail. Under the sanitizers, which
// own malloc, only the C++ allocation functions are replaced.
#include "tests/support/alloc_hook.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENTU_HOOK_MALLOC 0
#else
#define ZENTU_HOOK_MALLOC 1
#endif

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFailAt{0};  // the allocation count that fails; 0: none
std::atomic<bool> gFailed{false};
std::atomic<size_t> gHeld{0};

// Counts one allocation; false when it is the one to fail.
bool Admit() {
  const uint64_t n = ++gAllocations;
  if (n != gFailAt.load(std::memory_order_relaxed)) return true;
  gFailed = true;
  return false;
}

void* Held(void* p) {
  if (p) gHeld += malloc_usable_size(p);
  return p;
}

void Release(void* p) {
  if (p) gHeld -= malloc_usable_size(p);
}

}  // namespace

namespace zentu::test {

uint64_t HeapAllocations() {
  return gAllocations.load();
}
size_t HeapBytesHeld() {
  return gHeld.load();
}
void FailAllocation(uint64_t n) {
  if (n) gFailed = false;  // kept after disarming, so the caller can still ask
  gFailAt = n ? gAllocations.load() + n : 0;
}
bool AllocationFailed() {
  return gFailed.load();
}
bool HookSeesMalloc() {
  return ZENTU_HOOK_MALLOC != 0;
}

}  // namespace zentu::test

#if ZENTU_HOOK_MALLOC

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  if (!Admit()) {
    errno = ENOMEM;
    return nullptr;
  }
  return Held(__libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
  if (!Admit()) {
    errno = ENOMEM;
    return nullptr;
  }
  return Held(__libc_calloc(count, size));
}
void* realloc(void* p, size_t size) {
  if (!p) return malloc(size);
  if (size == 0) {
    Release(p);
    __libc_free(p);
    return nullptr;
  }
  if (!Admit()) {
    errno = ENOMEM;
    return nullptr;
  }
  const size_t before = malloc_usable_size(p);
  void* q = __libc_realloc(p, size);
  if (q) {
    gHeld -= before;
    Held(q);
  }
  return q;
}
void* memalign(size_t alignment, size_t size) {
  if (!Admit()) {
    errno = ENOMEM;
    return nullptr;
  }
  return Held(__libc_memalign(alignment, size));
}
void* aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) {
  return memalign(4096, size);
}
void free(void* p) {
  Release(p);
  __libc_free(p);
}
}  // extern "C"

#else  // the sanitizers own malloc: count the C++ allocations only

void* operator new(size_t size) {
  if (!Admit()) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return Held(p);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (!Admit()) return nullptr;
  return Held(std::malloc(size ? size : 1));
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new[](size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void operator delete(void* p) noexcept {
  Release(p);
  std::free(p);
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

#endif
