// A .x model as the viewer shows it: one mesh with normals, its materials, a texture per material
// where one could be found, and what the loading found out on the way.
#pragma once

#include <string>
#include <vector>

#include "d3dx/core/ref.h"
#include "zentu/d3dx.h"

namespace zentu {

// What became of the texture file a material names.
struct TextureLookup {
  enum class Outcome { kNone, kLoaded, kMissing, kUnreadable };
  std::string name;  // as written in the file
  std::string path;  // the file used (kLoaded, kUnreadable)
  std::string why;   // kUnreadable: the reason
  Outcome outcome = Outcome::kNone;
};

class LoadedModel {
 public:
  LoadedModel() = default;
  ~LoadedModel();
  LoadedModel(const LoadedModel&) = delete;
  LoadedModel& operator=(const LoadedModel&) = delete;

  // Loads `path` on `device`. False with the reason in *reason when the mesh cannot be loaded; a
  // texture that cannot be had only shows in `lookups`.
  bool Load(IDirect3DDevice8* device, const std::string& path, std::string* reason);

  Ref<ID3DXMesh> mesh;
  std::vector<D3DMATERIAL8> materials;       // one per subset; ambient follows diffuse
  std::vector<IDirect3DTexture8*> textures;  // per material, null for none; one reference each
  std::vector<TextureLookup> lookups;        // per material
  DWORD meshObjects = 0;                     // Mesh objects in the file
  D3DXVECTOR3 centre{0, 0, 0};               // the bounding sphere, as D3DXComputeBoundingSphere gives it
  float radius = 0;
  // What the camera frames: the middle of the bounding box, and a radius from there that still
  // holds every vertex (a mean-centred sphere sits off to the side of a lopsided model).
  D3DXVECTOR3 frameCentre{0, 0, 0};
  float frameRadius = 0;
  double loadSeconds = 0;  // mesh and textures
};

// The places a texture named `name` in a model at `modelPath` is looked for, in order: the model's
// folder, then the working directory (each also with backslashes read as folder separators).
std::vector<std::string> TextureCandidates(const std::string& modelPath, const std::string& name);

// Why a model file did not load: the system's reason when it cannot be opened, else the result
// code with the library's named refusal.
std::string LoadFailureReason(const std::string& path, HRESULT hr);

}  // namespace zentu
