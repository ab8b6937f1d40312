// D3DXLoadMeshFromXInMemory on a file: it loads, and what it hands out is sound, or it fails with
// nothing handed out; either way no object stays alive.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentu::fuzz {

void LoadXAndCheck(const uint8_t* bytes, size_t size);

}  // namespace zentu::fuzz
