// Headless graphics devices for the fuzz targets, one per profile, made on first use and kept for
// the life of the process (a device per input would cost more than the input).
#pragma once

#include <string_view>

#include "zentu/d3d8.h"

namespace zentu::fuzz {

// The device of the named profile, or null when it cannot be made.
IDirect3DDevice8* HeadlessDevice(std::string_view profile);

}  // namespace zentu::fuzz
