// Writing a device's back buffer as a PNG file.
#pragma once

#include <string>

#include "zentu/d3d8.h"

namespace zentu {

// Writes the back buffer (which must be lockable, A8R8G8B8 or X8R8G8B8) as an 8-bit RGB PNG file;
// the alpha channel is left out. Returns false with the reason in `error`.
bool WriteBackBufferPng(IDirect3DDevice8* device, const std::string& path, std::string* error);

}  // namespace zentu
