// The mesh object: creation, reference counting, resizing, buffer access and the attribute table.
// One implementation serves both index widths.
#include <climits>
#include <new>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {

// Turns the D3DXMESH options into pools and usages for the index and vertex buffers separately. No
// buffer is created here; Resize creates them. The device must be non-null, and it is held with a
// reference until destruction.
Mesh::Mesh(IDirect3DDevice8* dev, DWORD fvf_, DWORD options_, UINT indexSize_)
    : RefCounted(LiveCounterOf(TalliedKind::Mesh)),
      indexSize(indexSize_),
      fvf(fvf_),
      options(options_),
      vertexSize(FvfLayoutOf(fvf_).size) {
  // With a shared vertex buffer, Resize never replaces the vertex buffer.
  if (options & D3DXMESH_VB_SHARE) state |= MESHSTATE_SHARED_VB;
  if (options & D3DXMESH_IB_MANAGED) ibPool = D3DPOOL_MANAGED;
  // Checked after MANAGED, so SYSTEMMEM wins when both are set.
  if (options & D3DXMESH_IB_SYSTEMMEM) ibPool = D3DPOOL_SYSTEMMEM;
  if (options & D3DXMESH_VB_MANAGED) vbPool = D3DPOOL_MANAGED;
  if (options & D3DXMESH_VB_SYSTEMMEM) vbPool = D3DPOOL_SYSTEMMEM;
  if (options & D3DXMESH_IB_WRITEONLY) ibUsage |= D3DUSAGE_WRITEONLY;
  if (options & D3DXMESH_VB_WRITEONLY) vbUsage |= D3DUSAGE_WRITEONLY;
  // These usages apply to both buffers.
  DWORD both = 0;
  if (options & D3DXMESH_DONOTCLIP) both |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) both |= D3DUSAGE_POINTS;
  if (options & D3DXMESH_RTPATCHES) both |= D3DUSAGE_RTPATCHES;
  if (options & D3DXMESH_NPATCHES) both |= D3DUSAGE_NPATCHES;
  ibUsage |= both;
  vbUsage |= both;
  if (options & D3DXMESH_IB_DYNAMIC) ibUsage |= D3DUSAGE_DYNAMIC;
  if (options & D3DXMESH_VB_DYNAMIC) vbUsage |= D3DUSAGE_DYNAMIC;
  if (options & D3DXMESH_IB_SOFTWAREPROCESSING) ibUsage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_VB_SOFTWAREPROCESSING) vbUsage |= D3DUSAGE_SOFTWAREPROCESSING;
  device = dev;
  device->AddRef();
  // d3d stays null when GetDirect3D fails, and the destructor checks for that.
  if (FAILED(device->GetDirect3D(&d3d))) d3d = nullptr;
}

Mesh::~Mesh() {
  if (d3d) d3d->Release();
  if (vertexBuffer) vertexBuffer->Release();
  if (indexBuffer) indexBuffer->Release();
  device->Release();
}

Mesh* NewMesh(IDirect3DDevice8* device, DWORD fvf, DWORD options) {
  // The index width is fixed here by the 32-bit option; Wide() and indexSize follow from it.
  if (options & D3DXMESH_32BIT) return new (std::nothrow) Mesh32(device, fvf, options);
  return new (std::nothrow) Mesh16(device, fvf, options);
}

Mesh* AsMesh(ID3DXBaseMesh* mesh) {
  // Yields null for a mesh of another implementation, which callers must check.
  return dynamic_cast<Mesh*>(mesh);
}

