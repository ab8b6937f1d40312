// Loading a model: the mesh with its materials, a texture attempt for every material, and normals
// recomputed. A load failure says on stderr which file and why before the demo's text is thrown.
#include "app/model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3d8/device_control.h"
#include "platform/system/refusal.h"
#include "zentu/d3dx_tex.h"

namespace zentu {
namespace {

std::string LoadFailureReason(const char* fileName, HRESULT hr) {
  if (FILE* f = std::fopen(fileName, "rb")) {
    std::fclose(f);
  } else {
    return std::strerror(errno);
  }
  std::string reason = resultName(hr);
  if (LastRefusal() != Refusal::None) reason += std::string(" (") + RefusalText(LastRefusal()) + ")";
  return reason;
}

}  // namespace

Model::Model(IDirect3DDevice8* device, const char* fileName) : device(device) {
  ClearLastRefusal();
  HRESULT hr = D3DXLoadMeshFromX(const_cast<char*>(fileName), D3DXMESH_SYSTEMMEM, device, nullptr,
                                 &materialsBuffer, &materialCount, &mesh);
  if (FAILED(hr)) {
    std::fprintf(stderr, "zentu-demo: cannot load %s: %s\n", fileName,
                 LoadFailureReason(fileName, hr).c_str());
    throw kModelLoadErrorText;
  }
  const auto* records = static_cast<const D3DXMATERIAL*>(materialsBuffer->GetBufferPointer());
  // Both arrays exist also for no materials, so drawing and destruction need no special case.
  materials = new D3DMATERIAL8[materialCount == 0 ? 1 : materialCount];
  textures = new IDirect3DTexture8*[materialCount == 0 ? 1 : materialCount];
  for (DWORD i = 0; i < materialCount; ++i) {
    materials[i] = records[i].MatD3D;
    materials[i].Ambient = materials[i].Diffuse;
    // Tried for every material, also one that names no file: that attempt simply fails.
    if (FAILED(D3DXCreateTextureFromFileA(device, records[i].pTextureFilename, &textures[i])))
      textures[i] = nullptr;
  }
  D3DXComputeNormals(mesh, nullptr);
}

Model::~Model() {
  for (DWORD i = 0; i < materialCount; ++i)
    if (textures[i]) textures[i]->Release();
  delete[] textures;
  delete[] materials;
  if (mesh) mesh->Release();
  if (materialsBuffer) materialsBuffer->Release();
}

}  // namespace zentu
