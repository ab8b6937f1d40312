/*
 * Checks a loaded mesh: each index, widened from 16 or 32 bits, must be below the vertex count.
 * Each attribute id must be below the material count, or 0 when there are no materials. When
 * adjacency is given, each entry must be a face or 0xFFFFFFFF, and pairs must name each other
 * symmetrically.
 */
#include "fuzz/support/loaded_mesh_check.h"

#include <algorithm>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"

namespace zentu::fuzz {

void CheckLoadedMesh(ID3DXMesh* mesh, const DWORD* adjacency, DWORD numMaterials) {
  const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
  std::vector<DWORD> indices(size_t(faces) * 3);
  BYTE* ib = nullptr;
  Check(SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib)));
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = (mesh->GetOptions() & D3DXMESH_32BIT) ? reinterpret_cast<const DWORD*>(ib)[i]
                                                       : reinterpret_cast<const WORD*>(ib)[i];
  mesh->UnlockIndexBuffer();
  for (DWORD i : indices) Check(i < vertices);
  DWORD* attributes = nullptr;
  Check(SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes)));
  const bool attributesInRange = std::all_of(attributes, attributes + faces,
                                             [&](DWORD a) { return a < std::max<DWORD>(numMaterials, 1); });
  mesh->UnlockAttributeBuffer();
  Check(attributesInRange);
  if (adjacency) CheckAdjacency(adjacency, faces);
}

void CheckAdjacency(const DWORD* adjacency, DWORD faces) {
  for (DWORD f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k) {
      const DWORD g = adjacency[3 * size_t(f) + k];
      if (g == 0xFFFFFFFF) continue;
      Check(g < faces);
      const DWORD* back = adjacency + 3 * size_t(g);
      const DWORD* own = adjacency + 3 * size_t(f);
      // Counting both sides handles faces sharing two edges: if f names g twice, g must name f
      // twice.
      Check(std::count(back, back + 3, f) == std::count(own, own + 3, g));
    }
}

}  // namespace zentu::fuzz
