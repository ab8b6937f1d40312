// Merging two meshes into one (A's faces and vertices, then B's), as the model loader combines the
// meshes of a file; both are first cloned to a common vertex format and options where they differ.
#include <algorithm>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/mesh_internal.h"

namespace zentu {
namespace {

// The buffers of one mesh, locked for the life of a scope.
class MeshLocks {
 public:
  explicit MeshLocks(ID3DXMesh* mesh) : mesh_(mesh) {}
  // Unlocks only the buffers whose pointer is set, so a partly failed Lock unwinds correctly.
  ~MeshLocks() {
    if (vertices) mesh_->UnlockVertexBuffer();
    if (indices) mesh_->UnlockIndexBuffer();
    if (attributes) mesh_->UnlockAttributeBuffer();
  }
  // Locks the attributes, then the indices, then the vertices. The pointer whose lock failed is
  // reset to null, and buffers already locked stay locked until destruction.
  HRESULT Lock(DWORD flags) {
    HRESULT hr;
    if (FAILED(hr = mesh_->LockAttributeBuffer(flags, &attributes))) return attributes = nullptr, hr;
    if (FAILED(hr = mesh_->LockIndexBuffer(flags, &indices))) return indices = nullptr, hr;
    if (FAILED(hr = mesh_->LockVertexBuffer(flags, &vertices))) return vertices = nullptr, hr;
    return D3D_OK;
  }
  DWORD* attributes = nullptr;
  BYTE* indices = nullptr;
  BYTE* vertices = nullptr;

 private:
  ID3DXMesh* mesh_;
};

// Copies `count` indices raised by `offset`; an unused marker, or an index past the `vertices` of
// its own mesh, becomes the marker (it must not come to name a vertex of the other mesh).
template <class Index>
void CopyIndices(const Index* src, Index* dst, size_t count, DWORD vertices, DWORD offset) {
  // Example: mesh B has 3 vertices and offset 4. Index 2 becomes 6, while index 5 becomes the
  // marker. The unused marker is itself at least `vertices`, so it stays the marker.
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] >= vertices ? Index(~Index(0)) : Index(src[i] + offset);
}

void CopyAdjacency(const DWORD* src, DWORD* dst, size_t count, DWORD offset) {
  // A mesh without adjacency contributes no neighbours for any edge.
  if (!src) {
    std::fill(dst, dst + count, kNone);
    return;
  }
  // Neighbour face numbers move by `offset` because B's faces follow A's.
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] == kNone ? kNone : src[i] + offset;
}

}  // namespace

