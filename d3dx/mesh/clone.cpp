// Cloning: a new mesh with the faces, attributes and attribute table of the source and another
// vertex format, index width, pools or device. Vertices are converted component by component
// through a plan (VertexConverter) made once per clone.
#include <algorithm>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {

// The plan is built from the two layouts; parts present in only one format get no copy, so they
// stay zero in the clone. With blend weights, a last weight stored as UBYTE4 is the blend indices
// and not a weight; it is set apart from the float weights before they are matched.
VertexConverter::VertexConverter(DWORD srcFvf, DWORD dstFvf)
    : src_(FvfLayoutOf(srcFvf)), dst_(FvfLayoutOf(dstFvf)) {
  if (FvfHasPosition(srcFvf) && FvfHasPosition(dstFvf)) AddCopy(0, 0, 12);
  bool srcUbyte4 = (srcFvf & D3DFVF_LASTBETA_UBYTE4) && src_.numBlendWeights > 0;
  bool dstUbyte4 = (dstFvf & D3DFVF_LASTBETA_UBYTE4) && dst_.numBlendWeights > 0;
  UINT srcWeights = src_.numBlendWeights - (srcUbyte4 ? 1 : 0);
  UINT dstWeights = dst_.numBlendWeights - (dstUbyte4 ? 1 : 0);
  copiedWeights_ = srcWeights < dstWeights ? srcWeights : dstWeights;
  // Float weights are copied up to the smaller count. For example, XYZB3 with UBYTE4 cloned to
  // plain XYZB3 gives 2 source weights, 3 destination weights and 2 copied.
  if (copiedWeights_) AddCopy(12, 12, 4 * copiedWeights_);
  // The source's missing last weight is derived only when the destination has a free weight slot
  // for it. In the example, 3 > 2, so it is derived.
  implicitWeight_ = srcUbyte4 && dstWeights > copiedWeights_;
  // Blend indices move only between two UBYTE4 formats, from the last slot of each.
  if (srcUbyte4 && dstUbyte4)
    AddCopy(12 + 4 * (src_.numBlendWeights - 1), 12 + 4 * (dst_.numBlendWeights - 1), 4);
  if ((srcFvf & dstFvf) & D3DFVF_NORMAL) AddCopy(src_.normalOffset, dst_.normalOffset, 12);
  if ((srcFvf & dstFvf) & D3DFVF_PSIZE) AddCopy(src_.pointSizeOffset, dst_.pointSizeOffset, 4);
  if ((srcFvf & dstFvf) & D3DFVF_DIFFUSE) AddCopy(src_.diffuseOffset, dst_.diffuseOffset, 4);
  if ((srcFvf & dstFvf) & D3DFVF_SPECULAR) AddCopy(src_.specularOffset, dst_.specularOffset, 4);
  UINT sets = src_.numTexSets < dst_.numTexSets ? src_.numTexSets : dst_.numTexSets;
  // Shared texture sets copy the smaller coordinate size; extra destination coordinates stay zero.
  for (UINT i = 0; i < sets; ++i) {
    UINT a = FvfTexSetSize(srcFvf, i), b = FvfTexSetSize(dstFvf, i);
    AddCopy(src_.texOffset[i], dst_.texOffset[i], a < b ? a : b);
  }
}

void VertexConverter::Convert(const BYTE* from, BYTE* to) const {
  // Zeroing first gives every part that no copy fills a defined value.
  std::memset(to, 0, dst_.size);
  for (const Copy& c : copies_) std::memcpy(to + c.dst, from + c.src, c.size);
  if (implicitWeight_) {
    float sum = 0, w;
    // The derived weight is 1 minus the copied weights. Source weights 0.25 and 0.5 give 0.25,
    // written in destination slot 2 at offset 20.
    for (UINT i = 0; i < copiedWeights_; ++i) std::memcpy(&w, from + 12 + 4 * i, 4), sum += w;
    w = 1.0f - sum;
    std::memcpy(to + 12 + 4 * copiedWeights_, &w, 4);
  }
}

namespace {

// Indices from one width to another; the unused marker becomes the other width's marker, and a
// 32-bit value too large for 16 bits becomes the marker rather than a wrapped, valid-looking index.
void CopyIndices(const BYTE* src, UINT srcSize, BYTE* dst, UINT dstSize, size_t count) {
  if (srcSize == dstSize) {
    std::memcpy(dst, src, count * srcSize);
    return;
  }
  if (srcSize == 2) {
    const WORD* s = reinterpret_cast<const WORD*>(src);
    DWORD* d = reinterpret_cast<DWORD*>(dst);
    for (size_t i = 0; i < count; ++i) d[i] = s[i] == kUnused16 ? kUnused32 : s[i];
    return;
  }
  const DWORD* s = reinterpret_cast<const DWORD*>(src);
  WORD* d = reinterpret_cast<WORD*>(dst);
  for (size_t i = 0; i < count; ++i) d[i] = s[i] > 0xFFFF ? kUnused16 : WORD(s[i]);
}

}  // namespace

