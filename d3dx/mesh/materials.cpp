// Materials buffers: an array of D3DXMATERIAL records followed by the texture names they point at,
// so that one buffer owns everything; and the merge of two such buffers.
#include <cstring>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/mesh_internal.h"

namespace zentu {

// Sizes the buffer as the records plus every texture name with its terminator, then copies the
// records and packs the names after them. Example: two materials named "ab" and null need 2 *
// sizeof(D3DXMATERIAL) + 3 bytes.
HRESULT MakeMaterialsBuffer(const D3DXMATERIAL* materials, DWORD count, ID3DXBuffer** ppBuffer) {
  if (!ppBuffer || (count && !materials)) return D3DERR_INVALIDCALL;
  size_t names = 0, bytes;
  for (DWORD i = 0; i < count; ++i)
    if (materials[i].pTextureFilename &&
        !CheckedAdd(names, std::strlen(materials[i].pTextureFilename) + 1, names))
      return E_OUTOFMEMORY;
  // The total is refused if it overflows or exceeds a DWORD, since D3DXCreateBuffer takes a DWORD
  // size.
  if (!CheckedMul(count, sizeof(D3DXMATERIAL), bytes) || !CheckedAdd(bytes, names, bytes) ||
      bytes > 0xFFFFFFFF)
    return E_OUTOFMEMORY;
  ID3DXBuffer* buffer = nullptr;
  HRESULT hr = D3DXCreateBuffer(DWORD(bytes), &buffer);
  if (FAILED(hr)) return hr;
  BYTE* base = static_cast<BYTE*>(buffer->GetBufferPointer());
  D3DXMATERIAL* records = reinterpret_cast<D3DXMATERIAL*>(base);
  char* text = reinterpret_cast<char*>(base + size_t(count) * sizeof(D3DXMATERIAL));
  for (DWORD i = 0; i < count; ++i) {
    records[i] = materials[i];
    if (!materials[i].pTextureFilename) continue;
    size_t length = std::strlen(materials[i].pTextureFilename) + 1;
    std::memcpy(text, materials[i].pTextureFilename, length);
    // The record now points into this buffer's tail, so the caller's strings are not needed once
    // this returns.
    records[i].pTextureFilename = text;
    text += length;
  }
  *ppBuffer = buffer;
  return D3D_OK;
}

HRESULT MergeMaterials(ID3DXBuffer* materialsA, DWORD countA, ID3DXBuffer* materialsB, DWORD countB,
                       ID3DXBuffer** ppMaterials) {
  if (!ppMaterials) return D3DERR_INVALIDCALL;
  *ppMaterials = nullptr;
  auto holds = [](ID3DXBuffer* buffer, DWORD count) {
    // A null buffer passes; otherwise it must hold at least `count` records, so the copies below
    // stay inside it.
    return !buffer || size_t(count) * sizeof(D3DXMATERIAL) <= buffer->GetBufferSize();
  };
  if (!holds(materialsA, countA) || !holds(materialsB, countB)) return D3DXERR_INVALIDDATA;
  // With exactly one buffer present, that buffer is handed back with an added reference instead of
  // being copied; with neither present, the result is null and the call succeeds.
  ID3DXBuffer* single = !materialsA ? materialsB : !materialsB ? materialsA : nullptr;
  if (single || (!materialsA && !materialsB)) {
    if (single) single->AddRef();
    *ppMaterials = single;
    return D3D_OK;
  }
  std::vector<D3DXMATERIAL> all;
  try {
    all.resize(size_t(countA) + countB);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (countA) std::memcpy(all.data(), materialsA->GetBufferPointer(), size_t(countA) * sizeof(D3DXMATERIAL));
  if (countB)
    std::memcpy(all.data() + countA, materialsB->GetBufferPointer(), size_t(countB) * sizeof(D3DXMATERIAL));
  // The joined records still point at names in A's and B's buffers; MakeMaterialsBuffer copies
  // those names into the new buffer.
  return MakeMaterialsBuffer(all.data(), DWORD(all.size()), ppMaterials);
}

}  // namespace zentu