DWORD CombineFVF(DWORD fvfA, DWORD fvfB) {
  UINT weights = std::max(FvfBlendSlots(fvfA), FvfBlendSlots(fvfB));
  // The position form comes from the larger blend-slot count: 0 gives XYZ, and w slots give 2w +
  // 4. Example: 3 slots give 10, which is D3DFVF_XYZB3.
  DWORD fvf = weights == 0 ? D3DFVF_XYZ : 2 * weights + 4;
  fvf |= (fvfA | fvfB) & (D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  UINT sets = std::max(FvfLayoutOf(fvfA).numTexSets, FvfLayoutOf(fvfB).numTexSets);
  return fvf | sets << D3DFVF_TEXCOUNT_SHIFT;
}

HRESULT MergeMeshes(ID3DXMesh* meshA, const DWORD* adjacencyA, ID3DXBuffer* materialsA, DWORD countA,
                    ID3DXMesh* meshB, const DWORD* adjacencyB, ID3DXBuffer* materialsB, DWORD countB,
                    IDirect3DDevice8* device, ID3DXMesh** ppMesh, ID3DXBuffer** ppAdjacency,
                    ID3DXBuffer** ppMaterials, DWORD* pNumMaterials) {
  if (!meshA || !meshB || !ppMesh) return D3DXERR_INVALIDDATA;
  *ppMesh = nullptr;
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  DWORD facesA = meshA->GetNumFaces(), facesB = meshB->GetNumFaces();
  DWORD vertsA = meshA->GetNumVertices(), vertsB = meshB->GetNumVertices();
  size_t faces = size_t(facesA) + facesB, verts = size_t(vertsA) + vertsB;
  // The sums are taken in size_t, so they cannot wrap. A count of 0xFFFFFFFF is refused because it
  // equals kNone.
  if (faces >= 0xFFFFFFFF || verts >= 0xFFFFFFFF) return D3DXERR_INVALIDDATA;
  // The merged mesh owns its vertex buffer, whatever A shares.
  DWORD options = meshA->GetOptions() & ~DWORD(D3DXMESH_VB_SHARE);
  // 16-bit indices stop at 0xFFFE vertices because 0xFFFF marks unused faces. Example: 40000 +
  // 30000 vertices gives 70000, so the result uses 32-bit indices. A 32-bit B also forces them.
  if (faces > 0xFFFE || verts > 0xFFFE || (meshB->GetOptions() & D3DXMESH_32BIT)) options |= D3DXMESH_32BIT;
  DWORD fvf =
      meshA->GetFVF() == meshB->GetFVF() ? meshA->GetFVF() : CombineFVF(meshA->GetFVF(), meshB->GetFVF());

  HRESULT hr;
  Ref<ID3DXMesh> cloneA, cloneB;
  ID3DXMesh* a = meshA;
  ID3DXMesh* b = meshB;
  // Only a mesh that differs from the target options or FVF is cloned. The Refs release the clones
  // when the function returns.
  if (a->GetOptions() != options || a->GetFVF() != fvf) {
    if (FAILED(hr = meshA->CloneMeshFVF(options, fvf, device, cloneA.Put()))) return hr;
    a = cloneA.Get();
  }
  if (b->GetOptions() != options || b->GetFVF() != fvf) {
    if (FAILED(hr = meshB->CloneMeshFVF(options, fvf, device, cloneB.Put()))) return hr;
    b = cloneB.Get();
  }
  // Declared after the clones, these locks are undone before the clones are released.
  MeshLocks lockA(a), lockB(b);
  if (FAILED(hr = lockA.Lock(D3DLOCK_READONLY)) || FAILED(hr = lockB.Lock(D3DLOCK_READONLY))) return hr;
  Ref<ID3DXBuffer> materials;
  // Materials are merged only when the caller asks for them.
  if (ppMaterials && FAILED(hr = MergeMaterials(materialsA, countA, materialsB, countB, materials.Put())))
    return hr;
  Ref<ID3DXMesh> merged;
  if (FAILED(hr = D3DXCreateMeshFVF(DWORD(faces), DWORD(verts), options, fvf, device, merged.Put())))
    return hr;
  Ref<ID3DXBuffer> adjacency;
  // Holds three DWORD neighbours per face, which is 12 bytes.
  if (ppAdjacency && FAILED(hr = D3DXCreateBuffer(DWORD(faces * 12), adjacency.Put()))) return hr;
  {
    // This inner scope unlocks the new mesh before it is handed out.
    MeshLocks out(merged.Get());
    if (FAILED(hr = out.Lock(0))) return hr;
    size_t cornersA = size_t(facesA) * 3, cornersB = size_t(facesB) * 3;
    if (options & D3DXMESH_32BIT) {
      DWORD* dst = reinterpret_cast<DWORD*>(out.indices);
      CopyIndices(reinterpret_cast<const DWORD*>(lockA.indices), dst, cornersA, vertsA, 0);
      CopyIndices(reinterpret_cast<const DWORD*>(lockB.indices), dst + cornersA, cornersB, vertsB, vertsA);
    } else {
      WORD* dst = reinterpret_cast<WORD*>(out.indices);
      CopyIndices(reinterpret_cast<const WORD*>(lockA.indices), dst, cornersA, vertsA, 0);
      CopyIndices(reinterpret_cast<const WORD*>(lockB.indices), dst + cornersA, cornersB, vertsB, vertsA);
    }
    std::copy(lockA.attributes, lockA.attributes + facesA, out.attributes);
    // B's attribute ids move up by countA, so they name B's materials, which follow A's in the
    // merged buffer. Example: with countA 3, B's id 0 becomes 3.
    for (DWORD f = 0; f < facesB; ++f) out.attributes[facesA + f] = lockB.attributes[f] + countA;
    UINT vertexSize = D3DXGetFVFVertexSize(fvf);
    // Both meshes now share `fvf`, so vertex bytes copy unchanged, and B's vertices start after
    // A's vertsA vertices.
    std::memcpy(out.vertices, lockA.vertices, size_t(vertsA) * vertexSize);
    std::memcpy(out.vertices + size_t(vertsA) * vertexSize, lockB.vertices, size_t(vertsB) * vertexSize);
  }
  if (adjacency.Get()) {
    DWORD* dst = static_cast<DWORD*>(adjacency->GetBufferPointer());
    CopyAdjacency(adjacencyA, dst, size_t(facesA) * 3, 0);
    CopyAdjacency(adjacencyB, dst + size_t(facesA) * 3, size_t(facesB) * 3, facesA);
  }
  *ppMesh = merged.Detach();
  if (ppAdjacency) *ppAdjacency = adjacency.Detach();
  if (ppMaterials) *ppMaterials = materials.Detach();
  // The count is the sum even when no materials buffer was requested.
  if (pNumMaterials) *pNumMaterials = countA + countB;
  return D3D_OK;
}

}  // namespace zentu
