// Vertex layout of a flexible vertex format: where each component lies and how large a vertex is.
#include "d3dx/mesh/mesh_internal.h"

namespace zentu {

UINT FvfBlendSlots(DWORD fvf) {
  DWORD code = fvf & D3DFVF_POSITION_MASK;
  // The blend slot count is code/2 - 2; this is the inverse of the 2*n+4 code used when reading
  // declarations.
  return code >= D3DFVF_XYZB1 ? code / 2 - 2 : 0;
}

bool FvfHasPosition(DWORD fvf) {
  DWORD code = fvf & D3DFVF_POSITION_MASK;
  // Pretransformed and absent positions both give false here, so no position is copied to or from
  // them.
  return code == D3DFVF_XYZ || code >= D3DFVF_XYZB1;
}

UINT FvfTexSetSize(DWORD fvf, UINT set) {
  static const UINT kSizes[4] = {8, 12, 16, 4};
  // Each set has a 2-bit format starting at bit 16.
  return kSizes[(fvf >> (16 + 2 * set)) & 3];
}

FvfLayout FvfLayoutOf(DWORD fvf) {
  FvfLayout layout;
  layout.fvf = fvf;
  UINT offset = 0;
  DWORD code = fvf & D3DFVF_POSITION_MASK;
  if (code == D3DFVF_XYZ) {
    offset = 12;
  } else if (code == D3DFVF_XYZRHW) {
    offset = 16;
  } else if (code != 0) {
    layout.numBlendWeights = FvfBlendSlots(fvf);
    offset = 12 + 4 * layout.numBlendWeights;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normalOffset = offset;
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout.pointSizeOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specularOffset = offset;
    offset += 4;
  }
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // At most 8 sets are laid out, even if the count field says more.
  layout.numTexSets = sets > 8 ? 8 : sets;
  for (UINT i = 0; i < layout.numTexSets; ++i) {
    layout.texOffset[i] = offset;
    offset += FvfTexSetSize(fvf, i);
  }
  // The size is where the last part ends, with no padding added.
  layout.size = offset;
  return layout;
}

}  // namespace zentu

UINT D3DXGetFVFVertexSize(DWORD FVF) {
  return zentu::FvfLayoutOf(FVF).size;
}
