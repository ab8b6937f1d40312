// The torus around the z axis: Rings circles of Sides vertices, each circle a cross-section of the
// tube, joined by quads.
#include <vector>

#include "d3dx/mesh/shape.h"
#include "platform/system/no_throw.h"

using namespace zentu;

HRESULT D3DXCreateTorus(LPDIRECT3DDEVICE8 pDevice, FLOAT InnerRadius, FLOAT OuterRadius, UINT Sides,
                        UINT Rings, LPD3DXMESH* ppMesh, LPD3DXBUFFER* ppAdjacency) try {
  if (!pDevice || !ppMesh || !ValidSize(InnerRadius) || !ValidSize(OuterRadius) || Sides < 3 || Rings < 3)
    return D3DERR_INVALIDCALL;
  return BuildShape(pDevice, ppMesh, ppAdjacency, [&](Shape& shape) {
    for (UINT i = 0; i < Rings; ++i) {
      const float phi = 2 * kShapePi * float(i) / float(Rings);
      const float cp = std::cos(phi), sp = std::sin(phi);
      for (UINT j = 0; j < Sides; ++j) {
        const float theta = 2 * kShapePi * float(j) / float(Sides);
        const float ct = std::cos(theta), st = std::sin(theta);
        // The normal points from the ring's centre (OuterRadius * cp, OuterRadius * sp, 0) to the
        // vertex, so InnerRadius is the tube's radius.
        const float nx = ct * cp, ny = ct * sp, nz = st;
        shape.Add(OuterRadius * cp + InnerRadius * nx, OuterRadius * sp + InnerRadius * ny, InnerRadius * nz,
                  nx, ny, nz);
      }
    }
    for (UINT i = 0; i < Rings; ++i)
      for (UINT j = 0; j < Sides; ++j) {
        // Both indices wrap, so the last ring joins the first and the last side joins the first,
        // with no vertex duplicated.
        const UINT i2 = (i + 1) % Rings, j2 = (j + 1) % Sides;
        // Vertex (i, j) is at i * Sides + j, the order it was added in; Sides 3 and Rings 3 give 9
        // vertices and 18 triangles.
        shape.Quad(i * Sides + j, i * Sides + j2, i2 * Sides + j2, i2 * Sides + j);
      }
  });
} catch (...) {
  return zentu::ResultOfException();
}
