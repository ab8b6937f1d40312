// The .x mesh loader on arbitrary bytes: every input loads or fails with nothing handed out, never
// touching memory outside what it was given, and leaves no object alive. A loaded mesh is checked
// (indices, attribute ids, adjacency), drawn subset by subset and its materials walked.
#include <cstdint>
#include <vector>

#include "fuzz/support/load_x_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so an over-read is seen.
  std::vector<uint8_t> bytes(data, data + size);
  zentu::fuzz::LoadXAndCheck(bytes.data(), bytes.size());
  return 0;
}
