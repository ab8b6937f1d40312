// The regular polygon: a fan from its centre to its corners, in the z = 0 plane facing +z.
#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

HRESULT D3DXCreatePolygon(LPDIRECT3DDEVICE8 pDevice, FLOAT Length, UINT Sides, LPD3DXMESH* ppMesh,
                          LPD3DXBUFFER* ppAdjacency) try {
  if (!pDevice || !ppMesh || !ValidSize(Length) || Sides < 3) return D3DERR_INVALIDCALL;
  return BuildShape(pDevice, ppMesh, ppAdjacency, [&](Shape& shape) {
    const float radius = Length / (2 * std::sin(kShapePi / float(Sides)));
    const DWORD centre = shape.Add(0, 0, 0, 0, 0, 1);
    for (UINT i = 0; i < Sides; ++i) {
      const float a = 2 * kShapePi * float(i) / float(Sides);
      shape.Add(radius * std::cos(a), radius * std::sin(a), 0, 0, 0, 1);
    }
    for (UINT i = 0; i < Sides; ++i) shape.Triangle(centre, 1 + i, 1 + (i + 1) % Sides);
  });
} catch (...) {
  return zentu::ResultOfException();
}
