// The two optimisation entries: their flag checks, and for Optimize the result mesh (its options,
// the shared vertex buffer, the copied faces) on which the common pipeline then runs.
#include <algorithm>

#include "d3dx/mesh/optimize_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {
namespace {

constexpr DWORD kOptimizeRefused = 0xE0FE2000;  // neither an optimisation flag nor a result option
constexpr DWORD kInplaceRefused = 0xE0FFEFFF;   // anything but the optimisation flags (and VB_SHARE)
constexpr DWORD kResultOptions = 0x1CFFF;       // creation options a result may ask for
constexpr DWORD kPipelineFlags = 0xFFFE3000;    // what of Optimize's word goes on to the pipeline

// Runs the pipeline with the mesh's index buffer locked for the whole run.
HRESULT RunLocked(Mesh& mesh, const OptimizeRequest& request) {
  BYTE* indices = nullptr;
  HRESULT hr = mesh.LockIndexBuffer(0, &indices);
  if (FAILED(hr)) return hr;
  mesh.lockedIndices = indices;
  hr = RunOptimize(mesh, request);
  mesh.lockedIndices = nullptr;
  HRESULT unlocked = mesh.UnlockIndexBuffer();
  return FAILED(hr) ? hr : unlocked;
}

}  // namespace

// The result's faces, attributes and table are the source's; its vertices are built by the pipeline.
HRESULT Mesh::Optimize(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                       LPD3DXBUFFER* ppVertexRemap, LPD3DXMESH* ppOptMesh) try {
  if ((Flags & kOptimizeRefused) || (Flags & (D3DXMESH_32BIT | D3DXMESH_IB_WRITEONLY)) ||
      (options & (D3DXMESH_IB_WRITEONLY | D3DXMESH_VB_WRITEONLY)) || !ppOptMesh)
    return D3DERR_INVALIDCALL;
  const bool share = (Flags & D3DXMESH_VB_SHARE) != 0;
  DWORD resultOptions =
      (Flags & kResultOptions)
          ? (Flags & kResultOptions) | (Flags & D3DXMESH_VB_SHARE) | (options & D3DXMESH_32BIT)
          : (options & ~DWORD(D3DXMESH_VB_SHARE)) | (Flags & D3DXMESH_VB_SHARE);
  Ref<Mesh> result(NewMesh(device, fvf, resultOptions));
  if (!result) return E_OUTOFMEMORY;
  HRESULT hr = result->Resize(numFaces, share ? numVertices : 0);
  if (FAILED(hr)) return hr;

  OptimizeRequest request;
  request.flags = Flags & kPipelineFlags;
  request.adjacencyIn = pAdjacencyIn;
  request.adjacencyOut = pAdjacencyOut;
  request.faceRemap = pFaceRemap;
  request.vertexRemap = ppVertexRemap;
  request.vertexSource = vertexBuffer;
  request.sourceFvf = fvf;
  if (share) {
    if (vertexBuffer) vertexBuffer->AddRef();
    result->vertexBuffer = vertexBuffer;
    result->vertexCapacity = vertexCapacity;
    request.flags |= D3DXMESHOPT_IGNOREVERTS;
  }

  // The face copy: same index width, so the indices go over as they are.
  BYTE* to = nullptr;
  if (numFaces) {
    BYTE* from = lockedIndices;
    if (FAILED(hr = result->LockIndexBuffer(0, &to))) return hr;
    if (!from && FAILED(hr = LockIndexBuffer(D3DLOCK_READONLY, &from))) {
      result->UnlockIndexBuffer();
      return hr;
    }
    std::memcpy(to, from, size_t(numFaces) * 3 * indexSize);
    if (from != lockedIndices) UnlockIndexBuffer();
    result->UnlockIndexBuffer();
  }
  std::copy(attributeBuffer.begin(), attributeBuffer.begin() + numFaces, result->attributeBuffer.begin());
  try {
    result->attributeTable = attributeTable;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  result->state = (result->state & ~MESHSTATE_ATTRIBUTE_TABLE) | (state & MESHSTATE_ATTRIBUTE_TABLE);
  result->numVertices = numVertices;

  if (FAILED(hr = RunLocked(*result.Get(), request))) return hr;
  // Only a result that lives shares the buffer.
  if (share) state |= MESHSTATE_SHARED_VB;
  *ppOptMesh = result.Detach();
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                              LPD3DXBUFFER* ppVertexRemap) try {
  if ((Flags & kInplaceRefused) || (options & (D3DXMESH_IB_WRITEONLY | D3DXMESH_VB_WRITEONLY)))
    return D3DERR_INVALIDCALL;
  OptimizeRequest request;
  request.flags = Flags;  // a shared vertex buffer adds D3DXMESHOPT_IGNOREVERTS in the pipeline
  request.adjacencyIn = pAdjacencyIn;
  request.adjacencyOut = pAdjacencyOut;
  request.faceRemap = pFaceRemap;
  request.vertexRemap = ppVertexRemap;
  request.vertexSource = vertexBuffer;
  request.sourceFvf = fvf;
  request.ownVertices = true;
  return RunLocked(*this, request);
} catch (...) {
  return zentu::ResultOfException();
}

}  // namespace zentu