HRESULT Mesh::GetDeclaration(DWORD Declaration[MAX_FVF_DECL_SIZE]) try {
  return D3DXDeclaratorFromFVF(fvf, Declaration);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::GetDevice(LPDIRECT3DDEVICE8* ppDevice) try {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  device->AddRef();
  *ppDevice = device;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::GetVertexBuffer(LPDIRECT3DVERTEXBUFFER8* ppVB) try {
  if (!ppVB || !vertexBuffer) return D3DERR_INVALIDCALL;
  vertexBuffer->AddRef();
  *ppVB = vertexBuffer;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::GetIndexBuffer(LPDIRECT3DINDEXBUFFER8* ppIB) try {
  if (!ppIB || !indexBuffer) return D3DERR_INVALIDCALL;
  indexBuffer->AddRef();
  *ppIB = indexBuffer;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::LockVertexBuffer(DWORD Flags, BYTE** ppData) try {
  if (!vertexBuffer || !ppData) return D3DERR_INVALIDCALL;
  // Locks the whole buffer (offset and size 0), and every lock adds D3DLOCK_NOSYSLOCK.
  return vertexBuffer->Lock(0, 0, ppData, Flags | D3DLOCK_NOSYSLOCK);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::UnlockVertexBuffer() try {
  return vertexBuffer ? vertexBuffer->Unlock() : D3DERR_INVALIDCALL;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::LockIndexBuffer(DWORD Flags, BYTE** ppData) try {
  if (!indexBuffer || !ppData) return D3DERR_INVALIDCALL;
  return indexBuffer->Lock(0, 0, ppData, Flags | D3DLOCK_NOSYSLOCK);
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::UnlockIndexBuffer() try {
  return indexBuffer ? indexBuffer->Unlock() : D3DERR_INVALIDCALL;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) try {
  // The size is reported even without an array, so a caller can ask for the size first. An array
  // that is passed must hold AttributeTableSize entries.
  if (pAttribTableSize) *pAttribTableSize = AttributeTableSize();
  if (pAttribTable && !attributeTable.empty())
    std::memcpy(pAttribTable, attributeTable.data(), attributeTable.size() * sizeof(D3DXATTRIBUTERANGE));
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

void Mesh::DropAttributeTable() {
  // Swapping with an empty vector frees the storage, which clear would keep.
  std::vector<D3DXATTRIBUTERANGE>().swap(attributeTable);
  state &= ~MESHSTATE_ATTRIBUTE_TABLE;
}

FaceOrder Mesh::CurrentFaceOrder() const {
  FaceOrder order;
  // Without a valid table, `table` stays null and visitors walk faces in index order.
  if (HasAttributeTable()) order.table = attributeTable.data(), order.tableSize = AttributeTableSize();
  return order;
}

HRESULT Mesh::LockAttributeBuffer(DWORD Flags, DWORD** ppData) try {
  if (!ppData) return D3DERR_INVALIDCALL;
  // The attribute buffer is plain memory. A lock that is not read-only may change ids, so the
  // table could go stale and is dropped. Unlock has nothing to do.
  if (!(Flags & D3DLOCK_READONLY)) DropAttributeTable();
  *ppData = attributeBuffer.data();
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::UnlockAttributeBuffer() {
  return D3D_OK;
}

namespace {

// A new buffer's bytes: the old buffer's first `keep` bytes, zeros after them.
template <class Buffer>
HRESULT FillNew(Buffer* fresh, Buffer* old, size_t keep, size_t total) {
  // Locks the whole new buffer, copies `keep` bytes from the old one if there is one, and zeroes
  // the rest. `keep` must not exceed `total`. Example: growing a 16-bit mesh from 10 to 20 faces
  // keeps 60 bytes and zeroes 60.
  BYTE* dst = nullptr;
  HRESULT hr = fresh->Lock(0, 0, &dst, D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) return hr;
  if (old && keep) {
    BYTE* src = nullptr;
    hr = old->Lock(0, 0, &src, D3DLOCK_NOSYSLOCK);
    if (FAILED(hr)) {
      // The new buffer is unlocked before the error returns, so it is not left locked.
      fresh->Unlock();
      return hr;
    }
    std::memcpy(dst, src, keep);
    old->Unlock();
  }
  std::memset(dst + keep, 0, total - keep);
  return fresh->Unlock();
}

}  // namespace

HRESULT Mesh::Resize(DWORD newFaces, DWORD newVertices, bool keepVertices) {
  // Counts must be below the limit. In a 16-bit mesh, 0xFFFF itself is refused because it is the
  // unused marker.
  DWORD limit = Wide() ? 0xFFFFFFFF : 0xFFFF;
  if (newFaces >= limit || newVertices >= limit) return D3DERR_INVALIDCALL;
  HRESULT hr;
  // Buffers only grow. A smaller request keeps the buffers and capacity, and only the counts
  // change.
  if (faceCapacity < newFaces) {
    size_t bytes;
    if (!CheckedMul(newFaces, 3 * indexSize, bytes) || bytes > UINT_MAX) return E_OUTOFMEMORY;
    Ref<IDirect3DIndexBuffer8> fresh;
    hr = device->CreateIndexBuffer(UINT(bytes), ibUsage, Wide() ? D3DFMT_INDEX32 : D3DFMT_INDEX16, ibPool,
                                   fresh.Put());
    if (FAILED(hr)) return hr;
    // Old faces are copied; new faces are zero indices, each face naming vertex 0 three times.
    if (FAILED(hr = FillNew(fresh.Get(), indexBuffer, size_t(numFaces) * 3 * indexSize, bytes))) return hr;
    try {
      attributeBuffer.resize(newFaces, 0);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // The old buffer is released only after every step that can fail, so a failure leaves the
    // mesh's buffers and counts as they were.
    if (indexBuffer) indexBuffer->Release();
    indexBuffer = fresh.Detach();
    faceCapacity = newFaces;
  }
  if (vertexCapacity < newVertices && !(state & MESHSTATE_SHARED_VB)) {
    size_t bytes;
    if (!CheckedMul(newVertices, vertexSize, bytes) || bytes > UINT_MAX) return E_OUTOFMEMORY;
    Ref<IDirect3DVertexBuffer8> fresh;
    hr = device->CreateVertexBuffer(UINT(bytes), vbUsage, fvf, vbPool, fresh.Put());
    if (FAILED(hr)) return hr;
    // Without keepVertices, the new buffer is left as the device made it, and the old vertices are
    // not copied.
    if (keepVertices &&
        FAILED(hr = FillNew(fresh.Get(), vertexBuffer, size_t(numVertices) * vertexSize, bytes)))
      return hr;
    if (vertexBuffer) vertexBuffer->Release();
    vertexBuffer = fresh.Detach();
    vertexCapacity = newVertices;
  }
  // The counts are set even when capacity already suffices. They stay set even if QueryDevice then
  // fails.
  numVertices = newVertices;
  numFaces = newFaces;
  return QueryDevice();
}

HRESULT Mesh::ReadFaces(FaceList& out) {
  // Reads indices already locked through lockedIndices when set; otherwise it locks read-only just
  // for this read and unlocks only what it locked.
  const BYTE* data = lockedIndices;
  BYTE* locked = nullptr;
  if (!data) {
    HRESULT hr = LockIndexBuffer(D3DLOCK_READONLY, &locked);
    if (FAILED(hr)) return hr;
    data = locked;
  }
  ExpandFaces(data, Wide(), numFaces, numVertices, out);
  if (locked) UnlockIndexBuffer();
  return D3D_OK;
}

bool Mesh::Validate(const void* indices) {
  const BYTE* data = static_cast<const BYTE*>(indices);
  BYTE* locked = nullptr;
  if (!data) data = lockedIndices;
  if (!data) {
    // A failed lock counts as invalid.
    if (FAILED(LockIndexBuffer(D3DLOCK_READONLY, &locked))) return false;
    data = locked;
  }
  auto at = [&](size_t i) -> DWORD {
    if (Wide()) return reinterpret_cast<const DWORD*>(data)[i];
    return reinterpret_cast<const WORD*>(data)[i];
  };
  // The first check: a face whose first index is the marker must be all markers. Example: (0xFFFF,
  // 0xFFFF, 5) in a 16-bit mesh is invalid. A face with only a later index marked passes.
  DWORD marker = Wide() ? kUnused32 : kUnused16;
  bool valid = true;
  for (DWORD f = 0; f < numFaces && valid; ++f)
    if (at(3 * size_t(f)) == marker && (at(3 * size_t(f) + 1) != marker || at(3 * size_t(f) + 2) != marker))
      valid = false;
  if (locked) UnlockIndexBuffer();
  if (valid && HasAttributeTable()) {
    for (const D3DXATTRIBUTERANGE& range : attributeTable) {
      // A one-range FaceOrder reuses the clipping to the face count. Every face in the range must
      // carry the range's AttribId.
      FaceOrder one{&range, 1};
      one.ForEach(numFaces, [&](DWORD f) {
        if (attributeBuffer[f] != range.AttribId) valid = false;
      });
    }
  }
  return valid;
}

}  // namespace zentu

HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                          LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppMesh) try {
  // Refuses option bits outside the accepted mask, a null device or result place, an empty or
  // reserved FVF, pre-transformed XYZRHW positions and zero counts.
  if ((Options & 0xFFFE3000) || !pDevice || !ppMesh || FVF == 0 || (FVF & D3DFVF_RESERVED0) ||
      (FVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW || NumFaces == 0 || NumVertices == 0)
    return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  // Counts above 0xFFFF need 32-bit indices; Resize also refuses 0xFFFF itself for 16 bits.
  if (!(Options & D3DXMESH_32BIT) && (NumFaces > 0xFFFF || NumVertices > 0xFFFF)) return D3DERR_INVALIDCALL;
  zentu::Mesh* mesh = zentu::NewMesh(pDevice, FVF, Options);
  if (!mesh) return E_OUTOFMEMORY;
  // Both capacities start at 0, so this creates both buffers.
  HRESULT hr = mesh->Resize(NumFaces, NumVertices);
  if (FAILED(hr)) {
    // Releases the only reference, destroying the mesh.
    mesh->Release();
    return hr;
  }
  *ppMesh = mesh;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
