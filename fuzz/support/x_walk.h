// Reads a .x file from memory with the mesh loader's templates and walks every object, its data,
// children and references, so the reader parses and hands out all it holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentu::fuzz {

void WalkXFile(const uint8_t* bytes, size_t size);

}  // namespace zentu::fuzz
