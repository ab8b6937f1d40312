// Headless graphics devices for the fuzz targets, one per profile, made on first use and kept for
// the life of the process (a device per input would cost more than the input).
#pragma once

#include <cstddef>
#include <string_view>

#include "zentu/d3d8.h"

namespace zentu::fuzz {

// The device of the named profile, or null when it cannot be made. Borrowed: never released.
IDirect3DDevice8* HeadlessDevice(std::string_view profile = "default");

// The reference-counted objects alive now (devices included), for a leak check around one input.
std::size_t LiveDeviceObjects();
// Unbinds what drawing left bound to `device` (stream 0 and the indices hold references) and checks
// that the live objects are back to `before`.
void CheckDeviceObjectsBackTo(IDirect3DDevice8* device, std::size_t before);

}  // namespace zentu::fuzz
