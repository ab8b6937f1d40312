// Fuzz target of the .x reader: opens the input with the mesh loader's templates and walks every
// object, its data, children and references.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/x_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 24)) return 0;
  // A copy of exactly the input's size, so any over-read shows.
  std::vector<uint8_t> copy(bytes, bytes + size);
  zentu::fuzz::WalkXFile(copy.data(), copy.size());
  return 0;
}
