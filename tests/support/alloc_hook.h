// The allocation hook of the allocation-failure tests: every heap allocation of the program (the
// library's, and libpng's, libjpeg's and zlib's through malloc) is counted, the bytes held are kept,
// and one chosen allocation can be made to fail. Linked only into the programs that use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentu::test {

// Allocations made so far (failed ones included).
uint64_t HeapAllocations();
// Bytes held now.
size_t HeapBytesHeld();
// Makes the `n`th allocation from now fail (1 is the next one); 0 disarms.
void FailAllocation(uint64_t n);
// Whether the allocation chosen by FailAllocation has failed since (the call reached it).
bool AllocationFailed();
// Whether C allocations (malloc and its kin) are counted too: not under the sanitizers, which own them.
bool HookSeesMalloc();

// Fails the `n`th allocation while it lives; disarms when it goes.
class FailingAllocation {
 public:
  explicit FailingAllocation(uint64_t n) { FailAllocation(n); }
  ~FailingAllocation() { FailAllocation(0); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
};

}  // namespace zentu::test
