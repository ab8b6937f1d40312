// Converts one image file: loads it as a texture on a resource-only device and saves it in the file
// type its output name asks for.
#pragma once

#include <string>

#include "tools/tex/convert_options.h"
#include "zentu/d3d8.h"

namespace zentu::tex {

// "" when `out` was written, else one line saying why not. A failed save leaves `out` as it was.
std::string ConvertFile(IDirect3DDevice8* device, const std::string& in, const std::string& out,
                        const ConvertOptions& options);

}  // namespace zentu::tex
