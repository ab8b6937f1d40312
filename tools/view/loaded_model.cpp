// Loading a model for viewing: the mesh through D3DXLoadMeshFromX (given normals when it has
// none), the bounding sphere of its vertices, and each material's texture from the model's folder
// or the working directory, every distinct file loaded once.
#include "tools/view/loaded_model.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/d3d8/device_control.h"
#include "platform/system/refusal.h"
#include "tools/view/mesh_count.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

// The error_code overload reports a missing or unreachable path as false instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string RefusalReason(HRESULT hr) {
  std::string reason = resultName(hr);
  // This only describes the failing call when LastRefusal was cleared before it, as Load does
  // before each library call.
  if (LastRefusal() != Refusal::None) reason += std::string(" (") + RefusalText(LastRefusal()) + ")";
  return reason;
}

// Loaded meshes carry normals; a mesh without them is cloned with room for them and given some.
bool EnsureNormals(IDirect3DDevice8* device, Ref<ID3DXMesh>& mesh, std::string* reason) {
  if (mesh->GetFVF() & D3DFVF_NORMAL) return true;
  Ref<ID3DXMesh> withNormals;
  HRESULT hr =
      mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, device, withNormals.Put());
  if (SUCCEEDED(hr)) hr = D3DXComputeNormals(withNormals.Get(), nullptr);
  if (FAILED(hr)) {
    *reason = "cannot give the mesh normals: " + resultName(hr);
    return false;
  }
  mesh.Reset(withNormals.Detach());
  return true;
}

bool ComputeBounds(ID3DXMesh* mesh, LoadedModel* model, std::string* reason) {
  BYTE* vertices = nullptr;
  D3DXVECTOR3 lo, hi;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  if (SUCCEEDED(hr)) {
    const DWORD n = mesh->GetNumVertices(), fvf = mesh->GetFVF();
    hr = D3DXComputeBoundingSphere(vertices, n, fvf, &model->centre, &model->radius);
    if (SUCCEEDED(hr)) hr = D3DXComputeBoundingBox(vertices, n, fvf, &lo, &hi);
    // The buffer is unlocked whether or not either computation failed, before the failure is
    // reported.
    mesh->UnlockVertexBuffer();
  }
  if (FAILED(hr)) {
    *reason = "cannot measure the mesh: " + resultName(hr);
    return false;
  }
  model->frameCentre = (lo + hi) * 0.5f;
  const D3DXVECTOR3 halfDiagonal = (hi - lo) * 0.5f, shift = model->frameCentre - model->centre;
  // Both bounds hold every vertex, so the smaller wins. For a box from (0,0,0) to (4,0,0) and a
  // sphere about (1,0,0) of radius 3, the half diagonal is 2 and radius plus shift is 3+1=4, so
  // frameRadius is 2 about (2,0,0).
  model->frameRadius = std::min(D3DXVec3Length(&halfDiagonal), model->radius + D3DXVec3Length(&shift));
  return true;
}

}  // namespace

// For model "models/car.x" and name "tex\a.png" the order is models/tex\a.png, models/tex/a.png,
// tex\a.png, tex/a.png. An absolute name is tried as it stands, once. A model with no folder gets
// only the bare names.
std::vector<std::string> TextureCandidates(const std::string& modelPath, const std::string& name) {
  std::vector<std::string> names = {name};
  std::string slashed = name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (slashed != name) names.push_back(slashed);
  std::vector<std::string> candidates;
  const fs::path folder = fs::path(modelPath).parent_path();
  for (const std::string& n : names) {
    if (fs::path(n).is_absolute()) {
      candidates.push_back(n);
      continue;
    }
    if (!folder.empty()) candidates.push_back((folder / n).string());
  }
  for (const std::string& n : names)
    if (!fs::path(n).is_absolute()) candidates.push_back(n);
  return candidates;
}

std::string LoadFailureReason(const std::string& path, HRESULT hr) {
  // Opening is tried first so that errno holds the system's reason, such as a missing file or a
  // denied read.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return std::strerror(errno);
  }
  std::error_code ec;
  // A folder that opened is named as such rather than given the library's result.
  if (fs::is_directory(path, ec)) return "a folder, not a file";
  return RefusalReason(hr);
}

LoadedModel::~LoadedModel() {
  // Each non-null entry holds its own reference, shared textures included, so each is released
  // exactly once here.
  for (IDirect3DTexture8* texture : textures)
    if (texture) texture->Release();
}

bool LoadedModel::Load(IDirect3DDevice8* device, const std::string& path, std::string* reason) {
  const auto start = std::chrono::steady_clock::now();
  // Any earlier refusal is cleared so that a failure reason names only this load's.
  ClearLastRefusal();
  Ref<ID3DXBuffer> materialsBuffer;
  DWORD count = 0;
  HRESULT hr = D3DXLoadMeshFromX(const_cast<char*>(path.c_str()), D3DXMESH_MANAGED, device, nullptr,
                                 materialsBuffer.Put(), &count, mesh.Put());
  if (FAILED(hr)) {
    *reason = LoadFailureReason(path, hr);
    return false;
  }
  if (!EnsureNormals(device, mesh, reason) || !ComputeBounds(mesh.Get(), this, reason)) return false;

  const auto* records = static_cast<const D3DXMATERIAL*>(materialsBuffer->GetBufferPointer());
  materials.resize(count);
  textures.resize(count);
  lookups.resize(count);
  std::map<std::string, size_t> firstUse;  // texture name -> the material that loaded it first
  for (DWORD i = 0; i < count; ++i) {
    materials[i] = records[i].MatD3D;
    materials[i].Ambient = materials[i].Diffuse;
    TextureLookup& lookup = lookups[i];
    // A material without a texture name keeps an empty lookup with outcome kNone and a null
    // texture.
    if (records[i].pTextureFilename == nullptr || records[i].pTextureFilename[0] == '\0') continue;
    lookup.name = records[i].pTextureFilename;
    auto seen = firstUse.find(lookup.name);
    if (seen != firstUse.end()) {
      // A repeated name copies the first lookup and shares its texture, adding a reference so the
      // destructor's releases balance.
      lookup = lookups[seen->second];
      textures[i] = textures[seen->second];
      if (textures[i]) textures[i]->AddRef();
      continue;
    }
    firstUse[lookup.name] = i;
    // The outcome stays kMissing when no candidate is an existing file.
    lookup.outcome = TextureLookup::Outcome::kMissing;
    for (const std::string& candidate : TextureCandidates(path, lookup.name)) {
      if (!IsFile(candidate)) continue;
      lookup.path = candidate;
      ClearLastRefusal();
      hr = D3DXCreateTextureFromFileA(device, candidate.c_str(), &textures[i]);
      if (SUCCEEDED(hr)) {
        lookup.outcome = TextureLookup::Outcome::kLoaded;
      } else {
        textures[i] = nullptr;
        lookup.outcome = TextureLookup::Outcome::kUnreadable;
        lookup.why = RefusalReason(hr);
      }
      // The first existing file decides: if it cannot be read, later candidates are not tried.
      break;
    }
  }
  loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The count is taken after the timing ends, by reading the file a second time.
  meshObjects = CountMeshObjects(path);
  return true;
}

}  // namespace zentu
