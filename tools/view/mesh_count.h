// Counting the Mesh objects of a .x file.
#pragma once

#include <string>

#include "zentu/d3d8.h"

namespace zentu {

// The Mesh objects the mesh loader reads from `path` (at the top level and inside frames, however
// deep). Zero when the file cannot be read.
DWORD CountMeshObjects(const std::string& path);

}  // namespace zentu
