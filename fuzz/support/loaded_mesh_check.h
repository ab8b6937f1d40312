// What every mesh handed out by a loader must satisfy, however odd its file: indices below the
// vertex count, attribute ids below the material count, adjacency entries in range and paired.
#pragma once

#include "zentu/d3dx_mesh.h"

namespace zentu::fuzz {

// Aborts when `mesh` breaks one of the rules; `adjacency` (three entries per face) may be null.
void CheckLoadedMesh(ID3DXMesh* mesh, const DWORD* adjacency, DWORD numMaterials);
// Aborts unless every entry of `adjacency` (three per face) is a face or 0xFFFFFFFF and every
// pair of faces names each other as often from both sides.
void CheckAdjacency(const DWORD* adjacency, DWORD faces);

}  // namespace zentu::fuzz