HRESULT Mesh::CopyFacesTo(Mesh& clone) {
  // The clone is sized to the source's face and vertex counts before either buffer is locked.
  HRESULT hr = clone.Resize(numFaces, numVertices);
  if (FAILED(hr)) return hr;
  BYTE* dstIndices = nullptr;
  // A non-null lockedIndices means the source's indices are already locked; that pointer is read,
  // and the source is not locked or unlocked a second time.
  BYTE* srcIndices = lockedIndices;
  if (FAILED(hr = clone.LockIndexBuffer(0, &dstIndices))) return hr;
  bool lockSource = !srcIndices;
  if (lockSource && FAILED(hr = LockIndexBuffer(D3DLOCK_READONLY, &srcIndices))) {
    clone.UnlockIndexBuffer();
    return hr;
  }
  // Attributes are copied per face, covering exactly numFaces entries.
  std::copy(attributeBuffer.begin(), attributeBuffer.begin() + numFaces, clone.attributeBuffer.begin());
  try {
    clone.attributeTable = attributeTable;
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // If the table copy failed, the indices are skipped, but both buffers are still unlocked below
  // before the failure is returned.
  if (SUCCEEDED(hr)) CopyIndices(srcIndices, indexSize, dstIndices, clone.indexSize, size_t(numFaces) * 3);
  if (lockSource) UnlockIndexBuffer();
  clone.UnlockIndexBuffer();
  if (FAILED(hr)) return hr;
  // The table and its validity follow the source; how the clone's own device draws it was settled
  // by its resize and stays.
  const DWORD fromSource = MESHSTATE_ATTRIBUTES | MESHSTATE_ATTRIBUTE_TABLE;
  clone.state = (clone.state & ~fromSource) | (state & fromSource);
  return D3D_OK;
}

HRESULT Mesh::CloneMeshFVF(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE8 pDevice, LPD3DXMESH* ppCloneMesh) try {
  // Rejected here: pretransformed positions, an empty format, the reserved bit, any option bit in
  // 0xFFFE2000, missing pointers, and a write-only source, whose buffers cannot be read.
  if ((FVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW || FVF == 0 || (FVF & D3DFVF_RESERVED0) ||
      (Options & 0xFFFE2000) || !pDevice || !ppCloneMesh || (options & D3DXMESH_WRITEONLY))
    return D3DERR_INVALIDCALL;
  // A shared vertex buffer only fits a clone with the same format on the same device.
  if ((Options & D3DXMESH_VB_SHARE) && (FVF != fvf || pDevice != device)) return D3DERR_INVALIDCALL;
  // A 16-bit clone can hold at most 0xFFFF faces and 0xFFFF vertices.
  if (!(Options & D3DXMESH_32BIT) && (numFaces > 0xFFFF || numVertices > 0xFFFF)) return D3DERR_INVALIDCALL;
  // Ref releases the clone on every early return, so only the Detach at the end hands it out.
  Ref<Mesh> clone(NewMesh(pDevice, FVF, Options));
  if (!clone.Get()) return E_OUTOFMEMORY;

  HRESULT hr = CopyFacesTo(*clone.Get());
  if (FAILED(hr)) return hr;

  if (Options & D3DXMESH_VB_SHARE) {
    // The shared buffer gains a reference, so the source and the clone each release their own.
    if (vertexBuffer) vertexBuffer->AddRef();
    clone->vertexBuffer = vertexBuffer;
    clone->vertexCapacity = vertexCapacity;
    state |= MESHSTATE_SHARED_VB;
  } else if (numVertices) {
    BYTE* dst = nullptr;
    BYTE* src = nullptr;
    if (FAILED(hr = clone->LockVertexBuffer(0, &dst))) return hr;
    if (FAILED(hr = LockVertexBuffer(D3DLOCK_READONLY, &src))) {
      clone->UnlockVertexBuffer();
      return hr;
    }
    if (FVF == fvf) {
      // Equal formats mean equal vertex sizes, so one block copy is enough.
      std::memcpy(dst, src, size_t(numVertices) * vertexSize);
    } else {
      try {
        // The converter is inside the try because building its copy list can run out of memory.
        VertexConverter converter(fvf, FVF);
        for (DWORD i = 0; i < numVertices; ++i)
          converter.Convert(src + size_t(i) * converter.SrcSize(), dst + size_t(i) * converter.DstSize());
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
    }
    UnlockVertexBuffer();
    clone->UnlockVertexBuffer();
    if (FAILED(hr)) return hr;
  }
  *ppCloneMesh = clone.Detach();
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT Mesh::CloneMesh(DWORD Options, const DWORD* pDeclaration, LPDIRECT3DDEVICE8 pDevice,
                        LPD3DXMESH* ppCloneMesh) try {
  // With no declaration, the clone keeps the source's format.
  DWORD cloneFvf = fvf;
  if (pDeclaration) {
    HRESULT hr = D3DXFVFFromDeclarator(pDeclaration, &cloneFvf);
    if (FAILED(hr)) return hr;
  }
  return CloneMeshFVF(Options, cloneFvf, pDevice, ppCloneMesh);
} catch (...) {
  return zentu::ResultOfException();
}

}  // namespace zentu
