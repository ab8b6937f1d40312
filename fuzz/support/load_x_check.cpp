/*
 * Loads an X file from memory into a system-memory mesh on the default headless device. On
 * success, the mesh, adjacency and materials are checked and up to 16 subsets drawn. On failure,
 * every output must stay null with a material count of zero. Either way, no X-file, mesh or buffer
 * object may stay live, and the device's object count must return to where it began.
 */
#include "fuzz/support/load_x_check.h"

#include <cstring>

#include "d3dx/mesh/mesh_internal.h"
#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/headless.h"
#include "fuzz/support/loaded_mesh_check.h"
#include "platform/xfile/xfile_internal.h"

namespace zentu::fuzz {
namespace {

void Exercise(ID3DXMesh* mesh, ID3DXBuffer* adjacency, ID3DXBuffer* materials, DWORD numMaterials) {
  const DWORD faces = mesh->GetNumFaces();
  // Twelve bytes per face: three 4-byte adjacency entries.
  Check(adjacency && adjacency->GetBufferSize() == 12 * faces);
  CheckLoadedMesh(mesh, static_cast<const DWORD*>(adjacency->GetBufferPointer()), numMaterials);
  Check(materials && numMaterials > 0 && materials->GetBufferSize() >= numMaterials * sizeof(D3DXMATERIAL));
  const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  for (DWORD i = 0; i < numMaterials; ++i)
    if (m[i].pTextureFilename) Check(std::strlen(m[i].pTextureFilename) < materials->GetBufferSize());
  // Draws at most the first 16 subsets.
  for (DWORD i = 0; i < numMaterials && i < 16; ++i) mesh->DrawSubset(i);
}

}  // namespace

void LoadXAndCheck(const uint8_t* bytes, size_t size) {
  IDirect3DDevice8* device = HeadlessDevice();
  if (!device) return;
  const size_t deviceObjects = LiveDeviceObjects();
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD numMaterials = 0;
  const HRESULT hr =
      D3DXLoadMeshFromXInMemory(size ? static_cast<const void*>(bytes) : "", DWORD(size), D3DXMESH_SYSTEMMEM,
                                device, &adjacency, &materials, &numMaterials, &mesh);
  if (SUCCEEDED(hr)) {
    Check(mesh != nullptr);
    Exercise(mesh, adjacency, materials, numMaterials);
    mesh->Release();
    adjacency->Release();
    materials->Release();
  } else {
    Check(!mesh && !adjacency && !materials && numMaterials == 0);
  }
  Check(xfile::liveObjects() == 0);
  Check(LiveObjects(TalliedKind::Mesh) == 0 && LiveObjects(TalliedKind::Buffer) == 0);
  CheckDeviceObjectsBackTo(device, deviceObjects);
}

}  // namespace zentu::fuzz
