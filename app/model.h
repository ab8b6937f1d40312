// A mesh loaded from a .x file with its materials and textures; scene objects draw it subset by
// subset.
#pragma once

#include "zentu/d3d8.h"
#include "zentu/d3dx_mesh.h"

namespace zentu {

// The text a model throws when its mesh cannot be loaded (the file name is not added).
inline const char* const kModelLoadErrorText = "Error while loading .x file ";

class Model {
 public:
  // Loads `fileName` (relative to the working directory). Throws kModelLoadErrorText, after
  // saying on stderr which file and why, when the mesh cannot be loaded.
  Model(IDirect3DDevice8* device, const char* fileName);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  ID3DXBuffer* materialsBuffer = nullptr;
  D3DMATERIAL8* materials = nullptr;       // ambient replaced by diffuse
  DWORD materialCount = 0;                 // also the number of subsets drawn
  IDirect3DTexture8** textures = nullptr;  // null where the material has no usable texture
  ID3DXMesh* mesh = nullptr;
  IDirect3DDevice8* device;  // not owned
};

}  // namespace zentu
