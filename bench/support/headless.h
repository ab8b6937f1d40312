// The headless graphics device of the default profile for benchmarks (vertex cache 24, magic number 8),
// made on first use and kept for the life of the process; the process stops when it cannot be made.
#pragma once

#include "zentu/d3d8.h"

namespace zentu::bench {

// Borrowed: the caller neither AddRefs nor releases it.
IDirect3DDevice8* HeadlessDevice();

}  // namespace zentu::bench
