// Bounding volumes of vertex positions: the box of the smallest and largest coordinates, and the
// sphere around the points' mean that reaches the farthest point. Sums run in double precision so
// that many vertices far from the origin still give a centre inside the box.
#include <cmath>

#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace {

bool PositionsReadable(const void* points, DWORD fvf) {
  // Screen-space positions (XYZRHW) are positions too: the first three floats of each vertex.
  return points != nullptr && (zentu::FvfHasPosition(fvf) || (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW);
}

D3DXVECTOR3 PositionAt(const void* points, UINT stride, DWORD i) {
  D3DXVECTOR3 v;
  std::memcpy(&v, static_cast<const BYTE*>(points) + size_t(stride) * i, sizeof v);
  return v;
}

}  // namespace

HRESULT D3DXComputeBoundingBox(PVOID pPointsFVF, DWORD NumVertices, DWORD FVF, D3DXVECTOR3* pMin,
                               D3DXVECTOR3* pMax) try {
  if (!PositionsReadable(pPointsFVF, FVF) || !pMin || !pMax) return D3DERR_INVALIDCALL;
  const UINT stride = D3DXGetFVFVertexSize(FVF);
  if (NumVertices == 0) {
    *pMin = *pMax = D3DXVECTOR3(0, 0, 0);
    return D3D_OK;
  }
  D3DXVECTOR3 lo = PositionAt(pPointsFVF, stride, 0), hi = lo;
  for (DWORD i = 1; i < NumVertices; ++i) {
    const D3DXVECTOR3 p = PositionAt(pPointsFVF, stride, i);
    lo = D3DXVECTOR3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
    hi = D3DXVECTOR3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
  }
  *pMin = lo;
  *pMax = hi;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXComputeBoundingSphere(PVOID pPointsFVF, DWORD NumVertices, DWORD FVF, D3DXVECTOR3* pCenter,
                                  FLOAT* pRadius) try {
  if (!PositionsReadable(pPointsFVF, FVF) || !pCenter || !pRadius) return D3DERR_INVALIDCALL;
  const UINT stride = D3DXGetFVFVertexSize(FVF);
  if (NumVertices == 0) {
    *pCenter = D3DXVECTOR3(0, 0, 0);
    *pRadius = 0;
    return D3D_OK;
  }
  double sum[3] = {0, 0, 0};
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 p = PositionAt(pPointsFVF, stride, i);
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  const D3DXVECTOR3 centre(float(sum[0] / NumVertices), float(sum[1] / NumVertices),
                           float(sum[2] / NumVertices));
  double farthest = 0;
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 p = PositionAt(pPointsFVF, stride, i);
    const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y, dz = double(p.z) - centre.z;
    farthest = std::fmax(farthest, dx * dx + dy * dy + dz * dz);
  }
  *pCenter = centre;
  *pRadius = float(std::sqrt(farthest));
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
