// The mesh's adjacency operations: they read the locked buffers into the views of this module and
// run the array algorithms of adjacency.cpp and point_reps.cpp.
#include <optional>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {
namespace {

// The vertex buffer locked read-only for one call.
class ReadLock {
 public:
  explicit ReadLock(Mesh& mesh) : mesh_(mesh) { hr_ = mesh.LockVertexBuffer(D3DLOCK_READONLY, &data_); }
  ~ReadLock() {
    if (SUCCEEDED(hr_)) mesh_.UnlockVertexBuffer();
  }
  HRESULT Result() const { return hr_; }
  const BYTE* data() const { return data_; }

 private:
  Mesh& mesh_;
  BYTE* data_ = nullptr;
  HRESULT hr_;
};

}  // namespace

HRESULT Mesh::GenerateAdjacency(FLOAT Epsilon, DWORD* pAdjacency) try {
  if (!pAdjacency || (options & D3DXMESH_IB_WRITEONLY)) return D3DERR_INVALIDCALL;
  FaceList faces;
  HRESULT hr = ReadFaces(faces);
  if (FAILED(hr)) return hr;
  ReadLock vertices(*this);
  if (FAILED(vertices.Result())) return vertices.Result();
  std::vector<BYTE> scratch;
  Positions positions = PositionsOf(vertices.data(), vertexSize, numVertices, scratch);
  std::vector<DWORD> reps(numVertices);
  if (FAILED(hr = PointRepsFromPositions(faces, positions, Epsilon, reps.data()))) return hr;
  return AdjacencyFromPointReps(faces, CurrentFaceOrder(), positions, reps.data(), pAdjacency);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::ConvertPointRepsToAdjacency(const DWORD* pPRep, DWORD* pAdjacency) try {
  if (!pAdjacency || (options & D3DXMESH_IB_WRITEONLY)) return D3DERR_INVALIDCALL;
  FaceList faces;
  HRESULT hr = ReadFaces(faces);
  if (FAILED(hr)) return hr;
  ReadLock vertices(*this);
  if (FAILED(vertices.Result())) return vertices.Result();
  std::vector<BYTE> scratch;
  Positions positions = PositionsOf(vertices.data(), vertexSize, numVertices, scratch);
  return AdjacencyFromPointReps(faces, CurrentFaceOrder(), positions, pPRep, pAdjacency);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::ConvertAdjacencyToPointReps(const DWORD* pAdjacency, DWORD* pPRep) try {
  if (!pAdjacency || !pPRep || (options & D3DXMESH_IB_WRITEONLY)) return D3DERR_INVALIDCALL;
  BYTE* indices = nullptr;
  HRESULT hr = LockIndexBuffer(D3DLOCK_READONLY, &indices);
  if (FAILED(hr)) return hr;
  lockedIndices = indices;
  try {
    FaceList faces;
    ExpandFaces(indices, Wide(), numFaces, numVertices, faces);
    // Positions only break ties between faces that meet along two edges; a buffer that cannot be
    // read leaves the walk to the indices.
    std::vector<BYTE> scratch;
    Positions positions;
    const Positions* readable = nullptr;
    std::optional<ReadLock> vertices;
    if (!(options & D3DXMESH_VB_WRITEONLY)) {
      vertices.emplace(*this);
      if (SUCCEEDED(vertices->Result())) {
        positions = PositionsOf(vertices->data(), vertexSize, numVertices, scratch);
        readable = &positions;
      }
    }
    hr = PointRepsFromAdjacency(faces, CurrentFaceOrder(), pAdjacency, readable, pPRep);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  lockedIndices = nullptr;
  UnlockIndexBuffer();
  return hr;
} catch (...) {
  return zentu::ResultOfException();
}

}  // namespace zentu
