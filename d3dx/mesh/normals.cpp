// Vertex normals from triangles: each vertex gets the normalised sum of the unnormalised normals of
// the faces that use it (so larger faces weigh more); with adjacency, vertices of one point
// representative share one normal so that seams of duplicated vertices do not show.
#include "d3dx/core/try_resize.h"
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {
namespace {

Vec3 ReadVec3(const BYTE* p) {
  Vec3 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteVec3(BYTE* p, const Vec3& v) {
  std::memcpy(p, &v, sizeof v);
}

// Releases a buffer's lock and reference when the call ends, whatever way it ends.
template <class Buffer>
struct LockedBuffer {
  Buffer* buffer = nullptr;
  BYTE* data = nullptr;
  ~LockedBuffer() {
    if (!buffer) return;
    if (data) buffer->Unlock();
    buffer->Release();
  }
};

template <class Index>
void ComputeVertexNormals(const Index* indices, DWORD numFaces, BYTE* vertices, DWORD numVertices,
                          UINT vertexSize, UINT normalOffset, const DWORD* reps) {
  auto normalAt = [&](DWORD v) { return vertices + size_t(v) * vertexSize + normalOffset; };
  auto target = [&](DWORD v) { return reps && reps[v] < numVertices ? reps[v] : v; };
  const Vec3 zero(0, 0, 0);
  for (DWORD v = 0; v < numVertices; ++v) WriteVec3(normalAt(v), zero);
  for (DWORD f = 0; f < numFaces; ++f) {
    const DWORD c[3] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]};
    // A face that names a vertex past the end is unused: it must not address memory outside them.
    if (c[0] >= numVertices || c[1] >= numVertices || c[2] >= numVertices) continue;
    Vec3 p0 = ReadVec3(vertices + size_t(c[0]) * vertexSize);
    Vec3 p1 = ReadVec3(vertices + size_t(c[1]) * vertexSize);
    Vec3 p2 = ReadVec3(vertices + size_t(c[2]) * vertexSize);
    Vec3 e1(p0.x - p1.x, p0.y - p1.y, p0.z - p1.z);
    Vec3 e2(p0.x - p2.x, p0.y - p2.y, p0.z - p2.z);
    Vec3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    for (int k = 0; k < 3; ++k) {
      BYTE* at = normalAt(target(c[k]));
      Vec3 sum = ReadVec3(at);
      sum.x += n.x, sum.y += n.y, sum.z += n.z;
      WriteVec3(at, sum);
    }
  }
  if (reps)
    for (DWORD v = 0; v < numVertices; ++v)
      if (target(v) != v) std::memmove(normalAt(v), normalAt(target(v)), 12);
  for (DWORD v = 0; v < numVertices; ++v) {
    Vec3 n = ReadVec3(normalAt(v));
    n = Normalize(n);
    WriteVec3(normalAt(v), n);
  }
}

}  // namespace
}  // namespace zentu

HRESULT D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency) try {
  using namespace zentu;
  if (!pMesh) return D3DERR_INVALIDCALL;
  DWORD fvf = pMesh->GetFVF(), options = pMesh->GetOptions();
  // Positions are the first three floats of a vertex: a format without them has nothing to work from.
  if (!(fvf & D3DFVF_NORMAL) || !FvfHasPosition(fvf) || (options & D3DXMESH_WRITEONLY))
    return D3DERR_INVALIDCALL;
  DWORD numFaces = pMesh->GetNumFaces(), numVertices = pMesh->GetNumVertices();
  FvfLayout layout = FvfLayoutOf(fvf);
  bool wide = (options & D3DXMESH_32BIT) != 0;

  // The representatives are the one allocation: faces are read from the index buffer as they are.
  std::vector<DWORD> reps;
  if (pAdjacency) {
    if (!TryResize(reps, numVertices)) return E_OUTOFMEMORY;
    HRESULT hr = pMesh->ConvertAdjacencyToPointReps(pAdjacency, reps.data());
    if (FAILED(hr)) return hr;
  }
  LockedBuffer<IDirect3DIndexBuffer8> ib;
  LockedBuffer<IDirect3DVertexBuffer8> vb;
  HRESULT hr = pMesh->GetIndexBuffer(&ib.buffer);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ib.buffer->Lock(0, 0, &ib.data, D3DLOCK_NOSYSLOCK))) return hr;
  if (FAILED(hr = pMesh->GetVertexBuffer(&vb.buffer))) return hr;
  if (FAILED(hr = vb.buffer->Lock(0, 0, &vb.data, D3DLOCK_NOSYSLOCK))) return hr;

  // Never trust the counts beyond what the buffers hold.
  D3DINDEXBUFFER_DESC ibDesc;
  D3DVERTEXBUFFER_DESC vbDesc;
  if (FAILED(hr = ib.buffer->GetDesc(&ibDesc)) || FAILED(hr = vb.buffer->GetDesc(&vbDesc))) return hr;
  if (size_t(numFaces) * 3 * (wide ? 4 : 2) > ibDesc.Size || size_t(numVertices) * layout.size > vbDesc.Size)
    return D3DERR_INVALIDCALL;

  const DWORD* repsOrNull = pAdjacency ? reps.data() : nullptr;
  if (wide)
    ComputeVertexNormals(reinterpret_cast<const DWORD*>(ib.data), numFaces, vb.data, numVertices, layout.size,
                         layout.normalOffset, repsOrNull);
  else
    ComputeVertexNormals(reinterpret_cast<const WORD*>(ib.data), numFaces, vb.data, numVertices, layout.size,
                         layout.normalOffset, repsOrNull);
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
